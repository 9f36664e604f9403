/*
 * Tests of the screen layer: taking over and giving back the console, drawing into the screen
 * image of attributed cells, showing that image with flush_screen or flush_cells, the cursor save
 * stack, the file name in the status row and title, and the rate limit of error_beep. Drawing
 * writes only to the image, and the console changes only on a flush, so tests flush before reading
 * what is shown. The default HeadlessConsole is 80 by 25.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/error_beep.h"
#include "console/screen.h"
#include "headless_run.h"
#include "image_bytes.h"

namespace vorn {
namespace {

using testing::HeadlessConsole;

struct TakeOverCase {
  ConsoleSize size;
  bool console;
  std::string message;
  int cols;
  int rows;
};

TEST(TakeOverConsole, ChecksRedirectionAndSize) {
  // 80 by 21 is the smallest size accepted, since one row or one column fewer is refused with a
  // message, and a larger console is cut to 250 by 150.
  const TakeOverCase cases[] = {
      {{80, 25}, true, "", 80, 25},
      {{300, 200}, true, "", 250, 150},  // cut to the largest screen
      {{80, 21}, true, "", 80, 21},
      {{80, 20}, true, "Unsupported videomode 80x20 (5328)", 0, 0},
      {{79, 25}, true, "Unsupported videomode 79x25 (6808)", 0, 0},
      {{80, 25}, false, "Do not use redirection", 0, 0},
  };
  for (const auto& c : cases) {
    HeadlessBackend backend(c.size);
    backend.set_console(c.console);
    // An empty message means the console was taken, and only then is the backend started.
    EXPECT_EQ(take_over_console(backend), c.message) << c.size.columns << "x" << c.size.rows;
    if (c.message.empty()) {
      EXPECT_EQ(screen_cols, c.cols);
      EXPECT_EQ(screen_rows, c.rows);
      EXPECT_EQ(view_rows, c.rows - 2);
      EXPECT_EQ(view_left, 1);  // the position bar takes column 0
      EXPECT_EQ(view_width, c.cols - 1);
    }
    EXPECT_EQ(backend.started(), c.message.empty());
    // Giving back stops the backend in every case, including after a refused take-over.
    give_back_console();
    EXPECT_FALSE(backend.started());
  }
}

// A row of the screen image as characters, for comparisons.
std::string image_row(int row) {
  std::string text;
  // Only the character byte of each cell is kept; attributes are read through cell_address.
  for (int col = 0; col < screen_cols; ++col) text += static_cast<char>(testing::image_byte(row, col));
  return text;
}

TEST(Drawing, RunsContinueOnTheNextRowAndStopAtTheImageEnd) {
  HeadlessConsole console;
  // Four cells from (0, 78): columns 78 and 79 of row 0, then columns 0 and 1 of row 1.
  fill_cells(0, 78, 4, 'x', 0x1E);
  EXPECT_EQ(image_row(0).substr(78), "xx");
  EXPECT_EQ(image_row(1).substr(0, 3), "xx ");
  EXPECT_EQ(cell_address(1, 1)->attribute, 0x1E);
  fill_cells(24, 79, 10, 'z', 0x1E);  // only the last cell exists
  EXPECT_EQ(testing::image_byte(24, 79), 'z');
}

TEST(Drawing, TextOperations) {
  HeadlessConsole console;
  using namespace std::literals;
  // put_text stops at the NUL, so def is never written, and count bounds the text rather than
  // padding it.
  put_text(1, 0, "abc\0def"sv, 10);
  EXPECT_EQ(image_row(1).substr(0, 5), "abc  ");
  put_text(1, 0, "wxyz", 2);
  EXPECT_EQ(image_row(1).substr(0, 4), "wxc ");

  // put_text_attr writes all 5 cells: the NUL shows as a space, cells past the text are blank, and
  // all five take the attribute.
  put_text_attr(2, 0, "a\0b"sv, 5, 0x4E);
  EXPECT_EQ(image_row(2).substr(0, 6), "a b   ");
  EXPECT_EQ(cell_address(2, 4)->attribute, 0x4E);
  EXPECT_EQ(cell_address(2, 5)->attribute, 0x07);

  // Two characters of text, padded with '.' to a field of 5.
  put_text_padded(3, 0, "ab", 2, 5, '.', 0x70);
  EXPECT_EQ(image_row(3).substr(0, 6), "ab... ");

  // Text longer than the field of 4 is cut to fit it.
  put_text_field(4, 0, "long text", 4, '-', 0x70);
  EXPECT_EQ(image_row(4).substr(0, 5), "long ");

  const std::uint8_t attrs[] = {1, 2, 3};
  put_text_colored(5, 0, "xyz", 3, attrs);
  EXPECT_EQ(cell_address(5, 2)->attribute, 3);

  // 35 is (80 - 10) / 2 and 3 is (10 - 3) / 2.
  put_centered_text(6, "mid", 10);  // field of 10 at column 35, text at offset 3
  EXPECT_EQ(image_row(6).substr(35, 10), "   mid    ");
}

TEST(Drawing, ClearViewRowsLeavesThePositionBarColumn) {
  HeadlessConsole console;
  fill_cells(0, 0, 80 * 25, '#', 0x07);
  // Rows 1 and 2 are blanked from column 1 with the attribute, while column 0 and row 3 keep their
  // #.
  clear_view_rows(1, 2, 0x1B);
  EXPECT_EQ(image_row(1), "#" + std::string(79, ' '));
  EXPECT_EQ(image_row(2), "#" + std::string(79, ' '));
  EXPECT_EQ(image_row(3), std::string(80, '#'));
  EXPECT_EQ(cell_address(1, 1)->attribute, 0x1B);
}

TEST(Flush, FlushCellsShowsOnlyTheGivenCells) {
  HeadlessConsole console;
  // The first flush shows the blank image, so flush_cells changes a screen that is already shown.
  flush_screen();
  put_text(0, 0, "status", 6);
  put_text(5, 0, "view", 4);
  // Cells 2 to 4 of row 0 are shown (a, t and u), after the two blank cells before them.
  flush_cells(0, 2, 3);
  EXPECT_EQ(console.row(0), "  atu");
  // Row 5 was drawn into the image but not flushed.
  EXPECT_EQ(console.row(5), "");
  flush_screen();
  EXPECT_EQ(console.row(5), "view");
}

// Cells handed on by flush_cells: the run from (row, col) fills a rectangle min(count, 80)
// wide row by row; each cell lands at its own place and the rest stays as last shown.
TEST(Flush, FlushCellsShowsTheRectangleOfItsRun) {
  struct Case {
    int row, col, count;
    int shown_row;
    std::string shown;  // the row's text afterwards
    int untouched_row;  // a row still as last shown
  };
  const std::string dots(80, '.');
  // From (2, 5), 200 cells at 80 per row: rows 2 and 3 take 80 each and show the 75 up to the
  // right edge, and row 4 takes the last 40. From (24, 0), the 20 cells past the last row are
  // dropped.
  const Case cases[] = {
      {2, 70, 20, 2, std::string(70, '.') + std::string(10, '#'), 3},  // cut at the right edge
      {2, 5, 200, 3, std::string(5, '.') + std::string(75, '#'), 5},   // whole rows, from column 5
      {2, 5, 200, 4, std::string(5, '.') + std::string(40, '#') + std::string(35, '.'), 1},
      {24, 0, 100, 24, std::string(80, '#'), 23},  // cut at the last row
      {0, 0, 1, 0, "#" + std::string(79, '.'), 1},
  };
  for (const Case& c : cases) {
    HeadlessConsole console;
    fill_cells(0, 0, 80 * 25, '.', 0x07);
    flush_screen();
    fill_cells(0, 0, 80 * 25, '#', 0x07);
    flush_cells(c.row, c.col, c.count);
    // cp866_row reads the row as the backend shows it.
    EXPECT_EQ(console.backend.cp866_row(c.shown_row), c.shown) << c.row << "," << c.col << "," << c.count;
    EXPECT_EQ(console.backend.cp866_row(c.untouched_row), dots) << c.row << "," << c.col << "," << c.count;
  }
}

TEST(Flush, FlushCellsBeforeAnyFlushShowsABlankScreenAroundThem) {
  HeadlessConsole console;
  fill_cells(0, 0, 80 * 25, '#', 0x1E);
  flush_cells(1, 2, 3);
  // Before any flush the shown screen is blank, so only the three cells appear, with the default
  // attribute 0x07 around them.
  EXPECT_EQ(console.backend.text_rows()[0], "");
  EXPECT_EQ(console.backend.text_rows()[1], "  ###");
  EXPECT_EQ(console.backend.cell(1, 2).attribute, 0x1E);
  EXPECT_EQ(console.backend.cell(1, 5).attribute, 0x07);
}

TEST(Cursor, StackHoldsEightEntries) {
  HeadlessConsole console;  // the take-over saved one entry
  set_cursor_position(3, 4);
  set_cursor_size(true);
  save_cursor();
  // Saving hides the cursor, and restoring brings back its position, visibility and size.
  EXPECT_FALSE(console.backend.cursor().visible);
  restore_cursor();
  EXPECT_EQ(console.backend.cursor().row, 3);
  EXPECT_TRUE(console.backend.cursor().visible);
  EXPECT_TRUE(console.backend.cursor().large);

  // The take-over entry plus seven saves fill all eight places without a beep, so the next save
  // finds the stack full and beeps.
  for (int i = 0; i < 7; ++i) save_cursor();
  EXPECT_EQ(console.backend.beeps(), 0);
  save_cursor();
  EXPECT_EQ(console.backend.beeps(), 1);
  // Eight restores empty the stack, and the beep limit is reset so that the restore on the empty
  // stack can beep within two seconds.
  for (int i = 0; i < 8; ++i) restore_cursor();
  reset_error_beep();
  restore_cursor();
  EXPECT_EQ(console.backend.beeps(), 2);
}

TEST(FileName, LongNamesShowTheirLastComponentAndAreMarkedWhenCut) {
  HeadlessConsole console;  // 80 columns: the name field is columns 5..19
  // The title shows only the last component, while the field shows the whole path when it fits.
  show_file_name("/tmp/short");
  EXPECT_EQ(console.backend.title(), "Vorn: short");
  flush_screen();
  EXPECT_EQ(console.row(0), "     /tmp/short");
  show_file_name("/a/long/path/to/file.bin");
  flush_screen();
  EXPECT_EQ(console.row(0), "     file.bin");
  // The 25-character name exceeds the 15-cell field, so its first 14 characters show and the last
  // cell holds the ► mark; the field's attribute ends at column 19.
  show_file_name("/a/averyveryverylongname.bin");
  flush_screen();
  EXPECT_EQ(console.row(0), "     averyveryveryl\u25BA");
  EXPECT_EQ(cell_address(0, 20)->attribute, 0x07);
  EXPECT_EQ(cell_address(0, 19)->attribute, 0x70);
  // title_file_name keeps the whole last component, uncut.
  EXPECT_EQ(title_file_name(), "averyveryverylongname.bin");
}

std::int64_t fake_now = 0;

TEST(ErrorBeep, AtMostOnceInTwoSeconds) {
  HeadlessConsole console;
  reset_error_beep([] { return fake_now; });
  const struct {
    std::int64_t at;
    int beeps;
  } steps[] = {{0, 1}, {500, 1}, {1999, 1}, {2000, 2}, {3000, 2}, {4100, 3}};
  for (const auto& step : steps) {
    fake_now = step.at;
    error_beep();
    EXPECT_EQ(console.backend.beeps(), step.beeps) << "at " << step.at;
  }
  reset_error_beep();
}

}  // namespace
}  // namespace vorn
