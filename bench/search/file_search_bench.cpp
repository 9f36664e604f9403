// The file search engine over a 1 GiB file in the page cache: a 16-byte pattern found forward
// and backward, exact, without regard to case and with wildcards, beside `grep -c -F` (and
// `grep -c -i -F`) and, when it is installed, `rg -c -F` on the same file in the same run. The
// pattern is nowhere in the file, so every program reads all of it. The file is made in /tmp
// and removed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "matching/case_folding.h"
#include "matching/pattern_search.h"

extern char** environ;

namespace {

constexpr std::size_t file_size = std::size_t{1} << 30;
constexpr std::size_t block_size = std::size_t{1} << 20;
constexpr std::string_view needle = "Needle-In-a-File";  // 16 bytes

// Text-like bytes (lower-case letters and blanks, no capitals and no '-') so that the skip
// table meets many bytes of the pattern, as in a real text file, and no match.
std::vector<char> sample_block() {
  std::vector<char> block(block_size);
  std::mt19937 random(11);
  for (char& byte : block) {
    const auto value = static_cast<int>(random() % 30);
    byte = value < 26 ? static_cast<char>('a' + value) : ' ';
  }
  return block;
}

class SampleFile {
 public:
  SampleFile() {
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::vector<char> block = sample_block();
    bool written = fd >= 0;
    for (std::size_t done = 0; written && done < file_size; done += block.size()) {
      written = write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
    }
    if (fd >= 0) close(fd);
    ok_ = written;
    std::vector<char> buffer(block_size);
    const int in = open(path_.c_str(), O_RDONLY);
    while (in >= 0 && read(in, buffer.data(), buffer.size()) > 0) {
    }
    if (in >= 0) close(in);
  }
  ~SampleFile() { unlink(path_.c_str()); }
  SampleFile(const SampleFile&) = delete;
  SampleFile& operator=(const SampleFile&) = delete;
  const std::string& path() const { return path_; }
  bool ok() const { return ok_; }

 private:
  std::string path_ = "/tmp/vorn-search-bench-" + std::to_string(getpid());
  bool ok_ = false;
};

SampleFile& sample_file() {
  static SampleFile file;
  return file;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A peer program with its output thrown away; the seconds it took, or -1 when it could not run.
double peer_seconds(std::vector<std::string> words) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  // grep and rg exit 1 when nothing is found: still a run.
  if (failed != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1) return -1;
  return seconds_since(start);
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
  const SampleFile& file = sample_file();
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
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const vorn::SearchResult result = c.backward ? vorn::search_backward(prepared, reader, file_size, whole, go_on)
                                                 : vorn::search_forward(prepared, reader, 0, whole, go_on);
    const double own = seconds_since(start);
    state.SetIterationTime(own);
    own_total += own;
    found = result.outcome == vorn::SearchOutcome::found;
    // The peers look for the pattern without wildcards: the same bytes, the same reading.
    std::vector<std::string> grep = {"grep", "-c", "-F", std::string(needle), file.path()};
    if (c.fold) grep.insert(grep.begin() + 1, "-i");
    const double grep_seconds = peer_seconds(grep);
    if (grep_seconds < 0) {
      state.SkipWithError("grep did not run");
      break;
    }
    grep_total += grep_seconds;
    const double rg_seconds = peer_seconds({"rg", "-c", "-F", std::string(needle), file.path()});
    rg_ran = rg_ran && rg_seconds >= 0;
    rg_total += rg_seconds;
  }
  close(fd);
  if (found) state.SkipWithError("the pattern was found in a file that does not hold it");
  state.counters["own_s"] = own_total / static_cast<double>(state.iterations());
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
