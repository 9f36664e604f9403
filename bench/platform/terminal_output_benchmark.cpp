// Bytes and time the terminal backend spends on a frame: a full redraw of the largest
// screen, a one-cell change after it, and a flush of an unchanged screen, written to
// /dev/null; and its own cost of a frame on a 250x150 pseudo-terminal, whose other side a
// thread reads and throws away as a terminal would: a full-screen change (every cell differs
// from the frame before) and a one-row change, the latter both as a whole image (the backend
// compares every cell) and as the console's partial flush of that row (only the row is looked
// at). The peer of those is a plain write of the same bytes to the same pty: `per_plain_write`
// tells what a frame costs beyond sending its bytes; `frame_ms` is the backend's time a frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp866_unicode.h"
#include "platform/terminal_backend.h"
#include "platform/terminal_renderer.h"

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

// A pty of the largest screen in raw mode, its master side drained by a thread.
class DrainedPty {
 public:
  DrainedPty() {
    winsize size{static_cast<unsigned short>(largest.rows), static_cast<unsigned short>(largest.columns), 0, 0};
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&master_, &slave_, nullptr, &raw, &size) != 0) return;
    reader_ = std::thread([fd = master_] {
      std::array<char, 1 << 16> bytes{};
      while (read(fd, bytes.data(), bytes.size()) > 0) {
      }
    });
  }
  ~DrainedPty() {
    if (slave_ >= 0) close(slave_);  // the reader then sees the end
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
  }
  DrainedPty(const DrainedPty&) = delete;
  DrainedPty& operator=(const DrainedPty&) = delete;

  bool ok() const { return slave_ >= 0; }
  int terminal() const { return slave_; }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void write_all(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
    if (written <= 0) return;
    done += static_cast<std::size_t>(written);
  }
}

// Presents the frames `next` gives, each timed through the backend and, as the peer, the bytes
// of the same frame (from a second renderer that saw the same frames) written plainly. With
// `changed`, each frame goes to the backend as a partial update of those runs, as the console
// flushes a part of the screen; else as a whole image.
template <typename NextFrame>
void frames_on_pty(benchmark::State& state, NextFrame next, std::span<const CellRun> changed = {}) {
  DrainedPty pty;
  if (!pty.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return;
  }
  TerminalBackend backend(-1, pty.terminal());
  TerminalRenderer twin;
  std::string bytes;
  const TerminalCursor hidden;
  std::vector<ScreenCell> image = busy_image(0);
  backend.present(image, largest);
  twin.render_frame(image, largest, largest, hidden, bytes);
  double backend_total = 0;
  double write_total = 0;
  std::size_t bytes_total = 0;
  for (auto _ : state) {
    next(image);
    const auto start = std::chrono::steady_clock::now();
    if (changed.empty()) backend.present(image, largest);
    else backend.present_runs(image, largest, changed);
    const double frame = seconds_since(start);
    state.SetIterationTime(frame);
    backend_total += frame;
    bytes.clear();
    twin.render_frame(image, largest, largest, hidden, bytes);
    const auto plain = std::chrono::steady_clock::now();
    write_all(pty.terminal(), bytes);
    write_total += seconds_since(plain);
    bytes_total += bytes.size();
  }
  const double count = static_cast<double>(state.iterations());
  state.counters["bytes_per_frame"] = static_cast<double>(bytes_total) / count;
  state.counters["frame_ms"] = 1e3 * backend_total / count;
  state.counters["per_plain_write"] = backend_total / write_total;
}

void full_screen_change_on_pty(benchmark::State& state) {
  const std::vector<ScreenCell> images[2] = {busy_image(1), busy_image(0)};
  int frame = 0;
  frames_on_pty(state, [&](std::vector<ScreenCell>& image) { image = images[frame++ % 2]; });
}
BENCHMARK(full_screen_change_on_pty)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The middle row changes; `as_run` hands the backend that row alone.
void one_row_change_on_pty(benchmark::State& state, bool as_run) {
  const std::vector<ScreenCell> images[2] = {busy_image(1), busy_image(0)};
  const int middle = largest.rows / 2;
  const auto row = static_cast<std::ptrdiff_t>(middle * largest.columns);
  const std::array<CellRun, 1> middle_row{{{middle, 0, largest.columns}}};
  int frame = 0;
  frames_on_pty(
      state,
      [&](std::vector<ScreenCell>& image) {
        const std::vector<ScreenCell>& source = images[frame++ % 2];
        std::copy(source.begin() + row, source.begin() + row + largest.columns, image.begin() + row);
      },
      as_run ? std::span<const CellRun>(middle_row) : std::span<const CellRun>());
}
BENCHMARK_CAPTURE(one_row_change_on_pty, whole_image, false)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(one_row_change_on_pty, partial_flush, true)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vorn
