#include "platform/terminal_backend.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <functional>
#include <future>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clipboard.h"
#include "terminal_replay.h"

namespace vorn {
namespace {

enum class Replies { none, device_attributes, kitty };

// A pseudo-terminal whose far end records what the backend writes and, like a real
// terminal, answers the device-attributes query (and the kitty query, when asked to).
// A terminal that answers nothing has no thread of its own, so that a test may fork.
class FakeTerminal {
 public:
  explicit FakeTerminal(Replies replies) : replies_(replies) {
    setenv("TERM", "xterm-256color", 1);
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master_);
    unlockpt(master_);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    resize(100, 30);
    if (replies_ != Replies::none) reader_ = std::thread([this] { run(); });
  }
  ~FakeTerminal() {
    hang_up();
    close(slave_);
  }

  int fd() const { return slave_; }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void resize(int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(master_, TIOCSWINSZ, &size);
  }
  // Everything the backend wrote so far (after a moment for it to arrive).
  std::string output() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    while (!reader_.joinable() && read_available(0)) {
    }
    const std::lock_guard lock(mutex_);
    return output_;
  }
  // A terminal that stops taking output, and takes it again.
  void pause(bool paused) { paused_ = paused; }
  // Waits up to five seconds for `done` to hold of the output.
  bool wait_for_output(const std::function<bool(const std::string&)>& done) {
    for (int tries = 0; tries < 100; ++tries) {
      if (done(output())) return true;
    }
    return false;
  }
  void hang_up() {
    if (master_ < 0) return;
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    close(master_);
    master_ = -1;
  }

 private:
  // Takes what the backend wrote within `timeout_ms`; false when nothing came.
  bool read_available(int timeout_ms) {
    pollfd input{master_, POLLIN, 0};
    if (poll(&input, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return false;
    const std::lock_guard lock(mutex_);
    output_.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  void run() {
    int queries = 0;
    while (!stop_) {
      if (paused_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        continue;
      }
      if (!read_available(10)) continue;
      const std::lock_guard lock(mutex_);
      for (std::size_t at = output_.find("\x1b[c", answered_); at != std::string::npos;
           at = output_.find("\x1b[c", answered_)) {
        answered_ = at + 3;
        ++queries;
        if (replies_ == Replies::kitty) type(queries == 1 ? "\x1b[?0u" : "\x1b[?31u");
        type("\x1b[?62;22c");
      }
    }
  }

  Replies replies_;
  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> paused_{false};
  std::mutex mutex_;
  std::string output_;
  std::size_t answered_ = 0;
};

constexpr std::uint32_t num = control_key::num_lock;

int occurrences(const std::string& text, std::string_view what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(TerminalBackend, TakesTheTerminalAndGivesItBack) {
  FakeTerminal terminal(Replies::device_attributes);
  termios before{};
  tcgetattr(terminal.fd(), &before);
  {
    TerminalBackend backend(terminal.fd(), terminal.fd());
    EXPECT_TRUE(backend.is_console());
    EXPECT_EQ(backend.size().columns, 100);
    backend.start();
    termios raw{};
    tcgetattr(terminal.fd(), &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    // The first frame goes out at once; the keyboard mode follows once the terminal has
    // answered the query, which the backend reads with the keys.
    const ScreenCell first_frame[2] = {{U'F', 0x1B}, {U'1', 0x1B}};
    backend.present(first_frame, {2, 1});
    ASSERT_TRUE(terminal.wait_for_output([&](const std::string& out) {
      backend.event_waiting();
      return out.find("\x1b[>4;2m") != std::string::npos;
    }));
    const std::string entered = terminal.output();
    for (const char* expected : {"\x1b[?1049h", "\x1b[?2004h", "\x1b=", "\x1b[?u\x1b[c", "F1"}) {
      EXPECT_NE(entered.find(expected), std::string::npos) << expected;
    }
    EXPECT_LT(entered.find("F1"), entered.find("\x1b[>4;2m"));
    backend.set_title("a\x1b" "b\x07\x80");
    // Controls and invalid bytes of a name show as U+FFFD; none reaches the terminal.
    EXPECT_NE(terminal.output().find("\x1b]2;a\xef\xbf\xbd" "b\xef\xbf\xbd\xef\xbf\xbd\x07"), std::string::npos);
    backend.stop();
    backend.stop();
  }
  const std::string all = terminal.output();
  EXPECT_NE(all.find("\x1b[?2026l\x1b[>4m\x1b[?2004l\x1b>\x1b[?1036l\x1b[?7h\x1b[0 q\x1b[0m\x1b[?25h\x1b[23;0t\x1b[?1049l"),
            std::string::npos);
  EXPECT_EQ(all.find("\x1b[?1049l"), all.rfind("\x1b[?1049l")) << "restored twice";
  termios after{};
  tcgetattr(terminal.fd(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST(TerminalBackend, SilentTerminalDoesNotHangTheStart) {
  FakeTerminal terminal(Replies::none);
  TerminalBackend backend(terminal.fd(), terminal.fd());
  terminal.type("q");
  backend.start();
  // The key typed while the backend waited for an answer is kept.
  EXPECT_EQ(backend.read_event(), (KeyEvent{true, 'Q', 0x10, 'q', num}));
}

TEST(TerminalBackend, KittyProtocolIsPushedAndPopped) {
  FakeTerminal terminal(Replies::kitty);
  TerminalBackend backend(terminal.fd(), terminal.fd());
  backend.start();
  // Pushed once the reply is read, and asked again to learn the flags taken.
  ASSERT_TRUE(terminal.wait_for_output([&](const std::string& out) {
    backend.event_waiting();
    return occurrences(out, "\x1b[c") == 2;
  }));
  EXPECT_NE(terminal.output().find("\x1b[>31u\x1b[?u\x1b[c"), std::string::npos);
  terminal.type("\x1b[57442;5u\x1b[57442;1:3u");
  EXPECT_EQ(backend.read_event(), (KeyEvent{true, 0x11, 0x1D, 0, control_key::left_ctrl}));
  EXPECT_EQ(backend.read_event(), (KeyEvent{false, 0x11, 0x1D, 0, 0}));
  backend.stop();
  const std::string all = terminal.output();
  EXPECT_LT(all.rfind("\x1b[<u"), all.rfind("\x1b[?1049l"));
}

// A terminal that answers late: nothing waits for it, keys typed before the answer come in the
// legacy encoding and those after it in the kitty protocol's, and none is lost.
TEST(TerminalBackend, KeyboardProtocolAnswerComesWhileKeysAreRead) {
  FakeTerminal terminal(Replies::none);
  TerminalBackend backend(terminal.fd(), terminal.fd());
  backend.start();
  const ScreenCell frame[1] = {{U'F', 0x1B}};
  backend.present(frame, {1, 1});
  terminal.type("a\x1b[?1u");
  EXPECT_EQ(backend.read_event(), (KeyEvent{true, 'A', 0x1E, 'a', num}));
  terminal.type("b\x1b[?62;22c");
  EXPECT_EQ(backend.read_event(), (KeyEvent{true, 'B', 0x30, 'b', num}));
  ASSERT_TRUE(terminal.wait_for_output([&](const std::string& out) {
    backend.event_waiting();
    return out.find("\x1b[>31u") != std::string::npos;
  }));
  terminal.type("\x1b[?31u\x1b[?62;22c\x1b[57442;5u\x1b[57442;1:3u");
  EXPECT_EQ(backend.read_event(), (KeyEvent{true, 0x11, 0x1D, 0, control_key::left_ctrl}));
  EXPECT_EQ(backend.read_event(), (KeyEvent{false, 0x11, 0x1D, 0, 0}));
  const std::string all = terminal.output();
  EXPECT_LT(all.find("\x1b[?2026h"), all.find("\x1b[>31u"));
  EXPECT_EQ(all.find("\x1b[>4;2m"), std::string::npos);
}

TEST(TerminalBackend, KeysAndTheEscDelay) {
  FakeTerminal terminal(Replies::device_attributes);
  TerminalBackend backend(terminal.fd(), terminal.fd());
  backend.start();
  terminal.type("\x1b[15;5~");
  EXPECT_EQ(backend.read_event(), (KeyEvent{true, 0x74, 0x3F, 0, control_key::left_ctrl | num}));
  terminal.type("\x1b");
  EXPECT_EQ(backend.read_event(), (KeyEvent{true, 0x1B, 0x01, 0x1B, num}));
  terminal.type("abc");
  EXPECT_TRUE(terminal.wait_for_output([&](const std::string&) { return backend.event_waiting(); }));
  // A look at the next key leaves it waiting.
  EXPECT_EQ(backend.peek_event(), (KeyEvent{true, 'A', 0x1E, 'a', num}));
  EXPECT_EQ(backend.read_event(), (KeyEvent{true, 'A', 0x1E, 'a', num}));
}

// An Esc typed after other keys is found behind them, and taken out alone.
TEST(TerminalBackend, TakingAWaitingEscLeavesTheOtherKeys) {
  FakeTerminal terminal(Replies::device_attributes);
  TerminalBackend backend(terminal.fd(), terminal.fd());
  backend.start();
  const auto is_esc = [](const KeyEvent& event) { return event.character == 0x1B; };
  terminal.type("ab");
  ASSERT_TRUE(terminal.wait_for_output([&](const std::string&) { return backend.event_waiting(); }));
  EXPECT_FALSE(backend.take_waiting(is_esc));
  terminal.type("\x1b");
  EXPECT_TRUE(terminal.wait_for_output([&](const std::string&) { return backend.take_waiting(is_esc); }));
  terminal.type("c");
  for (const char letter : {'a', 'b', 'c'}) EXPECT_EQ(backend.read_event().character, letter);
}

TEST(TerminalBackend, ModifiedKeyIsFollowedByItsModifierRelease) {
  FakeTerminal terminal(Replies::device_attributes);
  TerminalBackend backend(terminal.fd(), terminal.fd());
  backend.start();
  terminal.type("\x1b[1;5A");
  EXPECT_EQ(backend.read_event().control_state & control_key::left_ctrl, control_key::left_ctrl);
  EXPECT_EQ(backend.read_event(), (KeyEvent{false, 0x11, 0x1D, 0, num}));
}

TEST(TerminalBackend, SignalsBecomeEvents) {
  FakeTerminal terminal(Replies::device_attributes);
  TerminalBackend backend(terminal.fd(), terminal.fd());
  backend.start();
  terminal.resize(120, 40);
  raise(SIGWINCH);
  EXPECT_EQ(backend.read_event().virtual_key, 0xFF);
  EXPECT_TRUE(backend.take_resize());
  EXPECT_FALSE(backend.take_resize());
  EXPECT_EQ(backend.size().columns, 120);
  raise(SIGINT);
  EXPECT_EQ(backend.read_event(), (KeyEvent{true, 0x43, 0x45, 0x03, control_key::left_ctrl}));
}

// SIGTERM and SIGHUP end the program from wherever it reads, with keys still waiting or not,
// and every read after that ends it again (a message on the way out does not wait for a key).
TEST(TerminalBackend, TerminationSignalsEndEveryRead) {
  for (const int signal_number : {SIGTERM, SIGHUP}) {
    FakeTerminal terminal(Replies::device_attributes);
    TerminalBackend backend(terminal.fd(), terminal.fd());
    backend.start();
    terminal.type("abc");
    ASSERT_TRUE(terminal.wait_for_output([&](const std::string&) { return backend.event_waiting(); }));
    raise(signal_number);
    for (int read = 0; read < 3; ++read) {
      try {
        backend.read_event();
        ADD_FAILURE() << "a key was read after signal " << signal_number;
      } catch (const EndRequested& end) {
        EXPECT_EQ(end.signal_number, signal_number);
      }
    }
    EXPECT_THROW(backend.event_waiting(), EndRequested);
    backend.stop();
  }
}

// After a key with Alt the bar shows the Alt layer until the modifier counts as released; a
// resize in between must not lose that release.
TEST(TerminalBackend, ResizeKeepsTheModifierRelease) {
  FakeTerminal terminal(Replies::device_attributes);
  TerminalBackend backend(terminal.fd(), terminal.fd());
  backend.start();
  terminal.type("\x1b" "1");
  EXPECT_EQ(backend.read_event().control_state & control_key::left_alt, control_key::left_alt);
  raise(SIGWINCH);
  EXPECT_EQ(backend.read_event().virtual_key, 0xFF);
  bool released = false;
  for (int tries = 0; tries < 300 && !released; ++tries) {
    if (backend.event_waiting()) released = backend.read_event() == (KeyEvent{false, 0x12, 0x38, 0, num});
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(released);
}

TEST(TerminalBackend, HangUpEndsTheInput) {
  FakeTerminal terminal(Replies::device_attributes);
  TerminalBackend backend(terminal.fd(), terminal.fd());
  backend.start();
  terminal.hang_up();
  EXPECT_THROW(backend.read_event(), InputExhausted);
  // Drawing on a terminal that is gone neither blocks nor fails.
  const ScreenCell cells[2] = {};
  backend.present(cells, {2, 1});
  backend.stop();
}

// A program that ends right after its start (the usage text, F10 at once) leaves before the
// terminal answered its keyboard-protocol query: the answers still due are read and dropped on
// the way out, and what the user typed after them stays for the shell.
TEST(TerminalBackend, AnswersDueAtTheEndDoNotReachTheShell) {
  const struct {
    const char* name;
    const char* answers;
  } cases[] = {
      {"device attributes", "\x1b[?62;22c"},
      {"kitty flags, then device attributes", "\x1b[?0u\x1b[?62;22c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal(Replies::none);
    termios shell_mode{};
    tcgetattr(terminal.fd(), &shell_mode);
    cfmakeraw(&shell_mode);  // so that the test reads what waits, line or not
    tcsetattr(terminal.fd(), TCSANOW, &shell_mode);
    {
      TerminalBackend backend(terminal.fd(), terminal.fd());
      backend.start();
      std::thread late_answer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        terminal.type(std::string(c.answers) + "ls\r");
      });
      backend.stop();
      late_answer.join();
    }
    std::string left;
    pollfd input{terminal.fd(), POLLIN, 0};
    char buffer[64];
    while (poll(&input, 1, 50) > 0) {
      const ssize_t got = read(terminal.fd(), buffer, sizeof buffer);
      if (got <= 0) break;
      left.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(left, "ls\r");
  }
}

// A copy that no clipboard tool takes goes to the terminal's own clipboard (OSC 52, base64 of
// the UTF-8 text), through the backend's output like everything else it sends.
TEST(TerminalBackend, CopyWithoutAClipboardToolGoesToTheTerminal) {
  const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  setenv("PATH", "/nonexistent", 1);
  FakeTerminal terminal(Replies::device_attributes);
  TerminalBackend backend(terminal.fd(), terminal.fd());
  backend.start();
  reset_clipboard();
  clipboard.terminal = &backend;
  const struct {
    const char* cp866;
    const char* base64;
  } cases[] = {
      {"\x8F\xE0\xA8 1", "0J/RgNC4IDE="},  // Cyrillic letters, as UTF-8
      {"abc", "YWJj"},
      {"abcd", "YWJjZA=="},
  };
  for (const auto& c : cases) {
    copy_to_clipboard(c.cp866);
    EXPECT_NE(terminal.output().find(std::string("\x1b]52;c;") + c.base64 + "\x07"), std::string::npos) << c.base64;
  }
  reset_clipboard();
  backend.stop();
  setenv("PATH", path.c_str(), 1);
}

// The program dies or exits without giving the terminal back: the terminal is restored anyway.
TEST(TerminalBackend, EveryWayOutRestoresTheTerminal) {
  GTEST_FLAG_SET(death_test_style, "fast");
  struct Way {
    const char* name;
    void (*leave)();
  };
  for (const Way& way : {Way{"abort", [] { std::abort(); }}, Way{"terminate", [] { std::terminate(); }},
                         Way{"exit", [] { std::exit(3); }}}) {
    FakeTerminal terminal(Replies::none);
    termios before{};
    tcgetattr(terminal.fd(), &before);
    const auto run = [&] {
      TerminalBackend backend(terminal.fd(), terminal.fd());
      backend.start();
      way.leave();
    };
    if (std::string_view(way.name) == "exit") {
      EXPECT_EXIT(run(), testing::ExitedWithCode(3), "") << way.name;
    } else {
      EXPECT_DEATH(run(), "") << way.name;
    }
    const std::string all = terminal.output();
    EXPECT_NE(all.find("\x1b[?1049h"), std::string::npos) << way.name;
    EXPECT_GT(all.rfind("\x1b[?1049l"), all.find("\x1b[?1049h")) << way.name;
    termios after{};
    tcgetattr(terminal.fd(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << way.name;
  }
}

TEST(TerminalBackend, BlockedOutputDoesNotHang) {
  FakeTerminal terminal(Replies::device_attributes);
  terminal.resize(250, 150);
  TerminalBackend backend(terminal.fd(), terminal.fd());
  backend.start();
  terminal.pause(true);
  // Far more than a terminal buffers: three bytes a cell.
  const std::vector<ScreenCell> cells(250 * 150, ScreenCell{0xCD, 0x1B});
  backend.present(cells, {250, 150});
  terminal.pause(false);
  // A frame sent while the first still waits is held back and then painted whole, while the
  // program reads keys.
  backend.present(cells, {250, 150});
  EXPECT_TRUE(terminal.wait_for_output([&](const std::string& out) {
    backend.event_waiting();
    const std::size_t last_clear = out.rfind("\x1b[2J");
    return last_clear != std::string::npos && out.find("\x1b[?2026l", last_clear) != std::string::npos;
  }));
  EXPECT_NE(terminal.output().find("\x1b[2J"), terminal.output().rfind("\x1b[2J"));
}

// A terminal that stops reading (a stalled link, flow control) and reads again later gets
// every frame it was sent whole, then the latest screen; keys typed meanwhile are all read.
TEST(TerminalBackend, StalledTerminalGetsWholeSequencesAndTheLatestScreen) {
  FakeTerminal terminal(Replies::device_attributes);
  const ConsoleSize size{250, 150};
  terminal.resize(size.columns, size.rows);
  TerminalBackend backend(terminal.fd(), terminal.fd());
  backend.start();
  const auto image = [size](auto character_of_row) {
    std::vector<ScreenCell> cells;
    for (int row = 0; row < size.rows; ++row) cells.insert(cells.end(), size.columns, ScreenCell{character_of_row(row), 0x1B});
    return cells;
  };
  const auto latest_row = [](int row) { return static_cast<char32_t>(U'a' + row % 26); };
  terminal.pause(true);
  terminal.type("x");
  // Far more than a terminal buffers, three bytes a cell: the terminal takes a part of it.
  backend.present(image([](int) { return U'\u2550'; }), size);
  terminal.type("y");
  backend.present(image([](int) { return U'\u2591'; }), size);
  backend.present(image(latest_row), size);
  // A partial update while the frame is held changes the held picture in place.
  std::vector<ScreenCell> partial = image([](int) { return U'Z'; });
  const std::array<CellRun, 1> runs{{{7, 240, 10}}};
  backend.present_runs(partial, size, runs);
  backend.set_cursor(3, 4, true, false);
  backend.set_title("after the stall");
  EXPECT_EQ(backend.read_event(), (KeyEvent{true, 'X', 0x2D, 'x', num}));
  EXPECT_EQ(backend.read_event(), (KeyEvent{true, 'Y', 0x15, 'y', num}));
  terminal.pause(false);
  ASSERT_TRUE(terminal.wait_for_output([&](const std::string& out) {
    backend.event_waiting();
    return out.find("after the stall") != std::string::npos;
  }));
  const std::string all = terminal.output();
  TerminalReplay replay(size.columns, size.rows);
  replay.play(all);
  EXPECT_EQ(replay.broken(), std::vector<std::string>{});
  // The frame under way when the terminal stopped arrived whole; the one after it was superseded.
  EXPECT_EQ(occurrences(all, "\u2550"), size.columns * size.rows);
  EXPECT_EQ(occurrences(all, "\u2591"), 0);
  for (int row = 0; row < size.rows; ++row) {
    std::u32string expected(static_cast<std::size_t>(size.columns), latest_row(row));
    if (row == 7) expected.replace(240, 10, 10, U'Z');
    ASSERT_EQ(replay.row_text(row), expected) << row;
  }
  // The latest screen came as a full repaint, with the cursor where it was set last.
  const std::size_t repaint = all.rfind("\x1b[2J");
  ASSERT_NE(repaint, std::string::npos);
  EXPECT_NE(all.find("\x1b[4;5H\x1b[4 q\x1b[?25h\x1b[?2026l", repaint), std::string::npos);
  backend.stop();
  EXPECT_NE(terminal.output().find("\x1b[?1049l"), std::string::npos);
}

TEST(TerminalBackend, PartialUpdateSendsOnlyItsCells) {
  FakeTerminal terminal(Replies::device_attributes);
  terminal.resize(80, 25);
  TerminalBackend backend(terminal.fd(), terminal.fd());
  backend.start();
  std::vector<ScreenCell> cells(80 * 25, ScreenCell{U'.', 0x07});
  backend.present(cells, {80, 25});
  const std::size_t before = backend.bytes_written();
  std::ranges::fill(cells, ScreenCell{U'#', 0x07});
  const std::array<CellRun, 2> runs{{{2, 10, 3}, {3, 78, 5}}};  // the second is cut at the edge
  backend.present_runs(cells, {80, 25}, runs);
  ASSERT_TRUE(terminal.wait_for_output([&](const std::string& out) { return out.find("###") != std::string::npos; }));
  TerminalReplay replay(80, 25);
  replay.play(terminal.output());
  EXPECT_EQ(replay.row_text(2), std::u32string(10, U'.') + U"###" + std::u32string(67, U'.'));
  EXPECT_EQ(replay.row_text(3), std::u32string(78, U'.') + U"##");
  EXPECT_EQ(replay.row_text(4), std::u32string(80, U'.'));
  EXPECT_LT(backend.bytes_written() - before, 60U);
  backend.stop();
}

// Leaving while the terminal does not read (flow control holds it): the rest of the frame and
// the exit sequence wait for it to read again, past the stall limit, and arrive whole. Asked to
// end meanwhile, the program stops waiting.
TEST(TerminalBackend, ExitSequenceWaitsForAStalledTerminal) {
  for (const bool asked_to_end : {false, true}) {
    FakeTerminal terminal(Replies::device_attributes);
    const ConsoleSize size{250, 150};
    terminal.resize(size.columns, size.rows);
    TerminalBackend backend(terminal.fd(), terminal.fd());
    backend.start();
    terminal.pause(true);
    backend.present(std::vector<ScreenCell>(250 * 150, ScreenCell{U'\u2550', 0x1B}), size);
    std::future<void> leaving = std::async(std::launch::async, [&backend] { backend.stop(); });
    if (asked_to_end) {
      raise(SIGTERM);
      EXPECT_EQ(leaving.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "still waiting";
      terminal.pause(false);
      continue;
    }
    // Longer than the stall limit, which a frame waits at most.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    terminal.pause(false);
    leaving.get();
    const std::string all = terminal.output();
    TerminalReplay replay(size.columns, size.rows);
    replay.play(all);
    EXPECT_EQ(replay.broken(), std::vector<std::string>{});
    EXPECT_EQ(occurrences(all, "\u2550"), size.columns * size.rows);
    EXPECT_TRUE(all.ends_with("\x1b[0m\x1b[?25h\x1b[23;0t\x1b[?1049l"));
  }
}

// Waits up to five seconds for the child to stop (`stopped`) or to end; false if it did not.
bool wait_for_child(pid_t child, bool stopped, int& status) {
  for (int tries = 0; tries < 500; ++tries) {
    if (waitpid(child, &status, stopped ? WUNTRACED | WNOHANG : WNOHANG) == child) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// A child process running the backend on the terminal until its input ends.
// With `ignored_signal`, the child starts with that signal ignored, as under nohup.
pid_t start_child(FakeTerminal& terminal, int ignored_signal = 0) {
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);
    if (ignored_signal != 0) std::signal(ignored_signal, SIG_IGN);
    // The child keeps only the terminal's near end, so that hanging up reaches it.
    terminal.hang_up();
    TerminalBackend backend(terminal.fd(), terminal.fd());
    backend.start();
    try {
      for (;;) backend.read_event();
    } catch (const InputExhausted&) {
    } catch (const EndRequested&) {
    }
    backend.stop();
    _exit(0);
  }
  return child;
}

// Every signal whose default action ends the process gives the terminal back first, then ends
// it as that signal.
TEST(TerminalBackend, EndingSignalsRestoreTheTerminal) {
  for (const int signal_number : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGRTMIN + 2}) {
    FakeTerminal terminal(Replies::none);
    termios cooked{};
    tcgetattr(terminal.fd(), &cooked);
    const pid_t child = start_child(terminal);
    EXPECT_TRUE(terminal.wait_for_output([](const std::string& out) { return out.find("\x1b[>4;2m") != std::string::npos; }));
    kill(child, signal_number);
    int status = 0;
    ASSERT_TRUE(wait_for_child(child, false, status)) << signal_number;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << signal_number;
    const std::string all = terminal.output();
    EXPECT_GT(all.rfind("\x1b[?1049l"), all.find("\x1b[?1049h")) << signal_number;
    EXPECT_NE(all.find("\x1b[?2026l\x1b[>4m\x1b[?2004l\x1b>"), std::string::npos) << signal_number;
    termios mode{};
    tcgetattr(terminal.fd(), &mode);
    EXPECT_EQ(mode.c_lflag, cooked.c_lflag) << signal_number;
  }
}

// A signal the parent ignored stays ignored: it neither ends the program nor stops its reading;
// SIGTERM still ends it the usual way.
TEST(TerminalBackend, SignalsIgnoredAtStartStayIgnored) {
  for (const int signal_number : {SIGUSR1, SIGPIPE, SIGHUP}) {
    FakeTerminal terminal(Replies::none);
    const pid_t child = start_child(terminal, signal_number);
    EXPECT_TRUE(terminal.wait_for_output([](const std::string& out) { return out.find("\x1b[>4;2m") != std::string::npos; }));
    kill(child, signal_number);
    terminal.type("x");
    kill(child, SIGTERM);
    int status = 0;
    ASSERT_TRUE(wait_for_child(child, false, status)) << signal_number;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << signal_number;
  }
}

// A SIGCONT without a suspend before it sets up nothing twice: the title pushed at start is
// popped once at the end, and nothing more.
TEST(TerminalBackend, StraySigcontPushesNothingAgain) {
  FakeTerminal terminal(Replies::none);
  const pid_t child = start_child(terminal);
  EXPECT_TRUE(terminal.wait_for_output([](const std::string& out) { return out.find("\x1b[>4;2m") != std::string::npos; }));
  kill(child, SIGCONT);
  kill(child, SIGCONT);
  terminal.type("x");
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_TRUE(wait_for_child(child, false, status));
  const std::string all = terminal.output();
  EXPECT_EQ(occurrences(all, "\x1b[22;0t"), 1);
  EXPECT_EQ(occurrences(all, "\x1b[?1049h"), 1);
  EXPECT_EQ(occurrences(all, "\x1b[23;0t"), 1);
}

// Suspending gives the terminal back; continuing takes it again.
TEST(TerminalBackend, SuspendAndContinue) {
  FakeTerminal terminal(Replies::none);
  termios cooked{};
  tcgetattr(terminal.fd(), &cooked);
  const pid_t child = start_child(terminal);
  const auto count = occurrences;
  int status = 0;
  EXPECT_TRUE(terminal.wait_for_output([](const std::string& out) { return out.find("\x1b[>4;2m") != std::string::npos; }));
  kill(child, SIGTSTP);
  EXPECT_TRUE(wait_for_child(child, true, status) && WIFSTOPPED(status));
  const std::string suspended = terminal.output();
  EXPECT_GT(suspended.rfind("\x1b[?1049l"), suspended.rfind("\x1b[?1049h"));
  termios mode{};
  tcgetattr(terminal.fd(), &mode);
  EXPECT_EQ(mode.c_lflag, cooked.c_lflag);
  kill(child, SIGCONT);
  EXPECT_TRUE(terminal.wait_for_output([&](const std::string& out) { return count(out, "\x1b[?1049h") == 2; }));
  tcgetattr(terminal.fd(), &mode);
  EXPECT_EQ(mode.c_lflag & ICANON, 0u);
  // The terminal goes away: the child's input ends and it gives the terminal back.
  terminal.hang_up();
  if (!wait_for_child(child, false, status)) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    ADD_FAILURE() << "the suspended program did not end";
  }
}

TEST(TerminalBackend, RedirectionIsNoConsole) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  TerminalBackend backend(0, pipe_fds[1]);
  EXPECT_FALSE(backend.is_console());
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
}  // namespace vorn
