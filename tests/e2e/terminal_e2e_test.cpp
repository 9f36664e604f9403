// The viewer and the terminal backend in a real terminal: tmux runs them in a pane, types
// keys into it and shows what the pane displays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string binary(const char* name) {
  const char* dir = std::getenv("VORN_BIN_DIR");
  return std::string(dir != nullptr ? dir : ".") + "/" + name;
}

// A private tmux server with one 80x25 pane running `command` through the shell.
class TmuxPane {
 public:
  explicit TmuxPane(const std::string& command, const std::string& config = "") {
    static int sessions = 0;
    dir_ = fs::temp_directory_path() / ("vorn-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++sessions));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "tmux.conf") << "set -s escape-time 0\n" << config;
    prefix_ = "tmux -L " + quoted(dir_.filename().string()) + " -f " + quoted((dir_ / "tmux.conf").string()) + " ";
    tmux("new-session -d -x 80 -y 25 -s t " + quoted(command));
  }
  ~TmuxPane() {
    tmux("kill-server");
    fs::remove_all(dir_);
  }

  const fs::path& dir() const { return dir_; }

  std::string tmux(const std::string& arguments) const {
    std::string output;
    if (FILE* pipe = popen((prefix_ + arguments + " 2>&1").c_str(), "r")) {
      char buffer[4096];
      for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, got);
      pclose(pipe);
    }
    return output;
  }
  void keys(const std::string& keys) const { tmux("send-keys -t t " + keys); }
  std::string screen() const { return tmux("capture-pane -p -t t"); }
  // The pane's lines with their colours as escape sequences.
  std::vector<std::string> coloured_lines() const {
    std::vector<std::string> lines;
    std::string text = tmux("capture-pane -p -e -t t");
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }
  std::string display(const std::string& format) const {
    std::string value = tmux("display -p -t t " + quoted(format));
    if (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  // Polls until `done` holds, for at most five seconds.
  bool wait_for(const std::function<bool()>& done) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }
  bool wait_for_text(const std::string& text) const {
    return wait_for([&] { return screen().find(text) != std::string::npos; });
  }

 private:
  fs::path dir_;
  std::string prefix_;
};

// A pane running the viewer on a small text file, after a line of the user's own.
class ViewerPane : public TmuxPane {
 public:
  static constexpr const char* file_name = "sample.txt";
  explicit ViewerPane(const std::string& around = "")
      : TmuxPane("cd " + quoted(files().string()) + " && echo user-screen-line && " + quoted(binary("vorn")) + " " +
                 file_name + around + "; echo viewer-ended; sleep 60") {}
  static fs::path files() { return fs::temp_directory_path() / ("vorn-e2e-files-" + std::to_string(getpid())); }
};

class TerminalEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    fs::create_directories(ViewerPane::files());
    std::ofstream(ViewerPane::files() / ViewerPane::file_name) << "hello from the sample file\n";
  }
  static void TearDownTestSuite() { fs::remove_all(ViewerPane::files()); }
  void SetUp() override {
    if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TerminalEndToEnd, ViewerStartsDrawsAndEscGivesTheScreenBack) {
  const ViewerPane pane;
  ASSERT_TRUE(pane.wait_for_text(std::string(ViewerPane::file_name))) << pane.screen();
  EXPECT_EQ(pane.display("#{alternate_on}"), "1");
  EXPECT_EQ(pane.display("#{pane_title}"), "Vorn: " + std::string(ViewerPane::file_name));
  EXPECT_EQ(pane.screen().find("user-screen-line"), std::string::npos);
  pane.keys("Escape");
  ASSERT_TRUE(pane.wait_for_text("viewer-ended")) << pane.screen();
  EXPECT_EQ(pane.display("#{alternate_on}"), "0");
  EXPECT_NE(pane.screen().find("user-screen-line"), std::string::npos);
  EXPECT_EQ(pane.screen().find(std::string(ViewerPane::file_name) + " "), std::string::npos);
}

TEST_F(TerminalEndToEnd, RedirectedOutputIsRefused) {
  const ViewerPane pane(" | cat");
  EXPECT_TRUE(pane.wait_for_text("Do not use redirection")) << pane.screen();
}

TEST_F(TerminalEndToEnd, CtrlCEndsWithCtrlBreakPressed) {
  const ViewerPane pane;
  ASSERT_TRUE(pane.wait_for_text(std::string(ViewerPane::file_name))) << pane.screen();
  pane.keys("C-c");
  ASSERT_TRUE(pane.wait_for_text("viewer-ended")) << pane.screen();
  EXPECT_NE(pane.screen().find("Ctrl-Break pressed"), std::string::npos) << pane.screen();
  EXPECT_EQ(pane.display("#{alternate_on}"), "0");
}

TEST_F(TerminalEndToEnd, ResizeRedrawsAtTheNewSize) {
  const ViewerPane pane;
  ASSERT_TRUE(pane.wait_for_text(std::string(ViewerPane::file_name))) << pane.screen();
  pane.tmux("resize-window -t t -x 70 -y 25");
  EXPECT_TRUE(pane.wait_for_text("Unsupported videomode 70x25")) << pane.screen();
  pane.tmux("resize-window -t t -x 100 -y 30");
  ASSERT_TRUE(pane.wait_for([&] {
    const std::string screen = pane.screen();
    return screen.find("Unsupported") == std::string::npos && screen.find(std::string(ViewerPane::file_name)) != std::string::npos;
  })) << pane.screen();
  // The view now fills rows 1..28 (blue), the key bar is row 29.
  const std::vector<std::string> lines = pane.coloured_lines();
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_NE(lines[28].find("44m"), std::string::npos) << lines[28];
  EXPECT_EQ(lines[29].find("44m"), std::string::npos) << lines[29];
}

// A name is shown as its own UTF-8 text in the pane and its title, double-width characters
// in two cells each.
TEST_F(TerminalEndToEnd, NamesAreShownAsTheirText) {
  const std::string name = "\xd1\x82\xd0\xb5\xd1\x81\xd1\x82\xe6\x97\xa5.txt";  // тест日.txt
  std::ofstream(ViewerPane::files() / name) << "text\n";
  const TmuxPane pane("cd " + quoted(ViewerPane::files().string()) + " && " + quoted(binary("vorn")) + " " +
                      quoted(name) + "; sleep 60");
  ASSERT_TRUE(pane.wait_for_text(name)) << pane.screen();
  EXPECT_EQ(pane.display("#{pane_title}"), "Vorn: " + name);
  // The state field stays in its column after the double-width character.
  const std::string first_line = pane.screen().substr(0, pane.screen().find('\n'));
  EXPECT_NE(first_line.find("    " + name + "       \xe2\x86\x93" "FRO"), std::string::npos) << first_line;
  pane.keys("Escape");
}

// A UTF-8 file opens showing its characters on the terminal, wide ones included, and the Hex
// view shows them in its character column.
TEST_F(TerminalEndToEnd, Utf8TextShowsAsItsCharacters) {
  const std::string line = "Привет, мир! Grüße — “quotes” 日本語";
  std::ofstream(ViewerPane::files() / "readme.txt") << line << "\n";
  const TmuxPane pane("cd " + quoted(ViewerPane::files().string()) + " && " + quoted(binary("vorn")) +
                      " readme.txt; sleep 60");
  ASSERT_TRUE(pane.wait_for_text(line)) << pane.screen();
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("П·р·и·в·е·т·, м·")) << pane.screen();
  EXPECT_NE(pane.screen().find("и·р·! Grü·ß·e —·"), std::string::npos) << pane.screen();
  pane.keys("Escape");
}

// Keys typed before the viewer has taken the terminal (the shell still starting it, the
// terminal in its line mode, which turns Enter into a line feed) and at the instant it starts
// all act, in order: Enter to the Hex view, then a go-to.
TEST_F(TerminalEndToEnd, KeysTypedAtLaunchAllAct) {
  const fs::path go = ViewerPane::files() / "launch-now";
  fs::remove(go);
  const TmuxPane pane("cd " + quoted(ViewerPane::files().string()) + " && while [ ! -e " + go.filename().string() +
                      " ]; do sleep 0.05; done; " + quoted(binary("vorn")) + " " + ViewerPane::file_name +
                      "; sleep 60");
  pane.keys("Enter");
  std::ofstream{go};
  pane.keys("F5");
  pane.keys("10");
  pane.keys("Enter");
  EXPECT_TRUE(pane.wait_for_text("00000010\u2502")) << pane.screen();
  pane.keys("Escape");
  fs::remove(go);
}

// The escape sequences that set the colours of `text` in the pane, or an empty text.
std::string colours_before(const TmuxPane& pane, const std::string& text) {
  for (const std::string& line : pane.coloured_lines()) {
    const std::size_t at = line.find(text);
    if (at == std::string::npos) continue;
    const std::size_t start = line.rfind("\x1b[", at);
    return start == std::string::npos ? std::string() : line.substr(start, at - start);
  }
  return {};
}

// The browser in a real terminal: F9 lists the folder, a move and Enter open another file, and
// a name holding an escape sequence is shown as text without acting on the terminal. Each key
// is sent once the screen shows the one before it was taken.
TEST_F(TerminalEndToEnd, BrowserListsMovesAndOpensAFile) {
  const fs::path folder = ViewerPane::files() / "browsed";
  fs::create_directories(folder);
  const std::string evil = "evil\x1b[2Jname.txt";
  const std::string evil_shown = "evil\xef\xbf\xbd[2Jname.txt";
  std::ofstream(folder / "alpha.txt") << "alpha content\n";
  std::ofstream(folder / evil) << "evil content\n";
  std::ofstream(folder / "start.txt") << "start content\n";
  const TmuxPane pane("cd " + quoted(folder.string()) + " && " + quoted(binary("vorn")) + " start.txt; sleep 60");
  ASSERT_TRUE(pane.wait_for_text("start content")) << pane.screen();
  pane.keys("F9");
  ASSERT_TRUE(pane.wait_for_text(">UP---DIR<")) << pane.screen();
  const std::string listing = pane.screen();
  EXPECT_NE(listing.find(evil_shown), std::string::npos) << listing;
  EXPECT_NE(listing.find("alpha.txt"), std::string::npos) << "nothing cleared the screen\n" << listing;
  // The quick search selects alpha.txt; Down then selects the next name, which takes on the
  // colours alpha.txt had.
  pane.keys("a");
  ASSERT_TRUE(pane.wait_for_text("a\xe2\x96\x91")) << pane.screen();  // the typed text, then the unused cells
  const std::string selected = colours_before(pane, "alpha.txt");
  ASSERT_FALSE(selected.empty());
  pane.keys("Down");
  ASSERT_TRUE(pane.wait_for([&] { return colours_before(pane, evil_shown) == selected; })) << pane.screen();
  pane.keys("Enter");
  EXPECT_TRUE(pane.wait_for_text("evil content")) << pane.screen();
  EXPECT_EQ(pane.display("#{pane_title}"), "Vorn: " + evil_shown);
  pane.keys("Escape");
}

// A viewer pane whose shell knows the viewer's process id and tells how it ended.
class SignalledPane : public TmuxPane {
 public:
  SignalledPane()
      : TmuxPane("cd " + quoted(ViewerPane::files().string()) + " && sh -c 'echo $$ > viewer.pid; exec " +
                 quoted(binary("vorn")) + " " + ViewerPane::file_name + "'; echo viewer-ended $?; sleep 60") {}
  void signal(int signal_number) const {
    std::ifstream pid_file(ViewerPane::files() / "viewer.pid");
    pid_t pid = 0;
    pid_file >> pid;
    ASSERT_GT(pid, 0);
    kill(pid, signal_number);
  }
};

// SIGTERM and SIGHUP end the viewer at once from any screen, a dialog or the unusable-size
// message included, with the terminal given back; it then ends as that signal.
TEST_F(TerminalEndToEnd, TerminationSignalsEndFromAnyScreen) {
  struct Case {
    const char* screen;
    int signal_number;
  };
  for (const Case& c : {Case{"dialog", SIGTERM}, Case{"dialog", SIGHUP}, Case{"videomode", SIGTERM}}) {
    const SignalledPane pane;
    ASSERT_TRUE(pane.wait_for_text(std::string(ViewerPane::file_name))) << pane.screen();
    if (std::string_view(c.screen) == "dialog") {
      pane.keys("F5");
      ASSERT_TRUE(pane.wait_for_text("Goto")) << pane.screen();
      pane.keys("-l 12");
    } else {
      pane.tmux("resize-window -t t -x 70 -y 25");
      ASSERT_TRUE(pane.wait_for_text("Unsupported videomode")) << pane.screen();
    }
    pane.signal(c.signal_number);
    EXPECT_TRUE(pane.wait_for_text("viewer-ended " + std::to_string(128 + c.signal_number)))
        << c.screen << " " << c.signal_number << "\n" << pane.screen();
    EXPECT_EQ(pane.display("#{alternate_on}"), "0");
  }
}

// Text pasted into an input line arrives whole: a paste is not taken for keys typed ahead.
TEST_F(TerminalEndToEnd, PastedTextArrivesWhole) {
  const ViewerPane pane;
  ASSERT_TRUE(pane.wait_for_text(std::string(ViewerPane::file_name))) << pane.screen();
  // In the Hex view the status line shows the cursor, which the go-to moves.
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("00000000\u2502")) << pane.screen();
  pane.keys("F5");
  ASSERT_TRUE(pane.wait_for_text("Goto")) << pane.screen();
  pane.tmux("set-buffer -b target +10");
  pane.tmux("paste-buffer -p -b target -t t");
  EXPECT_TRUE(pane.wait_for_text("+10")) << pane.screen();
  pane.keys("Enter");
  EXPECT_TRUE(pane.wait_for_text("00000010\u2502")) << pane.screen();
}

// UTF-8 typed into the search window of a UTF-8 file in a real terminal: the character field
// takes the characters, the hexadecimal field shows their bytes, and the search finds CJK as
// typed and Cyrillic in another case.
TEST_F(TerminalEndToEnd, Utf8IsTypedIntoTheSearchWindow) {
  const std::string name = "utf8.txt";
  std::ofstream(ViewerPane::files() / name) << "0123456789abcde\n日本語1234567КОТ\n";
  const TmuxPane pane("cd " + quoted(ViewerPane::files().string()) + " && " + quoted(binary("vorn")) + " " + name +
                      "; sleep 60");
  ASSERT_TRUE(pane.wait_for_text(name)) << pane.screen();
  // In the Hex view the status line shows the cursor, which the search moves.
  pane.keys("Enter");
  ASSERT_TRUE(pane.wait_for_text("00000000\u2502")) << pane.screen();
  pane.keys("F7");
  ASSERT_TRUE(pane.wait_for_text("Hex:")) << pane.screen();
  pane.keys("Tab");
  pane.keys("-l " + quoted("日本語"));
  EXPECT_TRUE(pane.wait_for_text("Hex: E6 97 A5 E6 9C AC E8 AA 9E")) << pane.screen();
  EXPECT_NE(pane.screen().find("日本語"), std::string::npos);
  pane.keys("Enter");
  EXPECT_TRUE(pane.wait_for_text("00000010\u2502")) << pane.screen();
  pane.keys("F7");
  ASSERT_TRUE(pane.wait_for_text("Hex:")) << pane.screen();
  pane.keys("-l " + quoted("кот"));
  EXPECT_TRUE(pane.wait_for_text("Hex: D0 BA D0 BE D1 82")) << pane.screen();
  pane.keys("Enter");
  EXPECT_TRUE(pane.wait_for_text("00000020\u2502")) << pane.screen();
  pane.keys("Escape");
}

// The terminal backend with the console's key translation alone: each key typed into
// tmux must arrive as its key code. With extended keys on, tmux reports the keys the
// legacy encodings lack once the backend asks for them.
TEST_F(TerminalEndToEnd, KeysArriveAsTheirKeyCodes) {
  const TmuxPane pane(quoted(binary("e2e_key_echo")) + "; sleep 60", "set -s extended-keys on\n");
  ASSERT_TRUE(pane.wait_for_text("ready")) << pane.screen();
  struct Case {
    const char* keys;
    const char* code;
  };
  for (const Case& c : {Case{"C-F5", "FF62"}, Case{"M-F6", "FF6D"}, Case{"S-F3", "FF56"}, Case{"F12", "FF86"},
                        Case{"C-F11", "FF89"}, Case{"C-Up", "FF8D"}, Case{"M-PPage", "FF99"}, Case{"C-Home", "FF77"},
                        Case{"BTab", "FF0F"}, Case{"M-x", "FF2D"}, Case{"Escape", "001B"}, Case{"C-c", "0003"},
                        Case{"C-Enter", "000A"}, Case{"C-Tab", "FF94"}, Case{"BSpace", "0008"},
                        Case{"C-BSpace", "007F"}, Case{"KP1", "0031"}, Case{"KP*", "002A"},
                        Case{"-l \xd0\xb6", "00A6"}, Case{"M-=", "FF83"}}) {
    pane.keys(c.keys);
    EXPECT_TRUE(pane.wait_for_text(std::string("key ") + c.code)) << c.keys << "\n" << pane.screen();
  }
  pane.keys("q");
}

}  // namespace
