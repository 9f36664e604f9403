// The file search engine over a 1 GiB file in the page cache: a 16-byte pattern found forward
// and backward, exact, without regard to case and with wildcards, beside `grep -c -F` (and
// `grep -c -i -F`) and, when it is installed, `rg -c -F` on the same file in the same run. The
// pattern is nowhere in the file, so every program reads all of it. The file is made in /tmp
// and removed.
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
#include "matching/case_folding.h"
#include "matching/pattern_search.h"

namespace {

constexpr std::size_t file_size = std::size_t{1} << 30;
constexpr std::size_t block_size = std::size_t{1} << 20;
constexpr std::string_view needle = "Needle-In-a-File";  // 16 bytes

// Text-like bytes (lines of lower-case letters and blanks, about 80 characters long, no
// capitals and no '-') so that the skip table meets many bytes of the pattern, as in a real
// text file, and no match. The line ends keep the peers, which work line by line, on their
// usual footing.
std::vector<char> sample_block() {
  std::vector<char> block(block_size);
  std::mt19937 random(11);
  for (char& byte : block) {
    const auto value = static_cast<int>(random() % 80);
    byte = value == 0 ? '\n' : value < 12 ? ' ' : static_cast<char>('a' + value % 26);
  }
  return block;
}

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

const vorn::bench::CachedSampleFile& sample_file() {
  static const vorn::bench::CachedSampleFile file("vorn-search-bench", sample_block(), file_size);
  return file;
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
  const vorn::bench::CachedSampleFile& file = sample_file();
  if (!file.ok()) {
    state.SkipWithError("cannot write the 1 GiB file in /tmp");
    return;
  }
  const SearchCase& c = cases[static_cast<std::size_t>(state.range(0))];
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
  double own_total = 0;
  double grep_total = 0;
  double rg_total = 0;
  bool rg_ran = true;
  bool found = false;
  double own_bytes_read = 0;
  for (auto _ : state) {
    const double read_before = bytes_read_so_far();
    const auto start = std::chrono::steady_clock::now();
    const vorn::SearchResult result = c.backward ? vorn::search_backward(prepared, reader, file_size, whole, go_on)
                                                 : vorn::search_forward(prepared, reader, 0, whole, go_on);
    const double own = vorn::bench::seconds_since(start);
    own_bytes_read += bytes_read_so_far() - read_before;
    state.SetIterationTime(own);
    own_total += own;
    found = result.outcome == vorn::SearchOutcome::found;
    // The peers look for the pattern without wildcards: the same bytes, the same reading.
    std::vector<std::string> grep = {"grep", "-c", "-F", std::string(needle), file.path()};
    if (c.fold) grep.insert(grep.begin() + 1, "-i");
    const double grep_seconds = vorn::bench::peer_seconds(grep, 1);
    if (grep_seconds < 0) {
      state.SkipWithError("grep did not run");
      break;
    }
    grep_total += grep_seconds;
    const double rg_seconds = vorn::bench::peer_seconds({"rg", "-c", "-F", std::string(needle), file.path()}, 1);
    rg_ran = rg_ran && rg_seconds >= 0;
    rg_total += rg_seconds;
  }
  close(fd);
  if (found) state.SkipWithError("the pattern was found in a file that does not hold it");
  state.counters["own_s"] = own_total / static_cast<double>(state.iterations());
  // Read once: the bytes read by one search over the file size (1 plus the chunk overlaps).
  state.counters["reads_per_byte"] =
      own_bytes_read / (static_cast<double>(state.iterations()) * static_cast<double>(file_size));
  // The goals: forward exact not slower than rg -F, folded not slower than grep -i -F.
  state.counters["own_per_grep"] = own_total / grep_total;
  if (rg_ran) state.counters["own_per_rg"] = own_total / rg_total;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(file_size));
}
BENCHMARK(search_beside_peers)
    ->DenseRange(0, static_cast<int>(cases.size()) - 1)
    ->ArgName("case")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
