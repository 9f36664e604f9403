// Building a Text page on the largest screen, and paging back from the end of a big file: the
// cost of a key, and how often paging back reads the file.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "console/screen.h"
#include "records/file_ring.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "temp_files.h"
#include "viewer_session.h"
#include "views/text_movement.h"
#include "views/text_page.h"

namespace vorn {
namespace {

constexpr ConsoleSize largest_screen{250, 150};
constexpr std::uint64_t one_gib = std::uint64_t{1} << 30;
constexpr std::size_t text_tail = std::size_t{16} << 20;

// Lines of `length` letters each, ending in CR/LF, `total` bytes in all.
std::string lines_of(std::size_t length, std::size_t total) {
  std::string line(length, 'x');
  line += "\r\n";
  std::string text;
  while (text.size() + line.size() <= total) text += line;
  return text;
}

// Lines of many lengths (0 to 119 letters).
std::string mixed_lines(std::size_t total) {
  std::string text;
  for (std::size_t i = 0; text.size() < total; ++i) text.append((i * 37) % 120, 'a' + static_cast<char>(i % 26)) += "\r\n";
  return text;
}

// A sparse file of `size` bytes whose last bytes are `tail`.
std::string file_ending_in(const testing::TempDir& dir, std::uint64_t size, const std::string& tail) {
  const std::string path = dir.sparse("big", size);
  std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp(static_cast<std::streamoff>(size - tail.size()));
  out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  return path;
}

void draw_page(benchmark::State& state, std::string text) {
  const testing::TempDir dir;
  const testing::ViewerSession viewer(largest_screen, dir.write("text", text));
  for (auto _ : state) {
    build_text_page();
    show_text_page();
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(draw_page, long_unwrapped_lines, lines_of(5000, 4 << 20))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(draw_page, short_lines, lines_of(20, 4 << 20))->Unit(benchmark::kMicrosecond);

// PgUp from the end of the file, a thousand pages back and then from the end again; each key
// pages back and draws. The counter tells how many keys of a thousand moved the window.
void page_up_from_the_end(benchmark::State& state, std::string tail, bool wrap) {
  const testing::TempDir dir;
  const testing::ViewerSession viewer(largest_screen, file_ending_in(dir, one_gib, tail));
  FileState& file = current_file();
  file.wrap = wrap ? 1 : 0;
  std::int64_t keys = 0;
  std::int64_t reloads = 0;
  for (auto _ : state) {
    if (keys % 1000 == 0) file.top_offset = file_context.file_size;
    const std::uint64_t window = file.buffer_start;
    move_text_page_up();
    build_text_page();
    show_text_page();
    reloads += file.buffer_start != window ? 1 : 0;
    ++keys;
  }
  state.counters["reloads_per_1000_keys"] = keys == 0 ? 0.0 : 1000.0 * static_cast<double>(reloads) / static_cast<double>(keys);
}
BENCHMARK_CAPTURE(page_up_from_the_end, text_lines, mixed_lines(text_tail), false)->Unit(benchmark::kMicrosecond);
// Lines of 15 rows each: every row step lays the line out again from its start.
BENCHMARK_CAPTURE(page_up_from_the_end, long_lines, lines_of(4400, text_tail * 3), false)->Unit(benchmark::kMicrosecond);
// Wrapped text without line feeds: every row step looks back as far as it reaches for a line start.
BENCHMARK_CAPTURE(page_up_from_the_end, no_line_feeds_wrapped, std::string(text_tail * 3, 'z'), true)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn
