/*
 * Checks how base_of_text reads a slot's text, then drives the Ctrl-F5 base window over a
 * 0x1000-byte file after the goto prompt has put the cursor at 0x20. A plain hex text is taken as
 * the base. A text starting with "*" is counted from the cursor, so the cursor then reads as that
 * number. The window tests check the base that ends up active, the stored slots and next_slot.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/file_ring.h"
#include "headless_run.h"
#include "nav/offset_base_window.h"
#include "temp_files.h"

namespace vorn {
namespace {

TEST(OffsetBase, SlotTexts) {
  EXPECT_EQ(base_of_text("1000", 0x30), 0x1000);
  // 0x10 - 0x30 = -0x20, so the cursor at 0x30 then reads as 0x10.
  EXPECT_EQ(base_of_text("*10", 0x30), -0x20) << "the cursor then reads as 10";
  EXPECT_EQ(base_of_text("*", 0x30), -0x30);
  EXPECT_FALSE(base_of_text("11111111111111111", 0));
}

class OffsetBaseWindowTest : public ::testing::Test {
 protected:
  testing::HeadlessRun run(std::string_view keys) {
    return testing::run_headless({dir.write("f", std::string(0x1000, 'x'))}, "Enter F5 \"+20\" Enter " + std::string(keys));
  }
  const OffsetBase& base() const { return current_file().offset_base; }
  testing::TempDir dir;
};

TEST_F(OffsetBaseWindowTest, CtrlF5MakesTheCursorReadAsZero) {
  // The second Ctrl-F5 stores the base that makes the cursor 0x20 read as zero, in slot 0, and
  // offers slot 1 next.
  const testing::HeadlessRun shown = run("Ctrl-F5 Ctrl-F5");
  EXPECT_EQ(base().active, -0x20);
  EXPECT_EQ(base().slots[0], -0x20);
  EXPECT_EQ(base().next_slot, 1);
  // Rows hold 16 bytes, and the top row starts 0x10 before the cursor.
  EXPECT_EQ(shown.rows.at(2).substr(3, 11), " -00000010:") << "the first row lies before the cursor";
  EXPECT_EQ(shown.rows.at(3).substr(3, 11), "  00000000:");
}

TEST_F(OffsetBaseWindowTest, TypingEditsTheSelectedSlot) {
  run("Ctrl-F5 Down \"1000\" Enter");
  EXPECT_EQ(base().slots[1], 0x1000);
  EXPECT_EQ(base().active, 0x1000);
  EXPECT_EQ(base().next_slot, 2);

  run("Ctrl-F5 \"*100\" Enter");
  // Counted from the cursor at 0x20, "*100" gives 0x100 - 0x20.
  EXPECT_EQ(base().active, 0x100 - 0x20);
}

TEST_F(OffsetBaseWindowTest, EnterWithoutEditingChoosesAndEscKeeps) {
  run("Ctrl-F5 Down Enter");
  // Slot 1 holds 0 until something is stored in it.
  EXPECT_EQ(base().active, 0);
  EXPECT_EQ(base().next_slot, 1) << "nothing stored: the chosen slot is offered again";
  run("Ctrl-F5 Ctrl-F5 Ctrl-F5 Esc");
  EXPECT_EQ(base().active, -0x20);
  EXPECT_EQ(base().next_slot, 1);
}

}  // namespace
}  // namespace vorn
