// Keys in the Text view of a 100 MB UTF-8 file at 250x150, end to end: vorn-script runs the
// viewer on the headless console, once with the opening keys followed by 1,000 of one key and
// once with the opening keys alone; the difference over 1,000 is the cost of that key. Each key
// is measured with the file shown as UTF-8 (as it opens) and "As Is" (chosen with F8) in the
// same run: `per_key_per_as_is` is their ratio, and the goal is 0.2 ms a key
// (`per_key_per_goal` below 1 meets it). The file holds Cyrillic and CJK lines, some of them
// 10,000 characters long, and short lines between them.
//
// Opening a 1 GiB UTF-8 file (sparse beyond its first MiB) is measured apart: the whole run of
// vorn-script with no key, which draws the first frame and ends; only the first 64 KiB are
// looked at to choose UTF-8. Run with --benchmark_repetitions=5 and read the medians.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "large_file_peers.h"

namespace {

constexpr std::size_t file_size = 100'000'000;
constexpr std::size_t large_file_size = std::size_t{1} << 30;
constexpr int key_count = 1000;
constexpr int columns = 250;
constexpr int rows = 150;
constexpr double goal_seconds = 0.2e-3;
constexpr double open_goal_seconds = 20e-3;

// Lines of text: long ones of 10,000 characters and short ones, Cyrillic, CJK and mixed.
std::vector<char> utf8_block() {
  const auto line_of = [](std::string_view piece, int characters, int piece_characters) {
    std::string line;
    for (int i = 0; i < characters / piece_characters; ++i) line += piece;
    return line + "\n";
  };
  std::string text;
  for (int i = 0; i < 8; ++i) {
    text += line_of("Привет, мир! ", 10000, 13);
    text += line_of("日本語のテキスト、", 10000, 9);
    for (int j = 0; j < 20; ++j) {
      text += line_of("Съешь же ещё этих мягких французских булок. ", 88, 44);
      text += line_of("東京は日本の首都です。", 44, 11);
      text += line_of("Grüße — “quotes” 日本語 ", 48, 24);
    }
  }
  return {text.begin(), text.end()};
}

const vorn::bench::CachedSampleFile& utf8_file() {
  static const vorn::bench::CachedSampleFile file("vorn-utf8-keys-bench", utf8_block(), file_size);
  return file;
}

// A 1 GiB file whose first MiB is UTF-8 text and whose rest is a hole: only its start is read.
class SparseUtf8File {
 public:
  SparseUtf8File() : path_("/tmp/vorn-utf8-large-bench-" + std::to_string(getpid())) {
    const std::vector<char> block = utf8_block();
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ok_ = fd >= 0 && write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size()) &&
          ftruncate(fd, static_cast<off_t>(large_file_size)) == 0;
    if (fd >= 0) close(fd);
  }
  ~SparseUtf8File() { unlink(path_.c_str()); }
  SparseUtf8File(const SparseUtf8File&) = delete;
  SparseUtf8File& operator=(const SparseUtf8File&) = delete;
  const std::string& path() const { return path_; }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
};

std::string vorn_script_program() {
  const char* chosen = std::getenv("VORN_SCRIPT");
  return chosen != nullptr && *chosen != 0 ? chosen : VORN_SCRIPT_PATH;
}

vorn::bench::PeerTimes viewer_times(const std::string& path, const std::string& keys) {
  std::vector<std::string> words = {vorn_script_program(), "--size", std::to_string(columns) + "x" + std::to_string(rows)};
  if (!keys.empty()) words.insert(words.end(), {"--keys", keys});
  words.insert(words.end(), {"--", path});
  return vorn::bench::peer_times(words, 0);
}

// Seconds one `key` takes after `opening`: wall clock and processor time.
struct KeyTimes {
  double wall = -1;
  double cpu = -1;
};

KeyTimes key_seconds(const std::string& opening, const std::string& key) {
  std::string keys = opening;
  for (int i = 0; i < key_count; ++i) keys += " " + key;
  const vorn::bench::PeerTimes pressed = viewer_times(utf8_file().path(), keys);
  const vorn::bench::PeerTimes opened = viewer_times(utf8_file().path(), opening);
  if (pressed.wall < 0 || opened.wall < 0) return {};
  return {(pressed.wall - opened.wall) / key_count, (pressed.cpu - opened.cpu) / key_count};
}

// `start` places the page before the keys (Ctrl-End for the keys that move back).
void text_key(benchmark::State& state, const std::string& start, const std::string& key) {
  if (!utf8_file().ok()) {
    state.SkipWithError("cannot write the 100 MB file in /tmp");
    return;
  }
  double utf8_total = 0;
  double as_is_total = 0;
  double utf8_cpu = 0;
  double as_is_cpu = 0;
  for (auto _ : state) {
    const KeyTimes utf8 = key_seconds("F4 F1 " + start, key);
    const KeyTimes as_is = key_seconds("F4 F1 F8 Up Enter " + start, key);
    if (utf8.wall < 0 || as_is.wall < 0) {
      state.SkipWithError("vorn-script failed");
      return;
    }
    state.SetIterationTime(utf8.wall);
    utf8_total += utf8.wall;
    as_is_total += as_is.wall;
    utf8_cpu += utf8.cpu;
    as_is_cpu += as_is.cpu;
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["per_key_ms"] = 1e3 * utf8_total / runs;
  state.counters["as_is_per_key_ms"] = 1e3 * as_is_total / runs;
  state.counters["per_key_per_as_is"] = utf8_total / as_is_total;
  state.counters["per_key_per_goal"] = utf8_total / runs / goal_seconds;
  // The processor time of a key: what a loaded machine disturbs least.
  state.counters["cpu_per_key_ms"] = 1e3 * utf8_cpu / runs;
  state.counters["as_is_cpu_per_key_ms"] = 1e3 * as_is_cpu / runs;
  state.counters["cpu_per_as_is"] = utf8_cpu / as_is_cpu;
}
BENCHMARK_CAPTURE(text_key, page_down, std::string(""), std::string("PgDn"))
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(text_key, page_up, std::string("Ctrl-End"), std::string("PgUp"))
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(text_key, row_down, std::string(""), std::string("Down"))
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(text_key, row_up, std::string("Ctrl-End"), std::string("Up"))
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(text_key, page_down_wrapped, std::string("F2"), std::string("PgDn"))
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(text_key, page_up_wrapped, std::string("F2 Ctrl-End"), std::string("PgUp"))
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(text_key, scroll_right, std::string(""), std::string("Right"))
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The whole run of vorn-script on the 1 GiB file without a key: start-up, the first frame, exit.
void open_large_file(benchmark::State& state) {
  static const SparseUtf8File file;
  if (!file.ok()) {
    state.SkipWithError("cannot make the 1 GiB sparse file in /tmp");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const vorn::bench::PeerTimes opened = viewer_times(file.path(), "");
    if (opened.wall < 0) {
      state.SkipWithError("vorn-script failed");
      return;
    }
    state.SetIterationTime(opened.wall);
    total += opened.wall;
  }
  state.counters["first_frame_ms"] = 1e3 * total / static_cast<double>(state.iterations());
  state.counters["first_frame_per_goal"] = total / static_cast<double>(state.iterations()) / open_goal_seconds;
}
BENCHMARK(open_large_file)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
