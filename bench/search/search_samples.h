// What both search benchmarks share. The 1 GiB files they read, one of each kind users search:
// text, random bytes (every byte value as common as any other, so that no byte of a pattern is
// rare) and the system's shared libraries; none holds the pattern, so a search reads all of
// it. And the peers run beside each search: `grep -c -F` and, when installed, `rg -c -F` (both
// with -i for a search without regard to case), timed by the clock and by the processor.
#pragma once

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "large_file_peers.h"

namespace vorn::bench {

inline constexpr std::size_t file_size = std::size_t{1} << 30;
inline constexpr std::size_t block_size = std::size_t{1} << 20;
inline constexpr std::string_view needle = "Needle-In-a-File";  // 16 bytes

// Text-like bytes (lines of lower-case letters and blanks, about 80 characters long, no
// capitals and no '-') so that the skip table meets many bytes of the pattern, as in a real
// text file, and no match. The line ends keep the peers, which work line by line, on their
// usual footing.
inline std::vector<char> sample_block() {
  std::vector<char> block(block_size);
  std::mt19937 random(11);
  for (char& byte : block) {
    const auto value = static_cast<int>(random() % 80);
    byte = value == 0 ? '\n' : value < 12 ? ' ' : static_cast<char>('a' + value % 26);
  }
  return block;
}

// Random bytes: every byte value as common as any other, so that no byte of a pattern is rare.
inline std::vector<char> random_block() {
  std::vector<char> block(block_size);
  std::mt19937 random(7);
  for (char& byte : block) byte = static_cast<char>(random());
  return block;
}

inline constexpr int text_kind = 0;
inline constexpr int random_kind = 1;
inline constexpr int library_kind = 2;
inline constexpr std::array<const char*, 3> kind_names = {"text", "random", "libraries"};

// One file of each kind, made when first asked for and kept to the end of the run.
inline const CachedSampleFile& sample_file(int kind) {
  if (kind == text_kind) {
    static const CachedSampleFile text("vorn-search-text", sample_block(), file_size);
    return text;
  }
  if (kind == random_kind) {
    static const CachedSampleFile random("vorn-search-random", random_block(), file_size);
    return random;
  }
  static const CachedSampleFile libraries("vorn-search-libraries", shared_library_bytes(file_size), file_size);
  return libraries;
}

// The file of the kind a benchmark's first argument names, labelled with the kind; nothing
// (and the benchmark skipped) when it could not be written.
inline const CachedSampleFile* sample_file_of(benchmark::State& state) {
  const auto kind = static_cast<std::size_t>(state.range(0));
  const CachedSampleFile& file = sample_file(static_cast<int>(kind));
  if (!file.ok()) {
    state.SkipWithError("cannot write the 1 GiB file in /tmp");
    return nullptr;
  }
  state.SetLabel(kind_names[kind]);
  return &file;
}

// The runs of a benchmark: each kind of file with each of `case_count` cases, three times.
template <int case_count>
void over_kinds_and_cases(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgsProduct({{text_kind, random_kind, library_kind}, benchmark::CreateDenseRange(0, case_count - 1, 1)})
      ->ArgNames({"kind", "case"})
      ->UseManualTime()
      ->Iterations(3)
      ->Unit(benchmark::kMillisecond);
}

// The peers over one file; their times add up over the runs of a benchmark.
class SearchPeers {
 public:
  SearchPeers(const std::string& path, bool fold)
      : grep_{"grep", "-c", "-F", std::string(needle), path}, rg_{"rg", "-c", "-F", std::string(needle), path} {
    if (!fold) return;
    grep_.insert(grep_.begin() + 1, "-i");
    rg_.insert(rg_.begin() + 1, "-i");
  }

  // Runs each peer once; false when grep did not run.
  bool run() {
    const PeerTimes grep = peer_times(grep_, 1);
    if (grep.wall < 0) return false;
    add(grep_total_, grep);
    const PeerTimes rg = peer_times(rg_, 1);
    rg_ran_ = rg_ran_ && rg.wall >= 0;
    add(rg_total_, rg);
    return true;
  }

  // The counters of a run whose own searches took `own` in all: their times for one search
  // and the ratios to each peer, by the clock and by the processor (the goal: at most 1).
  void report(benchmark::State& state, PeerTimes own) const {
    const auto runs = static_cast<double>(state.iterations());
    state.counters["own_s"] = own.wall / runs;
    state.counters["own_cpu_s"] = own.cpu / runs;
    state.counters["own_per_grep"] = own.wall / grep_total_.wall;
    state.counters["cpu_per_grep"] = own.cpu / grep_total_.cpu;
    if (!rg_ran_) return;
    state.counters["own_per_rg"] = own.wall / rg_total_.wall;
    state.counters["cpu_per_rg"] = own.cpu / rg_total_.cpu;
  }

  static void add(PeerTimes& total, PeerTimes times) {
    total.wall += times.wall;
    total.cpu += times.cpu;
  }

 private:
  std::vector<std::string> grep_;
  std::vector<std::string> rg_;
  PeerTimes grep_total_{0, 0};
  PeerTimes rg_total_{0, 0};
  bool rg_ran_ = true;
};

}  // namespace vorn::bench
