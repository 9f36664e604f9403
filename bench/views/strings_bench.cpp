// The strings listing's scan (all three kinds) of a 1 GiB file in the page cache, beside GNU
// `strings -a` on the same file in the same run. The file is binary with a short text every
// 2 KiB, so that both find the same half a million strings; it is made in /tmp and removed.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <spawn.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "views/strings_listing.h"
#include "viewer_session.h"

extern char** environ;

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

// The file, written once for the whole run and read once so that it sits in the page cache.
class SampleFile {
 public:
  SampleFile() {
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::vector<char> block = sample_block();
    bool written = fd >= 0;
    for (std::size_t done = 0; written && done < file_size; done += block.size())
      written = write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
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
  std::string path_ = "/tmp/vorn-strings-bench-" + std::to_string(getpid());
  bool ok_ = false;
};

SampleFile& sample_file() {
  static SampleFile file;
  return file;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// `strings -a FILE`, its output thrown away; the seconds it took, or -1 when it could not run.
double gnu_strings_seconds(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = "strings";
  std::string all = "-a";
  std::string file = path;
  char* argv[] = {program.data(), all.data(), file.data(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int failed = posix_spawnp(&child, "strings", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (failed != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return seconds_since(start);
}

long max_resident_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Times the scan as the benchmark's own time and `strings -a` beside it, every iteration.
void scan_beside_gnu_strings(benchmark::State& state) {
  const SampleFile& file = sample_file();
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
    const double scan = seconds_since(start);
    state.SetIterationTime(scan);
    scan_total += scan;
    const double peer = gnu_strings_seconds(file.path());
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
