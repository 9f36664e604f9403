// A change of the screen size redraws the open file at the new size and loses nothing of it:
// names, comments, the block, the bookmarks, the jump stack and the search go on as before,
// whatever view or dialog the change comes in, and however often.
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "headless_run.h"
#include "records/file_ring.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::run_headless;
using testing::screen_shows;

// 0x100 bytes with "AB" at 0x30 and at 0x60, the rest nops.
std::string sample_bytes() {
  std::string bytes(0x100, '\x90');
  bytes.replace(0x30, 2, "AB");
  bytes.replace(0x60, 2, "AB");
  return bytes;
}

// In the Hex view: a name and a comment at 0, a search for "AB" (0x30), a go-to 0x20 (the jump
// stack holds 0x30), the block 0x20..0x23 and a bookmark there.
constexpr const char* work_on_the_file =
    "Enter Shift-F12 \"Start\" Enter ; \"first\" Enter F7 \"4142\" Enter F5 \"20\" Enter * Right Right Right * + ";

TEST(ScreenResize, TheOpenFileKeepsAllItsDataThroughResizes) {
  const testing::TempDir dir;
  const std::string file = dir.write("sample.bin", sample_bytes());
  const struct {
    const char* where;
    const char* resizes;  // each run ends in the Hex view at 80x25
  } cases[] = {
      {"in the Hex view, again and again", "Resize:100x30 Resize:120x40 Resize:80x25 "},
      {"in the Decode and the Text view", "Enter Resize:100x30 Enter Resize:90x28 Enter Resize:80x25 "},
      {"inside dialogs", "F12 Resize:100x30 F5 Resize:120x40 Shift-F12 Resize:90x28 F7 Resize:80x25 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    const std::string keys = std::string(work_on_the_file) + c.resizes;

    HeadlessRun run = run_headless({file}, keys + "Ctrl-Home");
    EXPECT_EQ(screen_cols, 80);
    EXPECT_EQ(current_file().mode, 2u);
    EXPECT_TRUE(screen_shows(run, "Start")) << "the name";
    EXPECT_TRUE(screen_shows(run, "; first")) << "the comment";
    EXPECT_EQ(current_file().block_state, 2);
    EXPECT_EQ(current_file().block_start, 0x20u);
    EXPECT_EQ(current_file().block_end, 0x23u);

    run_headless({file}, keys + "Backspace");
    EXPECT_EQ(current_file().cursor_offset, 0x30u) << "the jump stack";

    run_headless({file}, keys + "Ctrl-Home Alt-1");
    EXPECT_EQ(current_file().cursor_offset, 0x23u) << "the bookmark";

    run_headless({file}, keys + "Shift-F7");
    EXPECT_EQ(current_file().cursor_offset, 0x60u) << "the search goes on";
  }
}

}  // namespace
}  // namespace vorn
