/*
 * Drives the text-window collector through its start, add and show calls and checks the result by
 * reading characters back from the screen image and the newest window's placement. Each test
 * starts a collection with a row limit and a text width, or with two column widths. It then adds
 * lines or flag names and shows the window. window_line and padded turn one window row into the
 * exact string a test compares against.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "ui/text_window.h"
#include "ui/windows.h"
#include "ui_fixture.h"
#include "image_bytes.h"

namespace vorn {
namespace {

using TextWindow = UiTest;

// The text of window row `line` (0 = the first text line), between the frame's margins.
std::string window_line(int line) {
  // Text rows start two below the window's top, and columns start four in from each side, past the
  // frame and its margin.
  const WindowPlace place = newest_window();
  std::string text;
  for (int col = place.left + 4; col < place.left + place.width - 4; ++col)
    text += static_cast<char>(testing::image_byte(place.top + 2 + line, col));
  return text;
}

// `text` padded with spaces to the window's text width.
std::string padded(std::string text) {
  // Eight is the four columns trimmed from each side by window_line, so both strings have the same
  // length; text longer than the text width is cut.
  text.resize(static_cast<std::size_t>(newest_window().width - 8), ' ');
  return text;
}

TEST_F(TextWindow, OverflowLineCountsTheLinesThatDidNotFit) {
  text_window_start(3, 30);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(text_window_add("line %d", i), std::min(i, 3));
  ASSERT_TRUE(text_window_show("Info", "", 0));
  const WindowPlace place = newest_window();
  // Height 7 is the 3 text rows plus 4 for frame and margin; width 38 is the 30 text columns plus
  // 8.
  EXPECT_EQ(place.height, 7);
  EXPECT_EQ(place.width, 38);
  EXPECT_EQ(window_line(0), padded("line 1"));
  // The third row gives way to the overflow line, whose number is the two adds that came past the
  // limit of 3.
  EXPECT_EQ(window_line(2), padded("...and more (2)..."));
  EXPECT_EQ(cell_address(place.top + 2, place.left + 4)->attribute, 0x70);
}

TEST_F(TextWindow, NothingCollectedOpensNoWindow) {
  text_window_start(3, 30);
  // An empty collection makes show return false and opens nothing, so there is no window to close.
  EXPECT_FALSE(text_window_show("Info", "", 0));
  EXPECT_EQ(open_window_count(), 0);
}

TEST_F(TextWindow, ColumnsAreMergedSideBySide) {
  text_window_start_columns(5, 8);
  text_window_add_to(TextColumn::left, "a long left line");
  text_window_add_to(TextColumn::left, "L2");
  text_window_add_to(TextColumn::right, "R1");
  ASSERT_TRUE(text_window_show("", "", 0));
  // Two columns of 8, a separator 3 wide, and the 8 columns of frame and margin: 27.
  EXPECT_EQ(newest_window().width, 2 * 8 + 3 + 8);
  // A left line longer than its column is cut to 8 characters, then a space, the separator byte
  // and a space lead into the right column.
  EXPECT_EQ(window_line(0), padded("a long l \xB3 R1"));
  // The right column has no second line, yet the separator is still drawn on that row.
  EXPECT_EQ(window_line(1), padded("L2       \xB3"));
}

TEST_F(TextWindow, FlagNamesListTheSetBitsThatHaveNames) {
  using namespace std::literals;
  text_window_start_columns(8, 12);
  // Bits 0x80 .. 0x01; 0x20 has no name, the list ends before 0x02.
  text_window_add_flags(TextColumn::left, 1, 0xFF, 0x80, "Top\0Six\0\0Four\0Three\0Two\0\x01\0One"sv);
  // The second argument sets the digit count, two per unit: 1 gives 80, 2 gives 8000, 4 gives
  // 00000004. Bit 0x0001 is set but has no name here, so it adds no row.
  text_window_add_flags(TextColumn::right, 2, 0x8001, 0x8000, "High\0"sv);
  text_window_add_flags(TextColumn::right, 4, 0x4, 0x4, "Bit"sv);
  ASSERT_TRUE(text_window_show("", "", 0));
  EXPECT_EQ(window_line(0), padded("80:Top       \xB3 8000:High"));
  EXPECT_EQ(window_line(1), padded("40:Six       \xB3 00000004:Bit"));
  EXPECT_EQ(window_line(2), padded("10:Four      \xB3"));
  EXPECT_EQ(window_line(4), padded("04:Two       \xB3"));
  // Five text rows for the names of 0x80, 0x40, 0x10, 0x08 and 0x04, plus the four rows of frame
  // and margin.
  EXPECT_EQ(newest_window().height, 5 + 4);
}

TEST_F(TextWindow, ShowAndWaitRefusesFunctionKeys) {
  text_window_start(2, 20);
  text_window_add("shown");
  // F1 is refused with a beep and the wait goes on until x; afterwards no window is left open.
  console.keys("F1 x");
  text_window_show_and_wait("Title");
  EXPECT_EQ(open_window_count(), 0);
  EXPECT_EQ(console.backend.beeps(), 1);
}

}  // namespace
}  // namespace vorn
