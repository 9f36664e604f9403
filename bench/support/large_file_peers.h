// What the benchmarks over a large file share: the file, written once for the whole run and
// read once so that it sits in the page cache, and the timing of a peer program run on it.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

extern char** environ;

namespace vorn::bench {

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A file in /tmp made of `block` repeated up to `size` bytes; removed at the end of the run.
class CachedSampleFile {
 public:
  CachedSampleFile(const std::string& name, const std::vector<char>& block, std::size_t size)
      : path_("/tmp/" + name + "-" + std::to_string(getpid())) {
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool written = fd >= 0;
    for (std::size_t done = 0; written && done < size; done += block.size())
      written = write(fd, block.data(), block.size()) == static_cast<ssize_t>(block.size());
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

// Runs a peer program with its output thrown away; the seconds it took, or -1 when it could
// not run or ended with a status above `highest_good_status`.
inline double peer_seconds(std::vector<std::string> words, int highest_good_status) {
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
  if (failed != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) > highest_good_status)
    return -1;
  return seconds_since(start);
}

}  // namespace vorn::bench
