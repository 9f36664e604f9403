// The strings listing's scan (all three kinds) of a 1 GiB file in the page cache, beside GNU
// `strings -a` on the same file in the same run. The file is binary with a short text every
// 2 KiB, so that both find the same half a million strings; it is made in /tmp and removed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "large_file_peers.h"
#include "views/strings_listing.h"
#include "viewer_session.h"

namespace {

constexpr std::size_t file_size = std::size_t{1} << 30;
constexpr std::size_t block_size = std::size_t{1} << 20;
constexpr std::size_t text_every = 2048;

// One MiB of bytes that are no string characters, with a 20-character text every 2 KiB.
std::vector<char> sample_block() {
  std::vector<char> block(block_size);
  std::mt19937 random(7);
  for (char& byte : block) {
    const auto value = static_cast<unsigned>(random() % 160);
    byte = static_cast<char>(value < 32 ? value : 0x7E + (value - 32));
  }
  for (std::size_t at = 100; at + 32 < block.size(); at += text_every) {
    const std::string text = "text in the file " + std::to_string(1000 + at / text_every);
    text.copy(block.data() + at, text.size());
  }
  return block;
}

const vorn::bench::CachedSampleFile& sample_file() {
  static const vorn::bench::CachedSampleFile file("vorn-strings-bench", sample_block(), file_size);
  return file;
}

long max_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Times the scan as the benchmark's own time and `strings -a` beside it, every iteration.
void scan_beside_gnu_strings(benchmark::State& state) {
  const vorn::bench::CachedSampleFile& file = sample_file();
  if (!file.ok()) {
    state.SkipWithError("cannot write the 1 GiB file in /tmp");
    return;
  }
  vorn::testing::ViewerSession session({80, 25}, file.path());
  vorn::reset_strings_listing();
  vorn::strings_listing_state.min_length = 4;
  const long resident_before = max_resident_kib();
  double scan_total = 0;
  double strings_total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    vorn::scan_strings(0);
    const double scan = vorn::bench::seconds_since(start);
    state.SetIterationTime(scan);
    scan_total += scan;
    const double peer = vorn::bench::peer_seconds({"strings", "-a", file.path()}, 0);
    if (peer < 0) {
      state.SkipWithError("`strings -a` did not run (binutils)");
      return;
    }
    strings_total += peer;
  }
  const double count = static_cast<double>(state.iterations());
  state.counters["strings_found"] = static_cast<double>(vorn::strings_listing_state.store.size());
  state.counters["gnu_strings_s"] = strings_total / count;
  state.counters["scan_s"] = scan_total / count;
  // The goal: below 1, the three kinds in less time than `strings -a` for one.
  state.counters["scan_per_gnu_strings"] = scan_total / strings_total;
  state.counters["resident_growth_MiB"] = static_cast<double>(max_resident_kib() - resident_before) / 1024.0;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file_size));
}
BENCHMARK(scan_beside_gnu_strings)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
