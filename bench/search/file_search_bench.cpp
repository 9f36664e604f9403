// The file search engine over 1 GiB files in the page cache, of three kinds (text, random
// bytes, the system's shared libraries): a 16-byte pattern found forward and backward, exact,
// without regard to case and with wildcards, beside `grep -c -F` (and `grep -c -i -F`) and,
// when it is installed, `rg -c -F` (`rg -c -i -F`) on the same file in the same run. The
// pattern is nowhere in the files, so every program reads all of each. The ratios are given
// twice: of the clock time, and of the processor time (user and system), which a busy machine
// disturbs less. The files are made in /tmp and removed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "large_file_peers.h"
#include "search_samples.h"
#include "matching/case_folding.h"
#include "matching/pattern_search.h"

namespace {

using vorn::bench::file_size;
using vorn::bench::needle;

// The bytes this process has read through system calls so far ("rchar" of /proc/self/io): the
// search reads each byte of the file once, in order, so it grows by the file size a search.
double bytes_read_so_far() {
  std::ifstream io("/proc/self/io");
  std::string key;
  double value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return -1;
}

struct SearchCase {
  std::string_view pattern;
  bool fold;
  bool backward;
};

constexpr std::array<SearchCase, 6> cases = {{
    {"Needle-In-a-File", false, false},
    {"needle-in-a-file", true, false},
    {"Needle-?" "?-a-File", false, false},
    {"Needle-In-a-File", false, true},
    {"needle-in-a-file", true, true},
    {"Needle-?" "?-a-File", false, true},
}};

void search_beside_peers(benchmark::State& state) {
  const vorn::bench::CachedSampleFile* sample = vorn::bench::sample_file_of(state);
  if (sample == nullptr) return;
  const vorn::bench::CachedSampleFile& file = *sample;
  const SearchCase& c = cases[static_cast<std::size_t>(state.range(1))];
  vorn::SearchPattern pattern;
  pattern.length = c.pattern.size();
  for (std::size_t i = 0; i < c.pattern.size(); ++i) {
    pattern.wildcard[i] = c.pattern[i] == '?';
    pattern.bytes[i] = static_cast<std::uint8_t>(c.pattern[i]);
  }
  vorn::PreparedSearch prepared;
  vorn::prepare_search(prepared, pattern, c.fold ? vorn::case_folding : vorn::identity_compare, 1, 0);
  const int fd = open(file.path().c_str(), O_RDONLY);
  const vorn::ChunkReader reader = [fd](std::uint64_t offset, std::span<std::uint8_t> out) -> std::int64_t {
    return pread(fd, out.data(), out.size(), static_cast<off_t>(offset));
  };
  const vorn::SearchProgress go_on = [](std::uint64_t) { return true; };
  const vorn::SearchRange whole{0, file_size};
  vorn::bench::PeerTimes own_total{0, 0};
  vorn::bench::SearchPeers peers(file.path(), c.fold);
  bool found = false;
  double own_bytes_read = 0;
  for (auto _ : state) {
    const double read_before = bytes_read_so_far();
    const double cpu_before = vorn::bench::thread_cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    const vorn::SearchResult result = c.backward ? vorn::search_backward(prepared, reader, file_size, whole, go_on)
                                                 : vorn::search_forward(prepared, reader, 0, whole, go_on);
    const double own = vorn::bench::seconds_since(start);
    vorn::bench::SearchPeers::add(own_total, {own, vorn::bench::thread_cpu_seconds() - cpu_before});
    own_bytes_read += bytes_read_so_far() - read_before;
    state.SetIterationTime(own);
    found = found || result.outcome == vorn::SearchOutcome::found;
    // The peers look for the pattern without wildcards: the same bytes, the same reading.
    if (!peers.run()) {
      state.SkipWithError("grep did not run");
      break;
    }
  }
  close(fd);
  if (found) state.SkipWithError("the pattern was found in a file that does not hold it");
  peers.report(state, own_total);
  // Read once: the bytes read by one search over the file size (1 plus the chunk overlaps).
  state.counters["reads_per_byte"] =
      own_bytes_read / (static_cast<double>(state.iterations()) * static_cast<double>(file_size));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file_size));
}
BENCHMARK(search_beside_peers)->Apply(vorn::bench::over_kinds_and_cases<static_cast<int>(cases.size())>);

}  // namespace
