#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "records/file_ring.h"
#include "headless_run.h"
#include "temp_files.h"
#include "ui/format_text.h"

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

// The largest file the system makes, 2^63 - 1 bytes: Ctrl-End, 100 % and Ctrl-F7 reach its end
// in every view, and the status line shows the cursor there.
TEST_F(CommonCommandsTest, TheEndOfTheLargestFile) {
  constexpr std::uint64_t size = std::numeric_limits<std::int64_t>::max();
  const testing::LargeSparseFile file(size);
  if (file.path().empty()) GTEST_SKIP() << "no file system here holds a file of 2^63 - 1 bytes";
  // The only byte that is not zero. Ctrl-F7 starts near it: a tmpfs file within a page of this
  // size reports no data anywhere to SEEK_DATA, so the walk over zeros would skip it there.
  file.write_at(size - 5, "A");
  const std::uint64_t hundred_percent = size / 100 * 100;
  const struct {
    const char* keys;
    std::uint64_t cursor;
  } cases[] = {
      {"Enter Ctrl-End", size - 1},
      {"Enter F5 \"100%\" Enter", hundred_percent},
      {"Enter F5 \"7FFFFFFFFFFFF000\" Enter Ctrl-F7", size - 5},
      {"Enter F5 \"7FFFFFFFFFFFFFFA\" Enter Ctrl-F7", size - 4},  // from the A
      {"Enter F5 \"7FFFFFFFFFFFFFFC\" Enter Ctrl-F7", size},      // zeros to the end
      {"Enter Enter Ctrl-End", size - 1},
      {"Enter Enter F5 \"100%\" Enter", hundred_percent},
      {"Enter Enter F5 \"7FFFFFFFFFFFF000\" Enter Ctrl-F7", size - 5},
      {"F5 \"7FFFFFFFFFFFF000\" Enter Ctrl-F7", size - 5},
  };
  for (const auto& c : cases) {
    const HeadlessRun run = run_headless({file.path()}, c.keys);
    EXPECT_EQ(current_file().cursor_offset, c.cursor) << c.keys;
    const std::string shown = format_text("%08X`%08X\u2502", static_cast<unsigned>(c.cursor >> 32),
                                          static_cast<unsigned>(c.cursor));
    EXPECT_NE(run.rows.at(0).find(shown), std::string::npos) << c.keys << ": " << run.rows.at(0);
  }
  // The Text view pages back from the end: its last page ends with the file.
  run_headless({file.path()}, "Ctrl-End");
  EXPECT_EQ(current_file().page_end, size);
  EXPECT_GT(current_file().top_offset, size - 23 * 298);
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
