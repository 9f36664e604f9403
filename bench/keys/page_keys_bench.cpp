// PgDn through a 64 MiB file of random bytes at 250x150, end to end: vorn-script runs the
// viewer on the headless console as a user's keys would drive it, once with the keys that open
// a view followed by 1,500 PgDn and once with the opening keys alone; the difference over 1,500
// is the cost of one key (reading it, moving, building and drawing the page, presenting the
// screen image). The goal is 0.1 ms a key: `per_key_per_goal` below 1 meets it.
//
// The peer is `less` paging the same file on a 250x150 pseudo-terminal (300 spaces and q, less
// q alone), measured once a run. It pays for its terminal output as well, which the headless
// console does not; the terminal renderer's own cost per frame is measured apart
// (bench_platform). VORN_SCRIPT in the environment names another vorn-script to measure
// (an earlier build, say). Run with --benchmark_repetitions=5 and read the medians.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "large_file_peers.h"
#include "pty_peer.h"

namespace {

constexpr std::size_t file_size = std::size_t{64} << 20;
constexpr int page_keys = 1500;
constexpr int less_page_keys = 300;
constexpr int columns = 250;
constexpr int rows = 150;
constexpr double goal_seconds = 0.1e-3;

const vorn::bench::CachedSampleFile& random_file() {
  static const vorn::bench::CachedSampleFile file("vorn-keys-bench", [] {
    std::vector<char> bytes(file_size);
    std::mt19937_64 random(25);
    for (char& byte : bytes) byte = static_cast<char>(random());
    return bytes;
  }(), file_size);
  return file;
}

std::string vorn_script_program() {
  const char* chosen = std::getenv("VORN_SCRIPT");
  return chosen != nullptr && *chosen != 0 ? chosen : VORN_SCRIPT_PATH;
}

vorn::bench::PeerTimes viewer_times(const std::string& keys) {
  return vorn::bench::peer_times(
      {vorn_script_program(), "--size", std::to_string(columns) + "x" + std::to_string(rows), "--keys", keys, "--",
       random_file().path()},
      0);
}

// Seconds a key takes `less`, measured the first time it is asked for; -1 when less failed.
double less_per_key() {
  static const double seconds = [] {
    const auto run = [](const std::string& keys) {
      return vorn::bench::pty_peer_seconds({"less", "-f", random_file().path()}, columns, rows, keys);
    };
    const double paged = run(std::string(less_page_keys, ' ') + "q");
    const double opened = run("q");
    return paged < 0 || opened < 0 ? -1 : (paged - opened) / less_page_keys;
  }();
  return seconds;
}

// `opening` opens the view (from the mode menu, F4) and sets it up.
void page_down(benchmark::State& state, const std::string& opening) {
  if (!random_file().ok()) {
    state.SkipWithError("cannot write the 64 MiB file in /tmp");
    return;
  }
  std::string paging = opening;
  for (int i = 0; i < page_keys; ++i) paging += " PgDn";
  const double less_key = less_per_key();
  double viewer_total = 0;
  double processor_total = 0;
  for (auto _ : state) {
    const vorn::bench::PeerTimes paged = viewer_times(paging);
    const vorn::bench::PeerTimes opened = viewer_times(opening);
    if (paged.wall < 0 || opened.wall < 0 || less_key < 0) {
      state.SkipWithError("vorn-script or `less` failed");
      return;
    }
    const double per_key = (paged.wall - opened.wall) / page_keys;
    state.SetIterationTime(per_key);
    viewer_total += per_key;
    processor_total += (paged.cpu - opened.cpu) / page_keys;
  }
  const double per_key = viewer_total / static_cast<double>(state.iterations());
  state.counters["per_key_ms"] = 1e3 * per_key;
  // The processor time of a key: what a loaded machine disturbs least.
  state.counters["cpu_per_key_ms"] = 1e3 * processor_total / static_cast<double>(state.iterations());
  state.counters["per_key_per_goal"] = per_key / goal_seconds;
  state.counters["less_per_key_ms"] = 1e3 * less_key;
  state.counters["per_key_per_less"] = per_key / less_key;
}
BENCHMARK_CAPTURE(page_down, text, std::string("F4 F1"))->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page_down, text_utf16, std::string("F4 F1 F8 End Enter"))
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page_down, text_translated, std::string("F4 F1 F8 Down Down Enter"))
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page_down, hex, std::string("F4 F2"))->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(page_down, decode, std::string("F4 F3"))->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
