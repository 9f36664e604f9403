#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen.h"
#include "ui/format_text.h"
#include "ui/windows.h"
#include "ui_fixture.h"
#include "image_bytes.h"

namespace vorn {
namespace {

// Fills the screen with a pattern of characters and attributes that no window draws.
void paint_pattern() {
  for (int row = 0; row < screen_rows; ++row)
    for (int col = 0; col < screen_cols; ++col)
      *cell_address(row, col) = ScreenCell{static_cast<std::uint8_t>('a' + (row + col) % 26),
                                           static_cast<std::uint8_t>(0x10 * (row % 8) + col % 16)};
}

std::vector<ScreenCell> image_copy() {
  const auto image = screen_image();
  return {image.begin(), image.end()};
}

std::string chars(int row, int col, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(testing::image_byte(row, col + i));
  return text;
}

using Windows = UiTest;

TEST_F(Windows, FrameTextsAndShadow) {
  paint_pattern();
  const auto before = image_copy();
  const std::string_view lines[] = {"left", "right", "mid"};
  // 3 rows of 20: a window of 7 x 28 at row center_row(7) = 9, column 26.
  open_window(3, 20, {"Title", 'L'}, {"Foot", 'R'}, lines, 'C', 0x4E, 0);
  EXPECT_EQ(chars(9, 26, 28), std::string(28, ' '));
  const auto line = [](int count) { return std::string(static_cast<std::size_t>(count), '\xCD'); };
  EXPECT_EQ(chars(10, 26, 28), "  \xC9" + line(1) + "Title" + line(16) + "\xBB  ");
  EXPECT_EQ(chars(11, 26, 28), "  \xBA         left         \xBA  ");
  EXPECT_EQ(chars(14, 26, 28), "  \xC8" + line(17) + "Foot" + line(1) + "\xBC  ");
  EXPECT_EQ(cell_address(10, 26)->attribute, 0x4E);

  // The shadow: two columns right of the window from its second row to the row below it,
  // and that row from the window's third column on; characters stay, attributes darken.
  const auto at = [&](int row, int col) { return before[static_cast<std::size_t>(row * 80 + col)]; };
  for (int row = 10; row <= 16; ++row)
    for (int col : {54, 55}) {
      EXPECT_EQ(cell_address(row, col)->attribute, at(row, col).attribute & 0x87) << row << "," << col;
      EXPECT_EQ(cell_address(row, col)->character, at(row, col).character);
    }
  for (int col = 28; col < 54; ++col) EXPECT_EQ(cell_address(16, col)->attribute, at(16, col).attribute & 0x87);
  EXPECT_EQ(*cell_address(9, 54), at(9, 54));
  EXPECT_EQ(*cell_address(16, 27), at(16, 27));
  EXPECT_EQ(*cell_address(17, 54), at(17, 54));

  EXPECT_EQ(console.row(10).substr(0, 26), chars(10, 0, 26));  // opening flushed the screen
}

TEST_F(Windows, ClosingRestoresEveryCellExactly) {
  paint_pattern();
  const auto before = image_copy();
  const std::string_view one[] = {"first"};
  open_window(1, 40, {}, {}, one, 'C', 0x4E, 0);
  const auto with_first = image_copy();
  const std::string_view two[] = {"second", "window"};
  open_window(2, 30, {"T"}, {}, two, 'L', 0x70, 2);  // overlaps the first and its shadow
  EXPECT_EQ(open_window_count(), 2);
  EXPECT_EQ(close_window(), 0);
  EXPECT_EQ(image_copy(), with_first);
  close_window();
  EXPECT_EQ(image_copy(), before);
  EXPECT_EQ(close_window(), 0);  // nothing open: nothing happens
  EXPECT_EQ(image_copy(), before);
}

TEST_F(Windows, ShadowAtTheScreenEdgeAndCloseAll) {
  paint_pattern();
  const auto before = image_copy();
  const std::string_view lines[] = {"x"};
  open_window(1, 40, {}, {}, lines, 'C', 0x4E, 15);  // pushed down: the shadow row falls off
  close_window();
  EXPECT_EQ(image_copy(), before);

  open_window(1, 40, {}, {}, lines, 'C', 0x4E, 0);
  const auto with_window = image_copy();
  close_all_windows();
  EXPECT_EQ(open_window_count(), 0);
  EXPECT_EQ(image_copy(), with_window);  // discarded, not restored
  EXPECT_EQ(console.backend.beeps(), 0);
  close_all_windows();
  EXPECT_EQ(console.backend.beeps(), 1);
}

TEST(FormatText, SixteenRotatingBuffers) {
  const char* first = format_text("%d", 1);
  for (int i = 2; i <= 16; ++i) format_text("%d", i);
  EXPECT_STREQ(first, "1");
  EXPECT_EQ(format_text("%s", "again"), first);
  const std::string long_text(400, 'x');
  EXPECT_EQ(std::string(format_text("%s", long_text.c_str())).size(), 349u);
}

}  // namespace
}  // namespace vorn
