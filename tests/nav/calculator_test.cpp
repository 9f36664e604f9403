/*
 * Drives the calculator and the goto prompt through headless key runs against small temporary
 * files, then checks the screen rows or the current file's cursor once the run returns. Each
 * calculator run writes a two-byte file holding "AB" and presses Enter and Alt-= before the test's
 * own keys. A test that needs a longer sequence repeats every key in one run rather than building
 * on an earlier run. screen_contains matches a text anywhere inside any single row.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/file_ring.h"
#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

// Matches within one row only, so a text split across two rows is not found.
bool screen_contains(const testing::HeadlessRun& run, std::string_view text) {
  for (const std::string& row : run.rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

class CalculatorTest : public ::testing::Test {
 protected:
  testing::HeadlessRun calculate(std::string_view keys) {
    return testing::run_headless({dir.write("f", "AB")}, "Enter Alt-= " + std::string(keys));
  }
  testing::TempDir dir;
};

TEST_F(CalculatorTest, TheLastResultFeedsTheNextExpression) {
  testing::HeadlessRun run = calculate("\"$+1\" Enter");
  EXPECT_TRUE(screen_contains(run, "Sig:1"));
  // The first Enter gives 1 from "$+1"; the second Enter evaluates the same text with $ now 1,
  // giving 2.
  run = calculate("\"$+1\" Enter Enter");
  EXPECT_TRUE(screen_contains(run, "Sig:2"));
  EXPECT_TRUE(screen_contains(run, "Uns:2                       .       |       .       .       ."));
  // Sixty-two zeros followed by "10" are the 64 bits of 2.
  EXPECT_TRUE(screen_contains(run, "Bin:" + std::string(62, '0') + "10"));
  EXPECT_TRUE(screen_contains(run, "Hex:00000000`00000002"));
}

TEST_F(CalculatorTest, AnErrorShowsTheCaretAndTheMessage) {
  // Enter on an empty expression is a syntax error, with the caret at the first column.
  const testing::HeadlessRun run = calculate("Enter");
  EXPECT_TRUE(screen_contains(run, "\u2551 ^"));
  EXPECT_TRUE(screen_contains(run, "Error: Syntax error"));
}

TEST_F(CalculatorTest, TheLowBytesShowAsCharacters) {
  const testing::HeadlessRun run = calculate("\"4142\" Enter");
  // Hex 4142 holds the bytes 'A' and 'B'; the six zero bytes above them show as blanks in the
  // eight-character field.
  EXPECT_TRUE(screen_contains(run, "Hex:00000000`00004142     \"      AB\""));
}

TEST_F(CalculatorTest, TagsReadTheFileAtTheCursor) {
  // "@w" reads two bytes at the cursor, low byte first: 'A' (0x41) at offset 0 and 'B' (0x42) at
  // offset 1 give 0x4241.
  const testing::HeadlessRun run = calculate("\"@w\" Enter");
  EXPECT_TRUE(screen_contains(run, "Hex:00000000`00004241"));
}

TEST_F(CalculatorTest, TheWindowMovesWithinItsLimits) {
  // 25 rows: 7 rows of room above the centre, 6 below.
  const testing::HeadlessRun high = calculate("Up Up Up Up Up Up Up Up Up Up");
  const testing::HeadlessRun higher = calculate("Up Up Up Up Up Up Up Up Up Up Up Up");
  // Ten presses are already past the seven rows of room, so two more change nothing.
  EXPECT_EQ(high.rows, higher.rows) << "the window stops at the upper limit";
  const testing::HeadlessRun low = calculate("Down Down Down Down Down Down Down Down");
  const testing::HeadlessRun lower = calculate("Down Down Down Down Down Down Down Down Down Down");
  EXPECT_EQ(low.rows, lower.rows);
  EXPECT_NE(high.rows, low.rows);
}

// F5 opens the prompt on a 0x1000-byte file with the cursor at 0: "+10" is hex relative, "10t" is
// decimal, "50%" of 0x1000 is 0x800, and Esc leaves the cursor where it was.
TEST(GotoCommand, TypedTargets) {
  testing::TempDir dir;
  const std::string file = dir.write("f", std::string(0x1000, 'x'));
  struct Case {
    std::string keys;
    std::uint64_t cursor;
  };
  const Case cases[] = {{"\"+10\" Enter", 0x10}, {"\"10t\" Enter", 10},   {"\"50%\" Enter", 0x800},
                        {"\"1000\" Enter", 0x1000}, {"\"fff\" Esc", 0},    {"\"+10\" Enter F5 \"-8\" Enter", 8}};
  for (const Case& c : cases) {
    testing::run_headless({file}, "Enter F5 " + c.keys);
    EXPECT_EQ(current_file().cursor_offset, c.cursor) << c.keys;
  }
  // One byte past the size is refused, and the cursor stays at 0.
  const testing::HeadlessRun run = testing::run_headless({file}, "Enter F5 \"1001\" Enter");
  EXPECT_EQ(current_file().cursor_offset, 0u);
  EXPECT_TRUE(screen_contains(run, "Jump out of file"));
}

}  // namespace
}  // namespace vorn
