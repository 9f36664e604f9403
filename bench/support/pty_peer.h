// Peer programs on a pseudo-terminal: a program started on a new pty of a given size, keys
// typed into it while everything it shows is read and thrown away, timed until it ends.
#pragma once

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace vorn::bench {

// Runs `words` on a new pty of `columns` x `rows` with TERM=xterm, types `input` (a few bytes
// at a time, as fast as the program takes them) and returns the seconds until it ended;
// -1 when it could not run or ended with a failure.
inline double pty_peer_seconds(std::vector<std::string> words, int columns, int rows, const std::string& input) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  const auto start = std::chrono::steady_clock::now();
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return -1;
  if (child == 0) {
    setenv("TERM", "xterm", 1);
    setenv("LESSHISTFILE", "-", 1);
    unsetenv("LESS");
    execvp(argv[0], argv.data());
    _exit(127);
  }
  std::array<char, 1 << 16> shown{};
  std::size_t typed = 0;
  for (;;) {
    pollfd watch{master, static_cast<short>(POLLIN | (typed < input.size() ? POLLOUT : 0)), 0};
    if (poll(&watch, 1, 10'000) <= 0) break;
    if ((watch.revents & POLLIN) != 0) {
      if (read(master, shown.data(), shown.size()) <= 0) break;
    } else if ((watch.revents & POLLOUT) != 0) {
      const std::size_t chunk = std::min<std::size_t>(input.size() - typed, 64);
      const ssize_t written = write(master, input.data() + typed, chunk);
      if (written > 0) typed += static_cast<std::size_t>(written);
    } else {
      break;  // hung up: the program ended
    }
  }
  close(master);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace vorn::bench
