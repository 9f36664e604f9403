#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "headless_run.h"
#include "platform/directories.h"
#include "records/file_ring.h"
#include "temp_files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;

// A folder with a few files and a subfolder, made the working directory for the test.
class FileBrowserTest : public ::testing::Test {
 protected:
  FileBrowserTest() {
    fs::create_directories(dir.path() / "sub");
    viewed = dir.write("viewed.bin", "0123456789");
    dir.write("alpha.txt", "a");
    dir.write("beta.exe", std::string(1536, 'b'));
    dir.write("sub/inner.txt", "inner");
    previous = fs::current_path();
    fs::current_path(dir.path());
  }
  ~FileBrowserTest() override { fs::current_path(previous); }

  testing::HeadlessRun run(std::string_view keys) { return testing::run_headless({viewed}, keys); }

  // The screen row below the status line that shows `text`, or -1.
  static int row_with(const testing::HeadlessRun& run, std::string_view text) {
    for (std::size_t i = 1; i < run.rows.size(); ++i) {
      if (run.rows[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
  }
  static std::string shown_name() { return fs::path(current_file().name()).filename().string(); }

  testing::TempDir dir;
  std::string viewed;
  fs::path previous;
};

TEST_F(FileBrowserTest, ListsTheDirectoryWithParentFoldersAndFilesInNameOrder) {
  const testing::HeadlessRun screen = run("F9");
  const int parent = row_with(screen, "..");
  const int sub = row_with(screen, "sub");
  const int alpha = row_with(screen, "alpha.txt");
  const int beta = row_with(screen, "beta.exe");
  const int viewed_row = row_with(screen, "viewed.bin");
  ASSERT_GE(parent, 0);
  EXPECT_LT(parent, sub);
  EXPECT_LT(sub, alpha);
  EXPECT_LT(alpha, beta);
  EXPECT_LT(beta, viewed_row);
  EXPECT_NE(screen.rows[static_cast<std::size_t>(parent)].find(">UP---DIR<│Attr│---Date---│--Time--"), std::string::npos);
  EXPECT_NE(screen.rows[static_cast<std::size_t>(beta)].find("      1536│"), std::string::npos);
  EXPECT_NE(row_with(screen, dir.path().filename().string()), -1) << "the directory is the caption";
  // The open file's row is selected: Enter reopens it.
  run("F9 Enter");
  EXPECT_EQ(shown_name(), "viewed.bin");
}

TEST_F(FileBrowserTest, KeysOpenFilesAndWalkDirectories) {
  struct Case {
    std::string keys;
    std::string shown;  // the file viewed afterwards
    int ring_count;
  };
  const Case cases[] = {
      {"F9 Home Down Down Enter", "alpha.txt", 2},
      {"F9 \"b\" Enter", "beta.exe", 2},
      {"F9 \"su\" Enter \"in\" Enter", "inner.txt", 2},
      {"F9 \"su\" Enter Home Enter Enter \"in\" Enter", "inner.txt", 2},  // ".." leads back to "sub", selected
      {"F9 \"su\" Enter Ctrl-PgUp \"a\" Enter", "alpha.txt", 2},
      {"F9 Esc", "viewed.bin", 1},
      {"F9 F8 Home Down Down Enter", "viewed.bin", 2},  // reversed: the last file by name comes first
      {"F9 F6 Home Down Down Enter", "alpha.txt", 2},  // by size: 1 byte, 10, 1536
      {"F9 Alt-F6 \"b\" Enter", "beta.exe", 2},
  };
  for (const Case& c : cases) {
    run(c.keys);
    EXPECT_EQ(shown_name(), c.shown) << c.keys;
    EXPECT_EQ(file_ring.count, c.ring_count) << c.keys;
  }
}

TEST_F(FileBrowserTest, EnteringAndLeavingAFolderSelectsTheFolderLeft) {
  const testing::HeadlessRun screen = run("F9 \"su\" Enter Home Enter");
  const int sub = row_with(screen, "sub ");
  ASSERT_GE(sub, 0);
  EXPECT_EQ(fs::current_path(), dir.path()) << "the working directory is the program's again";
  EXPECT_NE(screen.attributes[static_cast<std::size_t>(sub)], screen.attributes[static_cast<std::size_t>(sub + 1)])
      << "the folder just left is the selected row";
}

// The quick-search line takes the bottom frame while a name is typed; a move ends the search
// and the frame shows the filter again.
TEST_F(FileBrowserTest, AMoveClearsTheQuickSearchLine) {
  EXPECT_NE(row_with(run("F9 \"al\""), "al\u2591"), -1);
  const testing::HeadlessRun moved = run("F9 \"al\" Down");
  EXPECT_EQ(row_with(moved, "al\u2591"), -1);
  EXPECT_NE(row_with(moved, "\u2550*\u2550"), -1) << "the filter is in the frame again";
}

TEST_F(FileBrowserTest, FilterHidesFilesButNotFolders) {
  const testing::HeadlessRun screen = run("F9 F10 \"*.exe\" Enter");
  EXPECT_NE(row_with(screen, "beta.exe"), -1);
  EXPECT_NE(row_with(screen, "sub"), -1);
  EXPECT_EQ(row_with(screen, "alpha.txt"), -1);
  EXPECT_NE(row_with(screen, "*.exe"), -1) << "the filter is the bottom caption";
}

TEST_F(FileBrowserTest, DelAsksAndDeletesEvenAReadOnlyFile) {
  fs::permissions(dir.path() / "alpha.txt", fs::perms::owner_write, fs::perm_options::remove);
  const testing::HeadlessRun asked = run("F9 \"a\" Del");
  EXPECT_NE(row_with(asked, "Really delete \"alpha.txt\""), -1);
  run("F9 \"a\" Del \"n\"");
  EXPECT_TRUE(fs::exists(dir.path() / "alpha.txt"));
  const testing::HeadlessRun deleted = run("F9 \"a\" Del \"y\"");
  EXPECT_FALSE(fs::exists(dir.path() / "alpha.txt"));
  EXPECT_EQ(row_with(deleted, "alpha.txt"), -1);
}

// The question names the file as its own text, as the list does; a control character shows as
// U+FFFD and never reaches the terminal.
TEST_F(FileBrowserTest, DelAsksAboutTheNameAsItsOwnText) {
  struct Case {
    const char* name;
    const char* shown;
  };
  for (const Case& c : {Case{"日本.txt", "日本.txt"}, Case{"a\x1b[7mb", "a\xef\xbf\xbd[7mb"}}) {
    fs::create_directory(dir.path() / "named");
    dir.write(std::string("named/") + c.name, "x");
    const testing::HeadlessRun asked = run("F9 \"na\" Enter End Del");
    EXPECT_NE(row_with(asked, std::string("Really delete \"") + c.shown + "\""), -1) << c.shown;
    fs::remove_all(dir.path() / "named");
  }
}

TEST_F(FileBrowserTest, AnEmptiedFilterShowsEveryFileAgain) {
  const testing::HeadlessRun screen = run("F9 F10 \"*.exe\" Enter F10 PgUp Enter");
  EXPECT_NE(row_with(screen, "alpha.txt"), -1);
  EXPECT_NE(row_with(screen, "beta.exe"), -1);
}

// Keys that have nothing to act on beep rather than doing nothing silently.
TEST_F(FileBrowserTest, DelAndCtrlEnterOnAFolderBeep) {
  for (const char* keys : {"F9 \"su\" Del", "F9 \"su\" Ctrl-Enter"}) {
    const testing::HeadlessRun screen = run(keys);
    EXPECT_EQ(screen.beeps, 1) << keys;
    EXPECT_EQ(row_with(screen, "Really delete"), -1) << keys;
    EXPECT_TRUE(fs::is_directory(dir.path() / "sub"));
  }
}

// Puts a removal that fails as a directory without write permission does in place of the
// system's for one scope (permissions do not stop a test that runs as root).
class UnlinkRefused {
 public:
  UnlinkRefused() { unlink_call = [](int, const char*, int) { return errno = EACCES, -1; }; }
  ~UnlinkRefused() { unlink_call = unlinkat; }
  UnlinkRefused(const UnlinkRefused&) = delete;
  UnlinkRefused& operator=(const UnlinkRefused&) = delete;
};

TEST_F(FileBrowserTest, AFailedDeleteLeavesTheFileAsItWas) {
  const fs::path alpha = dir.path() / "alpha.txt";
  const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  fs::permissions(alpha, read_only);
  testing::HeadlessRun refused;
  {
    const UnlinkRefused refusing;
    refused = run("F9 \"a\" Del \"y\"");
  }
  EXPECT_NE(row_with(refused, "Couldn't delete file"), -1);
  EXPECT_TRUE(fs::exists(alpha));
  EXPECT_EQ(fs::status(alpha).permissions(), read_only) << "still read-only";
}

// Deeper than a path can name, the browser still acts on the chosen file and no other: Del
// removes it there, and Enter, which needs a path to open a file by, refuses with a message
// rather than taking the name as one of the root folder.
TEST_F(FileBrowserTest, InAFolderDeeperThanAPathCanNameKeysActOnTheChosenFile) {
  const testing::DeepFolder deep(dir.path());
  deep.make_file("vorn-deep-file.txt");
  deep.make_folder("inner");
  ASSERT_EQ(fchdir(deep.descriptor()), 0);
  const testing::HeadlessRun opened = testing::run_headless({}, "\"vorn\" Enter");
  EXPECT_NE(row_with(opened, "File name too long"), -1);
  testing::run_headless({}, "\"inn\" Enter Esc");
  EXPECT_TRUE(deep.is_working_directory()) << "the working directory is the program's again";
  testing::run_headless({}, "\"vorn\" Del \"y\"");
  EXPECT_FALSE(deep.holds("vorn-deep-file.txt"));
  EXPECT_TRUE(deep.holds("inner"));
}

TEST_F(FileBrowserTest, InsOpensOrCreatesANamedFile) {
  run("F9 Ins \"fresh.dat\" Enter");
  EXPECT_TRUE(fs::exists(dir.path() / "fresh.dat"));
  EXPECT_EQ(shown_name(), "fresh.dat");
  EXPECT_EQ(file_ring.count, 2);
}

// A name is typed whole up to the longest path the system takes, far past the 259 characters of
// old name buffers, and the history of names keeps it whole.
TEST_F(FileBrowserTest, InsOpensANameLongerThanOldNameBuffers) {
  std::string folders;
  for (char letter = 'a'; letter < 'k'; ++letter) folders += std::string(50, letter) + "/";
  fs::create_directories(dir.path() / folders);
  const std::string name = folders + "deep.dat";
  dir.write(name, "deep content");
  const testing::HeadlessRun opened = run("F9 Ins \"" + name + "\" Enter");
  EXPECT_EQ(shown_name(), "deep.dat");
  EXPECT_EQ(row_with(opened, "deep content"), 1);
  EXPECT_EQ(file_ring.count, 2);
  const testing::HeadlessRun again = run("F9 Ins \"" + name + "\" Enter F9 Ins PgDn Enter Enter");
  EXPECT_EQ(row_with(again, "deep content"), 1);
}

TEST_F(FileBrowserTest, StartedWithoutAFileTheBrowserPicksOne) {
  const testing::HeadlessRun none = testing::run_headless({}, "\"alp\" Enter");
  EXPECT_FALSE(none.ended);
  EXPECT_EQ(shown_name(), "alpha.txt");
  const testing::HeadlessRun left = testing::run_headless({}, "Esc");
  EXPECT_TRUE(left.ended);
  EXPECT_EQ(left.message, "");
}

TEST_F(FileBrowserTest, FileHistoryListsTheRingAndSwitches) {
  const testing::HeadlessRun screen = run("F9 \"a\" Enter Ctrl-Backspace");
  EXPECT_NE(row_with(screen, " Mode  Offset "), -1);
  const int alpha = row_with(screen, "alpha.txt");
  const int first = row_with(screen, "viewed.bin");
  ASSERT_GE(alpha, 0);
  EXPECT_LT(alpha, first) << "the newest file first";
  EXPECT_NE(screen.rows[static_cast<std::size_t>(first)].find("Text│00000000│"), std::string::npos)
      << screen.rows[static_cast<std::size_t>(first)];

  struct Case {
    std::string keys;
    std::string shown;
    int ring_count;
  };
  const Case cases[] = {
      {"F9 \"a\" Enter Ctrl-Backspace Down Enter", "viewed.bin", 2},
      {"F9 \"a\" Enter Ctrl-Backspace Down F8 Esc", "alpha.txt", 1},
      {"F9 \"a\" Enter Ctrl-Backspace Ctrl-F8 Esc", "alpha.txt", 1},
      {"F9 \"a\" Enter F9 \"b\" Enter Ctrl-Backspace End Space Home Down Space Esc Tab Tab Tab", "alpha.txt", 3},
      {"F9 \"a\" Enter F9 \"b\" Enter Ctrl-Backspace End Space Home Down Space Esc Tab Tab", "viewed.bin", 3},
  };
  for (const Case& c : cases) {
    run(c.keys);
    EXPECT_EQ(shown_name(), c.shown) << c.keys;
    EXPECT_EQ(file_ring.count, c.ring_count) << c.keys;
  }
}

// Ctrl-Enter renames an entry: a bare name stays in the entry's folder (not the working
// directory's), and an empty name is refused, the entry kept as it was.
TEST_F(FileBrowserTest, FileHistoryRenameKeepsTheFolderAndRefusesAnEmptyName) {
  dir.write("sub/other.txt", "other");
  const std::string ring = "F9 \"su\" Enter \"in\" Enter Ctrl-Backspace Down Enter ";  // viewed.bin, sub/inner.txt
  const testing::HeadlessRun renamed = run(ring + "Ctrl-Backspace Down F2 Ctrl-Enter PgUp \"other.txt\" Enter");
  EXPECT_EQ(row_with(renamed, "File not found"), -1);
  EXPECT_EQ(current_file().name(), (dir.path() / "sub/other.txt").string());

  const testing::HeadlessRun emptied = run(ring + "Ctrl-Backspace Down Ctrl-Enter PgUp Enter");
  EXPECT_EQ(row_with(emptied, "File not found"), -1);
  EXPECT_EQ(emptied.beeps, 1);
  EXPECT_EQ(file_ring.entries[1].name(), (dir.path() / "sub/inner.txt").string());
  EXPECT_EQ(current_file().name(), viewed);
}

}  // namespace
}  // namespace vorn
