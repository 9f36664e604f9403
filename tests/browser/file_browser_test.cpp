#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "headless_run.h"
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

}  // namespace
}  // namespace vorn
