// Drawing a Hex page, and paging through a big sparse file: the cost of a key that stays in
// the buffer window and how often paging reads the file.
#include <benchmark/benchmark.h>

#include <string>

#include "console/key_codes.h"
#include "console/screen.h"
#include "records/file_ring.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "view_services/offset_text.h"
#include "views/hex_layout.h"
#include "views/hex_movement.h"
#include "views/hex_page.h"
#include "temp_files.h"
#include "viewer_session.h"

namespace vorn {
namespace {

void draw_page(benchmark::State& state) {
  const ConsoleSize size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  const testing::TempDir dir;
  const testing::ViewerSession viewer(size, dir.sparse("file", 1 << 20));
  const HexLayout layout = compute_hex_layout(screen_cols, view_rows, long_offsets(), false);
  ensure_visible(0, static_cast<std::uint32_t>(layout.page_bytes));
  for (auto _ : state) {
    draw_hex_page(layout);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(draw_page)->Args({80, 25})->Args({250, 150})->Unit(benchmark::kMicrosecond);

// PgDn through a 5 GiB sparse file: each key moves the page and asks the window for it, as the
// view does; the counter tells how many keys of a thousand read the file.
void page_down_through_big_file(benchmark::State& state) {
  const testing::TempDir dir;
  const testing::ViewerSession viewer({250, 150}, dir.sparse("big", 5ull << 30));
  const HexLayout layout = compute_hex_layout(screen_cols, view_rows, long_offsets(), false);
  const HexGeometry geometry{layout.line_bytes, layout.page_bytes, 1, file_context.file_size};
  std::int64_t keys = 0;
  std::int64_t reloads = 0;
  for (auto _ : state) {
    FileState& current = current_file();
    HexPlace place{current.top_offset, current.cursor_offset};
    bool beep = false;
    move_hex_cursor(place, key::pgdn, geometry, beep);
    if (place.cursor + 1 >= file_context.file_size) place = HexPlace{};
    current.top_offset = place.top;
    current.cursor_offset = place.cursor;
    reloads += ensure_visible(current.top_offset, static_cast<std::uint32_t>(layout.page_bytes)) ? 1 : 0;
    draw_hex_page(layout);
    ++keys;
  }
  state.counters["reloads_per_1000_keys"] = keys == 0 ? 0.0 : 1000.0 * static_cast<double>(reloads) / static_cast<double>(keys);
}
BENCHMARK(page_down_through_big_file)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn
