// The viewer on a pseudo-terminal whose reader stops reading for longer than the stall limit
// while keys are typed, then reads again (a stalled link, flow control): every key acts, what
// arrives holds only whole sequences, and it replays to the screen the same keys give on the
// headless console.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "temp_files.h"
#include "terminal_replay.h"

namespace {

std::string binary(const char* name) {
  const char* dir = std::getenv("VORN_BIN_DIR");
  return std::string(dir != nullptr ? dir : ".") + "/" + name;
}

constexpr int columns = 100;
constexpr int rows = 30;

// The viewer started on the near end of a new pseudo-terminal; the test holds the far end.
class ViewerOnPty {
 public:
  explicit ViewerOnPty(const std::string& file) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    winsize size{};
    size.ws_col = columns;
    size.ws_row = rows;
    const std::string slave_name = ptsname(master_);
    child_ = fork();
    if (child_ == 0) {
      setsid();
      const int slave = open(slave_name.c_str(), O_RDWR);
      ioctl(slave, TIOCSWINSZ, &size);
      dup2(slave, 0);
      dup2(slave, 1);
      setenv("TERM", "xterm-256color", 1);
      const std::string vorn = binary("vorn");
      execl(vorn.c_str(), "vorn", file.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~ViewerOnPty() {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    close(master_);
  }

  void type(std::string_view bytes) const {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Reads what the viewer writes until `done` holds of all it wrote, for at most 20 seconds.
  bool read_until(const std::function<bool(const std::string&)>& done) {
    pollfd output{master_, POLLIN, 0};
    std::vector<char> buffer(65536);
    for (int waits = 0; !done(received_) && waits < 200; ++waits) {
      if (poll(&output, 1, 100) <= 0) continue;
      const ssize_t got = read(master_, buffer.data(), buffer.size());
      if (got <= 0) return false;
      received_.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return done(received_);
  }
  const std::string& received() const { return received_; }

 private:
  int master_ = -1;
  pid_t child_ = -1;
  std::string received_;
};

// The rows the headless console shows after `keys`, through vorn-script.
std::vector<std::string> headless_rows(const std::string& keys, const std::string& file) {
  const std::string command = binary("vorn-script") + " --size " + std::to_string(columns) + "x" +
                              std::to_string(rows) + " --keys '" + keys + "' -- '" + file + "'";
  std::vector<std::string> lines;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::string output;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
    pclose(pipe);
    for (std::size_t start = 0, end; start < output.size(); start = end + 1) {
      end = output.find('\n', start);
      lines.push_back(output.substr(start, end - start));
    }
  }
  return lines;
}

// A screen full of characters of three UTF-8 bytes each: a write cut anywhere most likely cuts
// one. Three stalls, each followed by reading until the screen is the one the keys give.
TEST(StalledTerminal, KeysTypedDuringStallsAllActAndTheScreenEndsRight) {
  vorn::testing::TempDir dir;
  std::string line;
  for (char glyph = 1; line.size() < 70; glyph = static_cast<char>(glyph % 31 + 1)) {
    if (glyph != '\t' && glyph != '\n' && glyph != '\r') line += glyph;
  }
  std::string lines;
  for (int count = 0; count < 20000; ++count) lines += line + "\n";
  const std::string file = dir.write("glyphs.bin", lines);

  ViewerOnPty viewer(file);
  ASSERT_TRUE(viewer.read_until([](const std::string& out) { return out.find("glyphs.bin") != std::string::npos; }))
      << "the viewer did not draw";
  const auto replayed = [](const std::string& bytes) {
    vorn::TerminalReplay replay(columns, rows);
    replay.play(bytes);
    return replay;
  };
  std::string keys;
  for (int stall = 0; stall < 3; ++stall) {
    // Each key repaints the view; together far more than the terminal buffers while nobody
    // reads. No key follows itself: a navigation key waiting behind the same key counts as
    // auto-repeat typed ahead, which the viewer drops.
    std::string typed;
    for (int page = 0; page < 20; ++page) {
      typed += "\x1b[6~\x1b[B";
      keys += "PgDn Down ";
    }
    if (stall == 2) {
      typed += "\x1b[A\r";
      keys += "Up Enter";
    }
    const std::vector<std::string> expected = headless_rows(keys, file);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(rows));
    viewer.type(typed);
    // Longer than the stall limit, after which the viewer goes on reading keys.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const auto shows_expected = [&](const std::string& out) {
      const vorn::TerminalReplay replay = replayed(out);
      for (int row = 0; row < rows; ++row) {
        if (replay.row_utf8(row) != expected[static_cast<std::size_t>(row)]) return false;
      }
      return true;
    };
    viewer.read_until(shows_expected);
    const vorn::TerminalReplay replay = replayed(viewer.received());
    EXPECT_EQ(replay.broken(), std::vector<std::string>{}) << "stall " << stall;
    for (int row = 0; row < rows; ++row) {
      EXPECT_EQ(replay.row_utf8(row), expected[static_cast<std::size_t>(row)]) << "stall " << stall << ", row " << row;
    }
  }
}

}  // namespace
