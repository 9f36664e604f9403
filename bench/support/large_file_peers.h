// What the benchmarks over a large file share: the file, written once for the whole run and
// read once so that it sits in the page cache, and the timing of a peer program run on it, in
// seconds of the clock and of the processor (user and system time: on a shared, busy machine
// the clock counts the waits for a processor too, the processor time does not).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace vorn::bench {

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time this thread has used, user and system.
inline double thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Executable code as users have it: the system's shared libraries one after another, as many
// as make up `size` bytes (fewer when the system has fewer).
inline std::vector<char> shared_library_bytes(std::size_t size) {
  std::vector<char> bytes;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/x86_64-linux-gnu", error)) {
    if (bytes.size() >= size) break;
    const std::string name = entry.path().filename().string();
    if (name.find(".so") == std::string::npos || !entry.is_regular_file(error)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bytes.resize(std::min(bytes.size(), size));
  return bytes;
}

// A file in /tmp made of `block` repeated up to `size` bytes (the last copy cut short);
// removed at the end of the run.
class CachedSampleFile {
 public:
  CachedSampleFile(const std::string& name, const std::vector<char>& block, std::size_t size)
      : path_("/tmp/" + name + "-" + std::to_string(getpid())) {
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool written = fd >= 0 && !block.empty();
    for (std::size_t done = 0; written && done < size; done += block.size()) {
      const std::size_t count = std::min(block.size(), size - done);
      written = write(fd, block.data(), count) == static_cast<ssize_t>(count);
    }
    if (fd >= 0) close(fd);
    ok_ = written;
    std::vector<char> buffer(block.size());
    const int in = open(path_.c_str(), O_RDONLY);
    while (in >= 0 && read(in, buffer.data(), buffer.size()) > 0) {
    }
    if (in >= 0) close(in);
  }
  ~CachedSampleFile() { unlink(path_.c_str()); }
  CachedSampleFile(const CachedSampleFile&) = delete;
  CachedSampleFile& operator=(const CachedSampleFile&) = delete;
  const std::string& path() const { return path_; }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  bool ok_ = false;
};

struct PeerTimes {
  double wall = -1;  // -1 when the program could not run or failed
  double cpu = -1;   // user and system time
  std::chrono::steady_clock::time_point started{};
};

// Runs a peer program with its output thrown away, or written to the file `output`; its times,
// or -1 when it could not run or ended with a status above `highest_good_status`.
inline PeerTimes peer_times(std::vector<std::string> words, int highest_good_status,
                            const std::string& output = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (failed != 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) > highest_good_status)
    return {};
  const double wall = seconds_since(start);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  return {wall, seconds(usage.ru_utime) + seconds(usage.ru_stime), start};
}

inline double peer_seconds(std::vector<std::string> words, int highest_good_status) {
  return peer_times(std::move(words), highest_good_status).wall;
}

}  // namespace vorn::bench
