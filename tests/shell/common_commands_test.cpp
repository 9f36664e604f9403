#include <gtest/gtest.h>

#include <string>

#include "records/file_ring.h"
#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::run_headless;

// The bookmark part of the status line's state field: the 8 characters after the search
// scope, the write state, the insert flag and a space.
std::string bookmarks_shown(const HeadlessRun& run) {
  const std::string& status = run.rows.at(0);
  const auto at = status.find("FRO ");
  if (at == std::string::npos) return {};
  return status.substr(at + 4, status.find(' ', at + 4) - (at + 4));
}

class CommonCommandsTest : public ::testing::Test {
 protected:
  std::string file() { return dir.write("file", std::string(4000, 'x')); }
  testing::TempDir dir;
};

TEST_F(CommonCommandsTest, ModeMenuAndModeCycle) {
  struct Case {
    std::string keys;
    std::uint32_t mode;
  };
  const Case cases[] = {
      {"Enter Enter F4 F4", 1},        // F4 F4 from Decode gives Text
      {"Enter Enter Enter", 1},        // Enter in Decode gives Text
      {"F4 F2", 2},
      {"F4 Down Down Enter", 3},
      {"Enter F4 Esc", 2},
  };
  for (const Case& c : cases) {
    run_headless({file()}, c.keys);
    EXPECT_EQ(current_file().mode, c.mode) << c.keys;
  }
}

TEST_F(CommonCommandsTest, BookmarksPerModeStoreGoDeleteAndClear) {
  HeadlessRun run = run_headless({file()}, "Enter PgDn + PgDn PgDn Alt-1");
  EXPECT_EQ(current_file().cursor_offset, 16u * 23);
  EXPECT_EQ(bookmarks_shown(run), "\u2666-------") << "bookmark 1 is the current one";

  run = run_headless({file()}, "Enter + + + + + + + + +");
  EXPECT_EQ(bookmarks_shown(run), "1234567\u2666");
  EXPECT_EQ(run.beeps, 1) << "the ninth does not fit";

  run = run_headless({file()}, "Enter + + Alt-- Enter Enter Enter + Alt-0 Enter Alt-1");
  EXPECT_EQ(bookmarks_shown(run), "--------") << "Alt-0 clears the Hex set from the Text view";
  EXPECT_EQ(run.beeps, 1) << "Alt-1 on an empty slot";
}

TEST_F(CommonCommandsTest, CtrlEndAndCtrlHome) {
  run_headless({file()}, "Enter Ctrl-End");
  EXPECT_EQ(current_file().cursor_offset, 3999u);
  EXPECT_EQ(current_file().top_offset, 4000u - 16 * 23);
  run_headless({file()}, "Enter Ctrl-End Ctrl-Home");
  EXPECT_EQ(current_file().cursor_offset, 0u);
  EXPECT_EQ(current_file().top_offset, 0u);
  run_headless({dir.write("empty", "")}, "Enter Ctrl-End");
  EXPECT_EQ(current_file().cursor_offset, 0u);
}

TEST_F(CommonCommandsTest, KeysWithoutACommandBeepAndZeroGoesToDecode) {
  HeadlessRun run = run_headless({file()}, "Enter q");
  EXPECT_EQ(run.beeps, 1);
  EXPECT_EQ(current_file().mode, 2u);
  run = run_headless({file()}, "Enter 0");
  EXPECT_EQ(current_file().mode, 3u) << "the empty jump stack beeps and Decode follows";
}

TEST_F(CommonCommandsTest, F1ShowsTheHelpOfTheView) {
  const HeadlessRun run = run_headless({file()}, "Enter F1");
  bool shown = false;
  for (const std::string& row : run.rows) shown = shown || row.find("[Hex]") != std::string::npos;
  EXPECT_TRUE(shown) << "the help file beside the program has a Hex section";
}

TEST_F(CommonCommandsTest, InsTogglesTheInsertFlag) {
  const HeadlessRun run = run_headless({file()}, "Enter Ins");
  EXPECT_NE(run.rows.at(0).find("FRI "), std::string::npos);
}

}  // namespace
}  // namespace vorn
