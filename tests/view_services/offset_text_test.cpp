/*
 * Checks how offset_text turns a file offset into the text shown in offset columns. The current
 * file's active base is added to the offset and a prefix or sign goes first. Flags pick the digit
 * count, a leading dot or zero, signedness, and whether to end the text with a zero. Each case
 * resets the file ring and sets the global file size and screen width before the call. The tests
 * put file_context back to its default at the end, since later tests read it.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "records/file_ring.h"
#include "view_services/offset_text.h"
#include "file/file_context.h"

namespace vorn {
namespace {

// 5 GiB, past 32 bits, so the width flags have a 64-bit case to choose between.
constexpr std::uint64_t big = 5ull << 30;

struct OffsetTextCase {
  std::uint64_t file_size;
  int columns;
  std::int64_t base;
  std::uint64_t offset;
  char prefix;
  unsigned flags;
  std::string expected;
};

TEST(OffsetText, BaseWidthAndFlags) {
  using namespace offset_flags;
  // The base is added: base -0x1000 with offset 0x800 gives -0x800, shown as -00000800, and with
  // 0x2000 gives +00001000. With signed_value, offset -0xE plus base 0x1000 is 0xFF2. By screen,
  // 80 columns keep 8 digits and 89 give all 16.
  const OffsetTextCase cases[] = {
      {0x10000, 80, 0, 0x1234, '+', 0, " 00001234"},
      {0x10000, 80, -0x1000, 0x800, '+', 0, "-00000800"},  // below the base: negative
      {0x10000, 80, -0x1000, 0x2000, '+', 0, "+00001000"},
      {0x10000, 80, 0x10, 0x2000, ' ', 0, " 00002010"},
      {0x10000, 80, 0, 0x42, ' ', address, ".00000042"},
      {0x10000, 80, 0, 0x42, ' ', leading_zero, " 000000042"},
      {0x10000, 80, 0, 0 - 0xEull, ' ', signed_value, "-0000000E"},  // a jump target before the file
      {0x10000, 80, 0, 0 - 0xEull, ' ', 0, " FFFFFFF2"},
      {0x10000, 80, 0x1000, 0 - 0xEull, ' ', signed_value, " 00000FF2"},
      {big, 80, 0, 0x1'0000'0010, ' ', width_64, " 00000001`00000010"},
      {big, 80, 0, 0x1'0000'0010, ' ', width_by_screen, " 00000010"},
      {big, 89, 0, 0x1'0000'0010, ' ', width_by_screen, " 00000001`00000010"},
      {big, 89, 0, 0x10, ' ', width_by_value, " 00000010"},
      {big, 89, 0, 0x1'0000'0010, ' ', width_by_value, " 00000001`00000010"},
      {big, 89, 0, 0x1'0000'0010, ' ', width_8, " 00000010"},
  };
  for (const OffsetTextCase& c : cases) {
    // A fresh ring per case, so one case's base never carries into the next.
    reset_file_ring();
    file_context.file_size = c.file_size;
    screen_cols = c.columns;
    current_file().offset_base.active = c.base;
    // Streaming the expected text names the failing case, since the table has no other label.
    EXPECT_EQ(std::string(offset_text(c.offset, c.prefix, c.flags)), c.expected) << c.expected;
  }
  file_context = FileContext{};
}

TEST(OffsetText, IntoACallersLineOnlyTheDigitsAreWritten) {
  reset_file_ring();
  file_context.file_size = 100;
  char line[] = "..........|";
  // Given a line, the text goes into it; without terminate no zero follows the nine characters, so
  // the line's tail survives.
  offset_text(0xAB, ' ', 0, line);
  EXPECT_STREQ(line, " 000000AB.|") << "nothing is written after the digits";
  offset_text(0xAB, ' ', offset_flags::terminate, line);
  EXPECT_STREQ(line, " 000000AB");
  file_context = FileContext{};
}

TEST(OffsetText, Hex64AndColumnWidth) {
  // Sixteen hex digits, with a backquote after the high eight.
  EXPECT_STREQ(hex64_text(0x0000000123456789), "00000001`23456789");
  file_context.file_size = big;
  screen_cols = 88;
  // With a file past 32 bits the width follows the screen: 88 columns keep 8 digits, and 89 give
  // 17, the 16 digits plus the backquote.
  EXPECT_EQ(offset_column_width(), 8);
  screen_cols = 89;
  EXPECT_EQ(offset_column_width(), 17);
  file_context = FileContext{};
  // After the reset the width is 8 again, even at 89 columns.
  EXPECT_EQ(offset_column_width(), 8);
}

}  // namespace
}  // namespace vorn
