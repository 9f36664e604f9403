#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "headless_run.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/recovery.h"
#include "shell/command_line.h"
#include "temp_files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// A tree of a few DLL and EXE files: the top folder, a subfolder with its own subfolder, a
// folder whose name starts with "." and a link back up that a walk must not follow.
class CommandLineTree : public ::testing::Test {
 protected:
  CommandLineTree() {
    fs::create_directories(dir.path() / "top/sub/deeper");
    fs::create_directories(dir.path() / "top/.hidden");
    dir.write("top/a.dll", "a");
    dir.write("top/b.exe", "b");
    dir.write("top/sub/c.dll", "c");
    dir.write("top/sub/d.exe", "d");
    dir.write("top/sub/deeper/f.dll", "f");
    dir.write("top/.hidden/e.dll", "e");
    fs::create_directory_symlink("..", dir.path() / "top/sub/loop");
    fs::create_directories(dir.path() / "utf");
    dir.write("utf/日.txt", "u");
    dir.write("utf/ab.txt", "u");
    previous = fs::current_path();
    fs::current_path(dir.path());
    reset_program_state();
  }
  ~CommandLineTree() override { fs::current_path(previous); }

  std::vector<std::string> parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "vorn");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    parse_command_line(static_cast<int>(argv.size()), argv.data());
    return command_line_files;
  }

  testing::TempDir dir;
  fs::path previous;
};

TEST_F(CommandLineTree, MasksExpandIntoTheFileList) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {{"top/*.dll"}, {"top/a.dll"}},
      {{"/s", "top/*.dll"}, {"top/a.dll", "top/sub/c.dll", "top/sub/deeper/f.dll"}},
      {{"top/*.dll", "/s", "top/*.exe"}, {"top/a.dll", "top/b.exe", "top/sub/d.exe"}},
      {{"/s", "/S", "top/*.exe"}, {"top/b.exe"}},
      {{"top/?.exe"}, {"top/b.exe"}},
      {{"top/*.EXE"}, {}},  // letter case counts in file names
      {{"top/none*"}, {}},
      {{"top/a.dll", "top/missing"}, {"top/a.dll", "top/missing"}},
      {{"top/missing"}, {}},  // the last name alone is kept apart, unchecked
      {{"top/sub/*"}, {"top/sub/c.dll", "top/sub/d.exe"}},
      {{"utf/?.txt"}, {"utf/日.txt"}},  // a UTF-8 letter is one character
      {{"utf/??.txt"}, {"utf/ab.txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse(c.arguments), c.listed) << c.arguments.back();
}

// The files of one directory come in the byte order of their names, whatever order the file
// system keeps them in; the subdirectories are walked in that order too.
TEST_F(CommandLineTree, TheFilesOfADirectoryAreListedInNameOrder) {
  const std::string created = "qwertyuiopasdfghjklzxcvbnm";
  for (const char letter : created) {
    fs::create_directories(dir.path() / "order" / std::string(1, letter));
    dir.write("order/" + std::string(1, letter) + ".f", "o");
    dir.write("order/" + std::string(1, letter) + "/in.f", "o");
  }
  std::string letters = created;
  std::ranges::sort(letters);
  std::vector<std::string> expected;
  for (const char letter : letters) expected.push_back("order/" + std::string(1, letter) + ".f");
  EXPECT_EQ(parse({"order/*.f"}), expected);
  for (const char letter : letters) expected.push_back("order/" + std::string(1, letter) + "/in.f");
  EXPECT_EQ(parse({"/s", "order/*.f"}), expected);
}

TEST_F(CommandLineTree, MasksInTheCurrentFolderAndTheFirstFileOpens) {
  fs::current_path(dir.path() / "top");
  const testing::HeadlessRun run = testing::run_headless({"/s", "*.exe"}, "Ctrl-F9");
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(command_line_files, (std::vector<std::string>{"b.exe", "sub/d.exe"}));
  EXPECT_EQ(file_ring.count, 1);
  EXPECT_EQ(std::string(current_file().file_name.data()), (dir.path() / "top/b.exe").string());
  bool titled = false;
  for (const std::string& row : run.rows) titled = titled || row.find("2 files") != std::string::npos;
  EXPECT_TRUE(titled) << "the menu of the listed files is titled with their count";
}

// A tree deeper than a path can name: the walk meets an
// unexpected failure of the directory search (ENAMETOOLONG), tells its code, and keeps the files
// found before and after it.
TEST_F(CommandLineTree, ADirectoryFailureDuringTheSearchIsToldAndTheFilesFoundStay) {
  const testing::DeepFolder deep(dir.path() / "top/sub");
  deep.make_file("z.exe");
  fs::create_directories(dir.path() / "top/sub/zz");
  dir.write("top/sub/zz/y.exe", "y");
  const testing::HeadlessRun run = testing::run_headless({"/s", "top/*.exe"}, "");
  bool told = false;
  for (const std::string& row : run.rows) told = told || row.find("Directory scanning error 36") != std::string::npos;
  EXPECT_TRUE(told) << "ENAMETOOLONG is told with its code";
  EXPECT_EQ(command_line_files, (std::vector<std::string>{"top/b.exe", "top/sub/d.exe", "top/sub/zz/y.exe"}));
}

TEST(CommandLine, BadArgumentsEndTheProgramWithTheirMessage) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const Case cases[] = {
      {{"/x"}, " Vorn [options] [/s][filemask]...[/s][filemask]\n"},
      {{"a", "/nothing-here"}, " Vorn [options] [/s][filemask]...[/s][filemask]\n"},
      {{std::string(4096, 'n')}, "Argument string too long"},
  };
  for (const Case& c : cases) {
    const testing::HeadlessRun run = testing::run_headless(c.arguments, "");
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.message, c.message);
  }
}

// Keys typed over the files one, two and three: the file shown after them and the ring's size.
struct RingCase {
  std::string keys;
  std::string shown;
  int ring_count;
};

class FileListMoves : public ::testing::Test {
 protected:
  void check(std::initializer_list<RingCase> cases) {
    for (const RingCase& c : cases) {
      testing::run_headless(files, c.keys);
      EXPECT_EQ(current_name(), c.shown) << c.keys;
      EXPECT_EQ(file_ring.count, c.ring_count) << c.keys;
    }
  }

  std::string name_of(int entry) const {
    return fs::path(file_ring.entries[static_cast<std::size_t>(entry)].file_name.data()).filename().string();
  }
  std::string current_name() const { return name_of(file_ring.current); }

  testing::TempDir dir;
  std::vector<std::string> files{dir.write("one", "1"), dir.write("two", "22"), dir.write("three", "333")};
};

TEST_F(FileListMoves, CtrlF11AndCtrlF12StepThroughTheListedFilesAndWrap) {
  check({
      {"", "one", 1},
      {"Ctrl-F12", "two", 2},
      {"Ctrl-F12 Ctrl-F12 Ctrl-F12", "one", 4},
      {"Ctrl-F11", "three", 2},
      {"Ctrl-F9 End Enter", "three", 2},
  });
  EXPECT_EQ(file_ring.current, 0) << "an opened file is the head of the ring";
}

TEST_F(FileListMoves, TabShiftTabAndAltF10MoveOverTheRing) {
  // Ctrl-F12 twice opens two and three: the ring is three, two, one.
  check({
      {"Ctrl-F12 Ctrl-F12 Tab", "two", 3},
      {"Ctrl-F12 Ctrl-F12 Tab Tab Tab", "three", 3},
      {"Ctrl-F12 Ctrl-F12 Shift-Tab", "one", 3},
      {"Ctrl-F12 Ctrl-F12 Alt-F10", "one", 2},
      {"Ctrl-F12 Ctrl-F12 Alt-F10 Alt-F10", "two", 1},
      {"Ctrl-F12 Ctrl-F12 Alt-F10 Alt-F10 Alt-F10 Tab", "two", 1},  // a single file stays
  });
}

TEST_F(FileListMoves, ShiftMovementsAreRepeatedInTheNextFile) {
  const std::string big(4096, 'x');
  const std::vector<std::string> two{dir.write("big1", big), dir.write("big2", big)};
  testing::run_headless(two, "Enter Ctrl-F12 Enter Shift-Down Shift-Down Tab");
  EXPECT_EQ(current_name(), "big1");
  EXPECT_EQ(current_file().cursor_offset, 32u) << "two rows of 16 bytes in the Hex view";
}

}  // namespace
}  // namespace vorn
