#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "headless_run.h"
#include "records/file_ring.h"
#include "state_home.h"
#include "temp_files.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::run_headless;

std::string some_bytes() {
  std::string bytes;
  for (int index = 0; index < 0x4000; ++index) bytes.push_back(static_cast<char>(index * 7));
  return bytes;
}

// In Hex: the cursor to 0x200 and the offset base counting from there, a bookmark; then the
// Decode view at 32 bits. The input runs out and the program ends, closing the file.
constexpr const char* leave_a_view = "Enter F5 \"+200\" Enter Ctrl-F5 Ctrl-F5 + Enter Ctrl-F1";

// Whether a run with no keys on `path` opens in the view `leave_a_view` left.
void expect_left_view(const std::string& path) {
  run_headless({path}, "");
  const FileState& state = current_file();
  EXPECT_EQ(state.mode, 3u);
  EXPECT_EQ(state.decode_bits, 32);
  EXPECT_EQ(state.cursor_offset, 0x200u);
  EXPECT_EQ(state.offset_base.active, -0x200);
  EXPECT_EQ(state.offset_base.slots[0], -0x200);
  EXPECT_EQ(state.bookmarks[1].slots[0].cursor_offset, 0x200u);
  EXPECT_EQ(state.bookmarks[1].current, 0);
}

// The view and bookmarks are found again after a restart, for a copy and for a moved file; a
// file whose content changed opens as any new file does.
TEST(KeptViews, FoundAgainForTheSameContentWhereverItIs) {
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string path = dir.write("first.bin", some_bytes());
  run_headless({path}, leave_a_view);
  {
    SCOPED_TRACE("after a restart");
    expect_left_view(path);
  }
  const std::string copy = (dir.path() / "copy.bin").string();
  fs::copy_file(path, copy);
  {
    SCOPED_TRACE("a copy");
    expect_left_view(copy);
  }
  const std::string moved = (dir.path() / "moved.bin").string();
  fs::rename(path, moved);
  {
    SCOPED_TRACE("a moved file");
    expect_left_view(moved);
  }
  std::string changed = some_bytes();
  changed[0x300] = 'c';
  run_headless({dir.write("changed.bin", changed)}, "");
  EXPECT_NE(current_file().mode, 3u);
  EXPECT_EQ(current_file().cursor_offset, 0u);
  EXPECT_EQ(current_file().offset_base.active, 0);
  EXPECT_TRUE(current_file().bookmarks[1].slots[0].empty());
}

// A bookmark is written when it is stored: a viewer killed right after it loses nothing, and a
// removed one stays removed.
TEST(KeptViews, EachBookmarkChangeIsWrittenAtOnce) {
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string path = dir.write("file.bin", some_bytes());
  ASSERT_TRUE(testing::run_headless_then_kill(path, "Enter PgDn +"));
  run_headless({path}, "Enter Alt-1");
  EXPECT_EQ(current_file().cursor_offset, 16u * 23);

  ASSERT_TRUE(testing::run_headless_then_kill(path, "F4 F2 Alt-1 Alt--"));
  run_headless({path}, "Enter");
  EXPECT_TRUE(current_file().bookmarks[1].slots[0].empty());
}

// The file history's state of a file switched back to in the same run is newer than what is
// kept, and wins.
TEST(KeptViews, TheRingsStateWinsWithinARun) {
  const testing::StateHome home;
  const testing::TempDir dir;
  const std::string first = dir.write("first.bin", some_bytes());
  const std::string second = dir.write("second.bin", std::string(0x1000, 'x'));
  run_headless({first}, "Enter F5 \"+100\" Enter");
  // Tab goes to the next file given; the first one's place is changed in this run and Shift-Tab goes back.
  run_headless({first, second}, "Enter F5 \"300\" Enter Tab Shift-Tab");
  EXPECT_EQ(current_file().name(), first);
  EXPECT_EQ(current_file().cursor_offset, 0x300u);
}

}  // namespace
}  // namespace vorn
