/*
 * Exercises block marking in the Hex view through scripted key runs. * starts, ends and clears a
 * block, Alt-Keypad-* extends one, Ctrl-Keypad-* marks the whole file, and [ and ] jump to its
 * ends. Each run writes a fresh file of x bytes and presses Enter before the given keys. It then
 * reads the current file's block fields, the indicator on the bottom row, or the colours of the
 * view rows. As the cases show, state 0 is no block, 1 a block being marked and 2 a marked one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "file/buffer_window.h"
#include "records/file_ring.h"
#include "views/block.h"
#include "viewer_session.h"
#include "headless_run.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::run_headless;

// The three block fields of the current file; the defaulted == and the << below let EXPECT_EQ
// compare and print them.
struct BlockEnds {
  std::uint8_t state;
  std::uint64_t start;
  std::uint64_t end;
  bool operator==(const BlockEnds&) const = default;
};

// The state is cast to int, since a uint8_t would stream as a character.
std::ostream& operator<<(std::ostream& out, const BlockEnds& block) {
  return out << int(block.state) << ": " << block.start << ".." << block.end;
}

BlockEnds current_block() {
  const FileState& state = current_file();
  return {state.block_state, state.block_start, state.block_end};
}

class BlockTest : public ::testing::Test {
 protected:
  // Runs `keys` in the Hex view of a file of `size` bytes.
  HeadlessRun hex(std::size_t size, std::string_view keys) {
    // Each call writes the same name in dir, so every run replaces the previous file's contents.
    const std::string file = dir.write("file", std::string(size, 'x'));
    return run_headless({file}, "Enter " + std::string(keys));
  }
  testing::TempDir dir;
};

TEST_F(BlockTest, TheMarkingCycle) {
  struct Case {
    const char* keys;
    BlockEnds block;
  };
  // F5 with a hex number moves the cursor: 64 is 100 and C8 is 200. A second * puts the ends in
  // order, so 100 then 40 gives 40..100. Alt-Keypad-* moves the nearer end to the cursor: at 120
  // the start moves, and at 170 the end. At 150 both ends are 50 away and the end moves. A goto to
  // 12C, which is 300, in this 300-byte file leaves the end at 299.
  const Case cases[] = {
      {"F5 \"64\" Enter *", {1, 100, 100}},
      {"F5 \"64\" Enter * Right Right", {1, 100, 102}},
      {"F5 \"64\" Enter * F5 \"28\" Enter *", {2, 40, 100}},  // the ends are put in order
      {"F5 \"64\" Enter * F5 \"C8\" Enter *", {2, 100, 200}},
      {"F5 \"64\" Enter * * *", {0, 100, 100}},
      {"F5 \"64\" Enter * F5 \"C8\" Enter * F5 \"78\" Enter Alt-Keypad-*", {2, 120, 200}},
      {"F5 \"64\" Enter * F5 \"C8\" Enter * F5 \"AA\" Enter Alt-Keypad-*", {2, 100, 170}},
      {"F5 \"64\" Enter * F5 \"C8\" Enter * F5 \"96\" Enter Alt-Keypad-*", {2, 100, 150}},  // a tie moves the end
      {"F5 \"64\" Enter * F5 \"10\" Enter * F5 \"0\" Enter Alt-Keypad-*", {2, 0, 100}},
      {"F5 \"64\" Enter * F5 \"C8\" Enter * F5 \"12C\" Enter Alt-Keypad-*", {2, 100, 299}},
      {"F5 \"64\" Enter * Alt-Keypad-*", {1, 100, 100}},  // only a marked block is extended
      {"F5 \"64\" Enter Ctrl-Keypad-*", {2, 0, 299}},
  };
  for (const Case& c : cases) {
    // Each case is a new run on a new file, so no block carries over from the previous case.
    hex(300, c.keys);
    EXPECT_EQ(current_block(), c.block) << c.keys;
  }
}

TEST_F(BlockTest, StarOnAnEmptyFileMarksOneByteAtZero) {
  // With no bytes at all, * still marks a one-byte block at offset 0.
  const HeadlessRun run = hex(0, "*");
  EXPECT_EQ(current_block(), (BlockEnds{1, 0, 0}));
  const std::string& row = run.rows.at(24);
  EXPECT_EQ(row.substr(row.size() - 10), "00000001/1") << "the indicator at the right end of the bottom row";
  // The attribute string holds two hex characters per cell, so the last ten cells start at 2 * (80
  // - 10).
  EXPECT_EQ(run.attributes.at(24).substr(2 * (80 - 10)), "70707070707070707070") << "in palette colour 21";
  EXPECT_EQ(run.rows.at(23).find("/1"), std::string::npos) << "nothing over the last row of the view";
}

TEST_F(BlockTest, TheIndicatorShowsWhileMarkingOnly) {
  const HeadlessRun unmarked = hex(300, "");
  // Three Rights after * make a block of 4 bytes, the start byte included.
  const HeadlessRun marking = hex(300, "* Right Right Right");
  EXPECT_EQ(marking.rows.at(24).substr(marking.rows.at(24).size() - 10), "00000004/4");
  EXPECT_EQ(marking.rows.at(24).substr(0, 20), unmarked.rows.at(24).substr(0, 20)) << "the labels left of it stay";
  // F5 opens the goto dialog; the indicator still shows the 2 bytes marked so far.
  const HeadlessRun goto_open = hex(300, "* Right F5");
  EXPECT_EQ(goto_open.rows.at(24).substr(goto_open.rows.at(24).size() - 10), "00000002/2") << "under a dialog's bar too";
  const HeadlessRun marked = hex(300, "* Right Right Right *");
  EXPECT_EQ(marked.rows.at(24), unmarked.rows.at(24)) << "hidden once marked, as the setting says; the bar whole again";
}

TEST_F(BlockTest, BlockBytesTakeTheBlockColour) {
  const HeadlessRun run = hex(300, "Right * Right Right Right *");
  const std::string& attrs = run.attributes.at(1);
  // Two hex characters per cell, and byte i sits at column 1 + 13 + 3 * i of row 1, three columns
  // per byte. The block is 1..4 with the cursor on byte 4, so bytes 0 and 5 keep the plain colour,
  // 1 to 3 take the block colour and 4 takes the cursor's.
  auto colour_of_byte = [&](int index) { return attrs.substr(2 * static_cast<std::size_t>(1 + 13 + 3 * index), 2); };
  EXPECT_EQ(colour_of_byte(0), "1B");
  EXPECT_EQ(colour_of_byte(1), "5E");
  EXPECT_EQ(colour_of_byte(3), "5E");
  EXPECT_EQ(colour_of_byte(4), "71") << "the cursor colour wins over the block's";
  EXPECT_EQ(colour_of_byte(5), "1B");
}

TEST_F(BlockTest, BracketsGoToTheEndsOnlyWithABlock) {
  // Three presses of * leave no block, as in the cycle above, so the goto to 0x100 stands.
  hex(1000, "* * * F5 \"100\" Enter [");
  EXPECT_EQ(current_file().cursor_offset, 0x100u) << "no block: [ does nothing";
  // With the block at 0x10..0x200 and the cursor at 0x300, [ goes to the start.
  hex(1000, "F5 \"10\" Enter * F5 \"200\" Enter * F5 \"300\" Enter [");
  EXPECT_EQ(current_file().cursor_offset, 0x10u);
  hex(1000, "F5 \"10\" Enter * F5 \"200\" Enter * ]");
  EXPECT_EQ(current_file().cursor_offset, 0x200u);
}

TEST_F(BlockTest, TheInformationScreenReportsTheBlock) {
  // The information screen is searched as one string, rows joined by newlines.
  const HeadlessRun run = hex(300, "F5 \"10\" Enter * F5 \"2F\" Enter * +Ctrl +Alt");
  std::string screen;
  for (const std::string& row : run.rows) screen += row + "\n";
  EXPECT_NE(screen.find("  Block: 00000010-0000002F"), std::string::npos) << screen;
  // 0x10..0x2F holds 0x20 bytes, which is 32, with both ends included.
  EXPECT_NE(screen.find(" BlkLen: 00000020/32/"), std::string::npos);
}

TEST_F(BlockTest, TheTextViewRefusesTheBlockKeys) {
  const std::string file = dir.write("file", "some text");
  // Without Enter the file stays in the Text view, where * beeps and marks nothing.
  const HeadlessRun run = run_headless({file}, "*");
  EXPECT_EQ(current_block().state, 0);
  EXPECT_EQ(run.beeps, 1);
}

TEST_F(BlockTest, ABlockPastAShrunkenFileIsRemoved) {
  const std::string file = dir.write("file", std::string(300, 'x'));
  testing::ViewerSession session({80, 25}, file);
  FileState& state = current_file();
  // The block is set on the state directly, then the file is cut to 0x110, inside the block;
  // refresh_size drops the whole block instead of clipping it.
  state.block_state = 2;
  state.block_start = 0x100;
  state.block_end = 0x120;
  std::filesystem::resize_file(file, 0x110);
  refresh_size();
  EXPECT_EQ(current_block().state, 0);
  EXPECT_FALSE(in_block(0x100));
}

}  // namespace
}  // namespace vorn
