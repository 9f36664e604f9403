/*
 * Exercises the per-file jump stack and the shared jump-label table on a 64 KiB file of 0x90
 * bytes, opened through the OpenFileTest fixture in mode 3. go() sets both the top offset and the
 * cursor, so a pushed position records a whole view. push_position and pop_position work on
 * current_file()'s jump_stack and jump_top; pop_position takes a mode and returns the mode to
 * continue in. add_jump_label, follow_label and show_target_marks share a label table that each
 * test resets with clear_jump_labels, and adding labels is blocked while jump_labels_frozen is
 * set.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/program_state.h"
#include "nav/jump_labels.h"
#include "nav/jump_stack.h"
#include "open_file_fixture.h"
#include "image_bytes.h"

namespace vorn {
namespace {

class JumpTest : public OpenFileTest {
 protected:
  void SetUp() override {
    OpenFileTest::SetUp();
    open(dir.write("code", std::string(0x10000, '\x90')));
    program.current_mode = 3;
  }
  void go(std::uint64_t offset) {
    current_file().top_offset = offset;
    current_file().cursor_offset = offset;
  }
  std::uint64_t cursor() const { return current_file().cursor_offset; }
};

TEST_F(JumpTest, GoingBackCyclesThroughThePlaces) {
  for (std::uint64_t place : {0xA0u, 0xB0u, 0xC0u}) {
    go(place);
    push_position();
  }
  go(0xD0);
  for (std::uint64_t expected : {0xC0u, 0xB0u, 0xA0u, 0xC0u, 0xB0u}) {
    // Popping keeps the entries and cycles: after A0 it wraps back to C0. It returns 3, the mode
    // that was current when the places were pushed.
    EXPECT_EQ(pop_position(2), 3);
    EXPECT_EQ(cursor(), expected);
  }
}

TEST_F(JumpTest, TheStackKeepsOneEntryPerPlaceAndTheLatest32) {
  go(0x10);
  push_position();
  // Pushing the same place again adds nothing, so one entry stays at index 0.
  push_position();
  EXPECT_EQ(current_file().jump_top, 0);
  for (std::uint64_t i = 0; i < 33; ++i) {
    go(0x100 + i);
    push_position();
  }
  // The two pushes at 0x10 left one entry, and 33 more make 34; only 32 are kept. The newest is at
  // the front, and the oldest two (0x10 and 0x100) are dropped.
  EXPECT_EQ(current_file().jump_top, 31);
  EXPECT_EQ(current_file().jump_stack.front().cursor_offset, 0x100u + 32);
  EXPECT_EQ(current_file().jump_stack.back().cursor_offset, 0x101u) << "the oldest two are gone";
}

TEST_F(JumpTest, AnEmptyStackBeepsAndKeepsTheMode) {
  const int beeps = backend.beeps();
  // With nothing to pop, the mode passed in comes back unchanged.
  EXPECT_EQ(pop_position(2), 2);
  EXPECT_EQ(backend.beeps(), beeps + 1);
  clear_positions();
  EXPECT_EQ(current_file().jump_top, -1);
}

// The marker keeps its characters in a fixed buffer, and only the first length of them are
// meaningful.
std::string marker_text(const JumpMarker& marker) { return std::string(marker.text.data(), marker.length); }

TEST_F(JumpTest, LabelsAreSharedPerTargetAndEndAtThe35th) {
  clear_jump_labels();
  // The mark character depends on whether the jump runs forward (from 0x1000 to 0x2000) or back
  // (from 0x3000); the label's own character is "1" in both lines.
  EXPECT_EQ(marker_text(add_jump_label(3, 0x2000, 0x1000)), " --\x19" "1");
  EXPECT_EQ(marker_text(add_jump_label(3, 0x2000, 0x3000)), " --\x18" "1") << "same target, same label";
  EXPECT_EQ(add_jump_label(2, 0x2000, 0x1000).index, 1) << "data and code labels differ";
  // The loop's targets run from 0x200 to 0x2200. At i = 32 it reaches 0x2000 again, which reuses
  // label 1, so it adds 32 new targets and 34 are labelled.
  for (std::uint64_t i = 2; i < 35; ++i) add_jump_label(3, 0x100 * i, 0);
  // Labels go 1 to 9 and then A to Z, 35 in all, so this new target takes Z.
  EXPECT_EQ(marker_text(add_jump_label(3, 0x3000 + 34 * 0x100, 0)), " --\x19Z");
  EXPECT_EQ(add_jump_label(3, 0x9999, 0).length, 0u) << "the 36th target gets no label";
  EXPECT_EQ(marker_text(add_jump_label(3, 0x10001, 0)), " --X") << "past the end of the file";
  EXPECT_EQ(add_jump_label(2, 0x10001, 0).length, 0u);
  jump_labels_frozen = true;
  EXPECT_EQ(add_jump_label(3, 0x2000, 0).length, 0u);
  jump_labels_frozen = false;
}

// Sixteen targets get labels 1 to 9 and A to G; the 15th (index 14) is F and is made a data
// target.
TEST_F(JumpTest, FollowingALabelAlsoFromTheRussianLayout) {
  clear_jump_labels();
  for (std::uint64_t i = 0; i < 16; ++i) add_jump_label(i == 14 ? 2 : 3, 0x1000 + 0x10 * i, 0);
  go(0x40);
  // A lower-case letter finds the label, and the return value is the target's mode, 2 for data.
  EXPECT_EQ(follow_label('f'), 2) << "label F is the 15th, a data target";
  EXPECT_EQ(cursor(), 0x1000u + 0x10 * 14);
  go(0x40);
  EXPECT_EQ(follow_label(0xA0), 2) << "the Cyrillic letter on the key of F";
  EXPECT_EQ(cursor(), 0x1000u + 0x10 * 14);
  // '0' returns to the place the cursor was before the label was followed, in mode 3.
  EXPECT_EQ(follow_label('0'), 3) << "0 goes back";
  EXPECT_EQ(cursor(), 0x40u);
  const int beeps = backend.beeps();
  // Y is past G, the last label given out, so the call beeps and keeps mode 3.
  EXPECT_EQ(follow_label('Y'), 3);
  EXPECT_EQ(backend.beeps(), beeps + 1) << "no such label";
}

TEST_F(JumpTest, TargetMarksStandInTheLastColumn) {
  clear_jump_labels();
  add_jump_label(3, 0x20, 0);
  add_jump_label(2, 0x20, 0);
  add_jump_label(3, 0x25, 0);
  const std::uint64_t lines[] = {0x20, 0x22, 0x25};
  // Each line runs from its start up to the next line's start, and the last line ends at 0x30. The
  // line at 0x20 holds two labels, 0x22 holds none, and 0x25 holds the third.
  show_target_marks(lines, 0x30);
  EXPECT_EQ(testing::image_byte(1, screen_cols - 1), '*') << "two labels on one line";
  EXPECT_EQ(testing::image_byte(2, screen_cols - 1), ' ');
  EXPECT_EQ(testing::image_byte(3, screen_cols - 1), '3');
  EXPECT_EQ(cell_address(3, screen_cols - 1)->attribute, 0x16) << "in the jump-label colour";
}

}  // namespace
}  // namespace vorn
