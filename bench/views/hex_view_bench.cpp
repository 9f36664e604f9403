// Drawing a Hex page, and paging through a big sparse file: the cost of a key that stays in
// the buffer window and how often paging reads the file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "console/key_codes.h"
#include "console/screen.h"
#include "core/command_line.h"
#include "core/file_ring.h"
#include "core/main_loop.h"
#include "core/program_state.h"
#include "core/run_program.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "platform/headless_backend.h"
#include "views/hex_layout.h"
#include "views/hex_movement.h"
#include "views/hex_page.h"

namespace vorn {
namespace {

// A sparse file that lives as long as the benchmark.
class ScratchFile {
 public:
  explicit ScratchFile(std::uint64_t size) : path_(std::filesystem::temp_directory_path() / "vorn-bench-XXXXXX") {
    std::string pattern = path_.string();
    const int fd = mkstemp(pattern.data());
    path_ = pattern;
    if (fd >= 0) {
      if (ftruncate(fd, static_cast<off_t>(size)) != 0) std::perror("ftruncate");
      close(fd);
    }
  }
  ~ScratchFile() { std::filesystem::remove(path_); }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// The console taken over at `size` and `file` open, as the main loop would leave them.
class OpenViewer {
 public:
  OpenViewer(ConsoleSize size, const std::string& file) : backend_(size) {
    reset_records();
    take_over_console(backend_);
    program.console_ready = true;
    add_to_ring(file);
    start_file();
  }
  ~OpenViewer() {
    close_file();
    give_back_console();
  }
  OpenViewer(const OpenViewer&) = delete;
  OpenViewer& operator=(const OpenViewer&) = delete;

 private:
  HeadlessBackend backend_;
};

void draw_page(benchmark::State& state) {
  const ConsoleSize size{static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
  ScratchFile file(1 << 20);
  OpenViewer viewer(size, file.path());
  const HexLayout layout = compute_hex_layout(screen_cols, view_rows, file_context.file_size, false);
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
  ScratchFile file(5ull << 30);
  OpenViewer viewer({250, 150}, file.path());
  const HexLayout layout = compute_hex_layout(screen_cols, view_rows, file_context.file_size, false);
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
