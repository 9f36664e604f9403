/*
 * Checks how the Text view shows a match that a search has just found. Each test opens a file,
 * sets the last match and the pending flag, and runs the view until its input ends. It then reads
 * the screen rows and the cell attributes. The page puts the match row in the middle and scrolls
 * so the match starts half a screen from the left.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "open_file_fixture.h"
#include "platform/headless_backend.h"
#include "views/text_page.h"
#include "views/text_view.h"

namespace vorn {
namespace {

// A search that has just found a match hands it to the Text view, which places its page on
// it and scrolls sideways to it.
class TextMatchTest : public OpenFileTest {
 protected:
  void show_match(const std::string& bytes, std::uint64_t offset, std::uint32_t length) {
    open(dir.write("file", bytes));
    program.last_match = LastMatch{offset, length};
    text_match_pending = true;
    // The headless input runs dry and ends the view by throwing, and the screen is then read as
    // the view left it.
    EXPECT_THROW(text_view(1), InputExhausted);
  }
  std::uint8_t attribute_at(int row, int column) const { return backend.cell(row, column).attribute; }
};

TEST_F(TextMatchTest, AMatchInALongUnwrappedLineStartsHalfAScreenFromTheLeft) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += static_cast<char>('a' + i % 26);
  show_match(line + "\r\n", 150, 3);
  const int half_screen = view_width / 2;
  EXPECT_EQ(screen_row(1).substr(static_cast<std::size_t>(view_left), 79), line.substr(150 - half_screen, 79));
  // A 3-byte match at offset 150 covers cells half_screen to half_screen+2, and the next cell goes
  // back to the text's attribute.
  EXPECT_EQ(attribute_at(1, view_left + half_screen), 0x71);
  EXPECT_EQ(attribute_at(1, view_left + half_screen + 2), 0x71);
  EXPECT_EQ(attribute_at(1, view_left + half_screen + 3), 0x1B);
  EXPECT_FALSE(text_match_pending) << "scrolled once";
}

TEST_F(TextMatchTest, TheMatchRowLandsInTheMiddleOfThePage) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line " + std::to_string(i) + "\r\n";
  const std::uint64_t line_50 = text.find("line 50");
  show_match(text, line_50 + 5, 2);
  const int middle_row = 1 + view_rows / 2;
  EXPECT_EQ(screen_row(middle_row).substr(static_cast<std::size_t>(view_left), 7), "line 50");
  EXPECT_EQ(attribute_at(middle_row, view_left + 5), 0x71);
  EXPECT_EQ(screen_row(1).substr(static_cast<std::size_t>(view_left), 7), "line 39");
  EXPECT_EQ(current_file().cursor_offset, current_file().top_offset) << "the cursor is the page's first byte";
}

// In UTF-8 the match shows on the cells of its characters, both halves of a wide one.
TEST_F(TextMatchTest, AUtf8MatchShowsOnItsCharacters) {
  const std::string text = "Привет, мир! 日本語\n";
  // "мир" is 6 bytes of three 2-byte characters: "Привет, " takes cells 0 to 7, so the match takes
  // cells 8 to 10.
  show_match(text, text.find("мир"), 6);
  EXPECT_EQ(backend.cell(1, view_left + 13).character, U'日');
  for (int cell = 7; cell <= 11; ++cell) {
    EXPECT_EQ(attribute_at(1, view_left + cell), cell >= 8 && cell <= 10 ? 0x71 : 0x1B) << cell;
  }
  // "Привет, мир! " takes 13 cells, so the two wide characters take cells 13 to 16.
  show_match(text, text.find("日本"), 6);
  for (int cell = 12; cell <= 18; ++cell) {
    EXPECT_EQ(attribute_at(1, view_left + cell), cell >= 13 && cell <= 16 ? 0x71 : 0x1B) << cell;
  }
}

}  // namespace
}  // namespace vorn
