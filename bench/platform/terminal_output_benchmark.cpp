// Bytes and time the terminal backend spends on a frame: a full redraw of the largest
// screen, a one-cell change after it, and a flush of an unchanged screen.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "platform/cp866_unicode.h"
#include "platform/terminal_backend.h"

namespace vorn {
namespace {

constexpr ConsoleSize largest{250, 150};

// A busy picture: every character of the code page, colour changes every few cells.
std::vector<ScreenCell> busy_image(int seed) {
  std::vector<ScreenCell> cells(static_cast<std::size_t>(largest.columns * largest.rows));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const auto n = static_cast<int>(i) + seed;
    cells[i].character = cp866_to_unicode(static_cast<std::uint8_t>(0x20 + n % 0xE0));
    cells[i].attribute = (n / 7) % 3 == 0 ? 0x71 : 0x1B;
  }
  return cells;
}

// The backend writing to /dev/null, owning the descriptor.
struct NullTerminal {
  int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  TerminalBackend backend{-1, fd};
  ~NullTerminal() { close(fd); }
};

void report_bytes(benchmark::State& state, std::size_t bytes, std::size_t frames) {
  state.counters["bytes_per_frame"] = static_cast<double>(bytes) / static_cast<double>(frames);
}

void full_redraw(benchmark::State& state) {
  NullTerminal terminal;
  const std::vector<ScreenCell> images[2] = {busy_image(0), busy_image(1)};
  std::size_t frames = 0;
  const std::size_t before = terminal.backend.bytes_written();
  for (auto _ : state) {
    terminal.backend.present(images[frames % 2], largest);
    ++frames;
  }
  report_bytes(state, terminal.backend.bytes_written() - before, frames);
}
BENCHMARK(full_redraw);

void one_cell_change(benchmark::State& state) {
  NullTerminal terminal;
  std::vector<ScreenCell> image = busy_image(0);
  const std::size_t start = terminal.backend.bytes_written();
  terminal.backend.present(image, largest);
  const std::size_t full = terminal.backend.bytes_written() - start;
  std::size_t frames = 0;
  const std::size_t before = terminal.backend.bytes_written();
  for (auto _ : state) {
    image[12345].character ^= 1;
    terminal.backend.present(image, largest);
    ++frames;
  }
  const std::size_t bytes = terminal.backend.bytes_written() - before;
  report_bytes(state, bytes, frames);
  // The goal: under 1 % of the full redraw.
  state.counters["percent_of_full_redraw"] =
      100.0 * static_cast<double>(bytes) / static_cast<double>(frames) / static_cast<double>(full);
}
BENCHMARK(one_cell_change);

void unchanged_flush(benchmark::State& state) {
  NullTerminal terminal;
  const std::vector<ScreenCell> image = busy_image(0);
  terminal.backend.present(image, largest);
  std::size_t frames = 0;
  const std::size_t before = terminal.backend.bytes_written();
  for (auto _ : state) {
    terminal.backend.present(image, largest);
    ++frames;
  }
  // The goal: nothing at all.
  report_bytes(state, terminal.backend.bytes_written() - before, frames);
}
BENCHMARK(unchanged_flush);

}  // namespace
}  // namespace vorn
