/*
 * Checks how typed goto texts and chosen values become file offsets, then drives the value menu
 * (Shift-F10) and the offsets table (Shift-F9) through headless key runs. resolve_goto_text is
 * given the text, the cursor, the file size and a base, and reports a failure kind together with
 * an offset. The offset is compared even for jump_out_of_file, so the resolver reports where the
 * jump would have landed. The menu and table tests build little files byte by byte and check the
 * rows shown and the cursor and mode left in current_file().
 */
#include <gtest/gtest.h>

#include <string>

#include "records/file_ring.h"
#include "headless_run.h"
#include "nav/goto_target.h"
#include "temp_files.h"

namespace vorn {
namespace {

TEST(GotoTarget, TextForms) {
  struct Case {
    std::string_view text;
    std::uint64_t size;
    std::int64_t base;
    GotoFailure failure;
    std::uint64_t offset;
  };
  // Every relative case starts from this cursor, so "+10" lands on 0x110 and "-10" on 0xF0.
  const std::uint64_t cursor = 0x100;
  // All 64 bits set, used to test sizes at which multiplying or adding could overflow.
  constexpr std::uint64_t largest = ~std::uint64_t{0};
  const Case cases[] = {
      {"+10", 0x1000, 0, GotoFailure::none, 0x110},
      {"-10", 0x1000, 0, GotoFailure::none, 0xF0},
      {"10t", 0x1000, 0, GotoFailure::none, 10},
      {"50%", 0x1000, 0, GotoFailure::none, 0x800},
      {"50%", 0x20000, 0, GotoFailure::none, 0x20000 / 100 * 50},
      {"1000", 0x2000, 0x1000, GotoFailure::none, 0},
      {".20", 0x1000, 0x500, GotoFailure::none, 0x20},  // an address without an image stands
      {"1000", 0x1000, 0, GotoFailure::none, 0x1000},   // the size itself is allowed
      {"1001", 0x1000, 0, GotoFailure::jump_out_of_file, 0x1001},
      {"-200", 0x1000, 0, GotoFailure::jump_out_of_file, cursor - 0x200},
      {"1`00000000", 0x2'0000'0000, 0, GotoFailure::none, 0x1'0000'0000},
      {"11111111111111111", 0x1000, 0, GotoFailure::not_a_number, 0},
      // The largest sizes: the end is reached, and nothing past either end wraps into the file.
      {"100%", largest, 0, GotoFailure::none, largest / 100 * 100},
      {"100%", largest >> 1, 0, GotoFailure::none, (largest >> 1) / 100 * 100},
      {"300%", largest >> 1, 0, GotoFailure::jump_out_of_file, largest},
      {"+FFFFFFFFFFFFFFFF", largest, 0, GotoFailure::jump_out_of_file, cursor - 1},
      {"-200", largest, 0, GotoFailure::jump_out_of_file, cursor - 0x200},
      {"-10", largest, 0, GotoFailure::none, 0xF0},
  };
  // The offset is left unchecked only for not_a_number; seventeen hex digits do not fit in 64
  // bits.
  for (const Case& c : cases) {
    const GotoTarget target = resolve_goto_text(c.text, cursor, c.size, c.base);
    EXPECT_EQ(target.failure, c.failure) << c.text;
    if (c.failure != GotoFailure::not_a_number) {
      EXPECT_EQ(target.offset, c.offset) << c.text;
    }
  }
}

// The value has the base subtracted and is then checked against the size: 0x1010 - 0x1000 = 0x10
// fits in 0x100 bytes, while 0x200 with base 0 does not.
TEST(GotoTarget, ValuesAreDisplayedOffsets) {
  EXPECT_EQ(resolve_goto_value(0x1010, 0x100, 0x1000).offset, 0x10u);
  EXPECT_EQ(resolve_goto_value(0x200, 0x100, 0).failure, GotoFailure::jump_out_of_file);
}

bool screen_contains(const testing::HeadlessRun& run, std::string_view text) {
  for (const std::string& row : run.rows) {
    if (row.find(text) != std::string::npos) return true;
  }
  return false;
}

// Counts rows, not occurrences, so a text repeated within one row counts once.
int rows_containing(const testing::HeadlessRun& run, std::string_view text) {
  int count = 0;
  for (const std::string& row : run.rows) count += row.find(text) != std::string::npos;
  return count;
}

TEST(GotoValueMenu, OffersWhatTheFileHoldsAndOpensTheChosenView) {
  testing::TempDir dir;
  // Four bytes 20 00 00 00 hold the value 0x20, followed by 96 'x' bytes (0x78) for a 100-byte
  // file.
  const std::string file = dir.write("f", std::string("\x20\x00\x00\x00", 4) + std::string(96, 'x'));
  // Near the end fewer than four bytes remain, so only two-byte readings of 'x' bytes ("7878") are
  // offered.
  testing::HeadlessRun run = testing::run_headless({file}, "Enter Ctrl-End Left Left Shift-F10");
  EXPECT_EQ(rows_containing(run, "7878 \u2502 Hex"), 1) << "only the 16-bit lines fit";
  EXPECT_EQ(rows_containing(run, "7878 \u2502 Code"), 1);
  EXPECT_FALSE(screen_contains(run, "78787878"));

  // At offset 0 the menu reads 0x20 from the first bytes, and choosing its Code line moves the
  // cursor there.
  testing::run_headless({file}, "Enter Shift-F10 Down Down Down Enter");
  EXPECT_EQ(current_file().mode, 3u) << "a Code line opens the Decode view";
  EXPECT_EQ(current_file().cursor_offset, 0x20u);

  // With only one byte left no value can be read, so the menu beeps instead of opening.
  run = testing::run_headless({file}, "Enter Ctrl-End Shift-F10");
  EXPECT_EQ(run.beeps, 1) << "no value at the last byte";
}

TEST(OffsetsTable, ListsValuesAndGoesToThem) {
  testing::TempDir dir;
  std::string bytes;
  // Sixteen little-endian 16-bit elements 0x0010, 0x0020, ... fill 32 bytes.
  for (int i = 1; i <= 16; ++i) bytes += {static_cast<char>(i * 0x10), '\0'};
  const std::string file = dir.write("f", bytes);
  testing::HeadlessRun run = testing::run_headless({file}, "Enter Shift-F9");
  EXPECT_TRUE(screen_contains(run, " 00000000: 0010"));
  EXPECT_TRUE(screen_contains(run, " 00000002: 0020"));

  // Enter goes to the value of the highlighted element (the second one, 0x20) and switches to mode
  // 2.
  testing::run_headless({file}, "Enter Shift-F9 Down Enter");
  EXPECT_EQ(current_file().cursor_offset, 0x20u);
  EXPECT_EQ(current_file().mode, 2u);

  testing::run_headless({file}, "Enter Shift-F9 Down Down Backspace");
  EXPECT_EQ(current_file().cursor_offset, 4u) << "Backspace goes to the element itself";

  run = testing::run_headless({file}, "Enter Shift-F9 Tab");
  // Two elements read as one 32-bit value, low element first: 0010 and 0020 give 00200010.
  EXPECT_TRUE(screen_contains(run, " 00000000: 00200010")) << "Tab doubles the element size";

  run = testing::run_headless({file}, "Enter Shift-F9 Right");
  // Starting at offset 1, the bytes 00 20 read little-endian as 0x2000.
  EXPECT_TRUE(screen_contains(run, " 00000001: 2000")) << "the rows move one byte";
}

}  // namespace
}  // namespace vorn
