/*
 * Checks the status line and its helpers: size_text, column_ruler and the position arithmetic are
 * pinned by tables, then the StatusLine fixture draws the position marks, the status fields, the
 * progress bar and window title, and the information screen shown while Ctrl and Alt are held. The
 * fixture resets the file ring, status line and progress on both ends of each test, and its
 * open_file hook reports the static file_size, so a test can change the size the hook gives.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.h"
#include "console/screen.h"
#include "records/file_ring.h"
#include "ui/column_ruler.h"
#include "ui/keybar.h"
#include "ui/progress.h"
#include "ui/size_text.h"
#include "ui/status_line.h"
#include "ui/ui_hooks.h"
#include "ui_fixture.h"
#include "image_bytes.h"

namespace vorn {
namespace {

// Reads count cells of the screen image from (row, col) into a string, one byte per cell.
std::string image_text(int row, int col, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(testing::image_byte(row, col + i));
  return text;
}

// Sizes are shown in the largest fitting unit with three decimals after a comma, cut rather than
// rounded: 1536 / 1024 = 1.5 gives "1,500 K", and 1023 / 1024 gives "0,999 K".
TEST(SizeText, Units) {
  const struct {
    std::uint64_t count;
    const char* text;
  } cases[] = {
      {0, "0 K"},           {1023, "0,999 K"},          {1536, "1,500 K"},
      {1048576, "1,000 M"}, {5ull << 30, "5,000 G"},    {~0ull, "15,999 E"},
  };
  for (const auto& c : cases) EXPECT_STREQ(size_text(c.count), c.text) << c.count;
}

TEST(ColumnRuler, Examples) {
  // The ruler numbers columns from one, with a number every ten columns and "+" halfway between;
  // the ends show the first and last column numbers around the marks.
  EXPECT_EQ(column_ruler(79, 0), "1<..+...10....+...20....+...30....+...40....+...50....+...60....+...70....+.>79");
  const std::string scrolled = column_ruler(79, 95);
  // Scrolled by 95 columns, the ruler starts at column 96.
  EXPECT_EQ(scrolled.substr(0, 15), "96<......+..110");
  EXPECT_EQ(scrolled.size(), 79u);
  EXPECT_EQ(scrolled.substr(scrolled.size() - 4), ">174");
  EXPECT_EQ(column_ruler(80, 0).substr(69), "0....+..>80");
}

TEST(PositionArithmetic, Percentage) {
  const struct {
    std::uint64_t offset, size;
    int percentage;
  } cases[] = {
      {0, 0, 0},           {0, 100, 15},           {50, 100, 65},
      {90, 100, 100},      {0, 10, 100},           {1'000'000, 2'000'000, 50},
      {1ull << 39, 1ull << 40, 50},  {~0ull - 1, ~0ull, 100},
  };
  // The last two rows use sizes near the top of the 64-bit range.
  for (const auto& c : cases) EXPECT_EQ(position_percentage(c.offset, c.size), c.percentage) << c.offset;
  // 'L' draws in the first column and 'R' in the last; 'P' has no bar column, so the result is -1.
  EXPECT_EQ(position_bar_column('L', 80), 0);
  EXPECT_EQ(position_bar_column('R', 80), 79);
  EXPECT_EQ(position_bar_column('P', 80), -1);
}

class StatusLine : public UiTest {
 protected:
  // Each test starts from reset state with the UI hooks installed; the hook reports an open file
  // of file_size bytes, marked big from four_gib on.
  StatusLine() {
    reset_file_ring();
    reset_status_line();
    reset_progress();
    install_ui_hooks();
    status_hooks.open_file = [] { return OpenFileFacts{true, file_size, 'W', file_size >= four_gib}; };
  }
  ~StatusLine() override {
    reset_file_ring();
    reset_status_line();
    reset_progress();
  }
  // The size is static so the lambda, which captures nothing, can read it.
  static inline std::uint64_t file_size = 1000;
};

TEST_F(StatusLine, PositionInTheThreeSettings) {
  draw_position('L', 0, 0);  // an empty file
  for (int row = 0; row < 25; ++row) EXPECT_EQ(testing::image_byte(row, 0), 0xB0) << row;
  EXPECT_EQ(cell_address(3, 0)->attribute, 0x02);

  // 50 % of 25 rows is 12.5, cut to 12 marked rows.
  draw_position('R', 485, 1000);  // 50 %: half of the 25 rows, rounded down
  for (int row = 0; row < 25; ++row) EXPECT_EQ(testing::image_byte(row, 79), row < 12 ? 0xB2 : 0xB0) << row;

  // 'P' writes the percentage right-aligned in four cells.
  draw_position('P', 485, 1000);
  EXPECT_EQ(image_text(0, 0, 4), " 50%");
  draw_position('P', 0, 0);
  EXPECT_EQ(image_text(0, 0, 4), "  0%");
}

TEST_F(StatusLine, FieldsOfTheStatusLine) {
  FileState& file = current_file();
  file.mode = 2;
  file.cursor_offset = 0x1234;
  file.bookmarks[1].slots[0].top_offset = 0;
  file.bookmarks[1].slots[2].top_offset = 0;
  file.bookmarks[1].current = 2;
  file_ring.insert_mode = 1;
  status_values.search_backward = true;
  status_values.search_scope = 2;
  show_file_name("/tmp/some.bin");
  redraw_status_line();
  // Columns: name from 5, state field at 21, offset field at 45, separator at 61, progress at 62.
  EXPECT_EQ(image_text(0, 5, 13), "/tmp/some.bin");
  EXPECT_EQ(image_text(0, 21, 15), " \x18" "BWI 1-\x04----- ");
  EXPECT_EQ(image_text(0, 45, 16), "   " " " "   " " 00001234");
  EXPECT_EQ(image_text(0, 61, 19), "\xB3 Vorn file viewer ");
  EXPECT_EQ(cell_address(0, 70)->attribute, 0x70);

  status_hooks.offset_text = [](std::uint64_t) -> const char* { return ".00401234"; };
  const struct {
    std::uint32_t mode;
    std::int32_t wrap;
    bool automatic;
    bool pe;
    const char* field;
  } cases[] = {
      {3, 0, true, true, "a32 PE .00401234"},
      {3, 0, false, false, " 16    .00401234"},
      {1, 0, false, false, "  7    .00401234"},
      {1, 1, false, false, "       .00401234"},
  };
  // Each case sets the view mode, wrap and decoding fields, then the 16-cell offset field is read
  // again.
  for (const auto& c : cases) {
    file.mode = c.mode;
    file.wrap = c.wrap;
    file.decode_bits = c.automatic ? 32 : 16;
    file.decode_automatic = c.automatic ? 1 : 0;
    status_values.pe_image = c.pe;
    status_values.text_column = 7;
    redraw_status_line();
    EXPECT_EQ(image_text(0, 45, 16), c.field);
  }
}

TEST_F(StatusLine, OffsetFieldOfABigFileIsWider) {
  // A size past four_gib makes the offset field 25 cells wide from column 36 instead of 16 from
  // 45; the size is put back right after the redraw, and the image is read afterwards.
  file_size = 5ull << 32;
  status_hooks.offset_text = [](std::uint64_t) -> const char* { return " 00000001`00000000"; };
  redraw_status_line();
  file_size = 1000;
  EXPECT_EQ(image_text(0, 36, 25), "   " " " "   " " 00000001`00000000");
}

TEST_F(StatusLine, ProgressDisplay) {
  show_file_name("/tmp/data.bin");
  progress_start(1000, 1000);
  // progress_step(1485) after progress_start(1000, 1000) is 50 %, which fills 9 of the bar's 18
  // cells and puts the percentage before the base name in the title.
  progress_step(1485);  // 50 %: 9 of the 18 cells
  EXPECT_EQ(console.backend.title(), "Vorn: 50% data.bin");
  EXPECT_EQ(image_text(0, 62, 18), std::string(9, '\xB2') + std::string(9, '\xB0'));
  redraw_status_line();  // a redraw keeps the bar
  EXPECT_EQ(image_text(0, 62, 18), std::string(9, '\xB2') + std::string(9, '\xB0'));

  // The error boxes are looked at while they wait for a key.
  EXPECT_THROW(progress_start(0, 10), InputExhausted);  // already running
  // Starting progress a second time while it runs brings up the Error 82 box.
  EXPECT_NE(console.row(12).find("Error 82"), std::string::npos);
  discard_windows();

  // Ending progress restores the title and the status line's text; a step after that brings up
  // Error 81.
  progress_end();
  EXPECT_EQ(console.backend.title(), "Vorn: data.bin");
  EXPECT_EQ(image_text(0, 62, 18), " Vorn file viewer ");
  EXPECT_THROW(progress_step(5), InputExhausted);
  EXPECT_NE(console.row(12).find("Error 81"), std::string::npos);
}

TEST_F(StatusLine, AReplaceAcrossFilesShowsNoProgress) {
  show_file_name("/tmp/data.bin");
  // While a replace runs across files, progress draws nothing and a step raises no error box.
  status_values.replace_running = true;
  progress_start(0, 1000);
  EXPECT_NO_THROW(progress_step(500)) << "a step without a display is no fault here";
  progress_end();
  status_values.replace_running = false;
  EXPECT_EQ(console.backend.title(), "Vorn: data.bin");
  EXPECT_FALSE(progress_running());
}

TEST_F(StatusLine, InformationScreenWhileCtrlAndAltAreHeld) {
  FileState& file = current_file();
  file.set_name("/tmp/info.bin");
  file.mode = 1;
  status_values.text_column = 95;
  file.block_state = 2;
  file.block_start = 0x10;
  file.block_end = 0x1F;
  draw_key_numbers();
  console.keys("+Ctrl +Alt");  // the input ends while the screen is up
  // read_key shows the information screen while both keys are held, and throws when the input runs
  // out with the screen still up.
  EXPECT_THROW(read_key(nullptr), InputExhausted);
  const std::string screen = [&] {
    std::string all;
    for (int row = 0; row < 25; ++row) all += console.row(row) + "\n";
    return all;
  }();
  EXPECT_NE(screen.find(" Vorn 0.1 "), std::string::npos) << screen;
  EXPECT_NE(screen.find(" Vorn file viewer "), std::string::npos) << screen;
  EXPECT_NE(screen.find("/tmp/info.bin"), std::string::npos) << screen;
  // The length 1000 appears in hexadecimal, in decimal and as 1000 / 1024 = 0.976 Kb; the block
  // 0x10..0x1F is 16 bytes, 0,015 Kb.
  EXPECT_NE(screen.find("FileLen: 000003E8/1000/0,976 Kb"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  Block: 00000010-0000001F"), std::string::npos) << screen;
  EXPECT_NE(screen.find(" BlkLen: 00000010/16/0,015 Kb"), std::string::npos) << screen;
  EXPECT_NE(screen.find("  Linux: "), std::string::npos) << screen;
  // With the text column at 95, the rulers in the top and bottom rows start at column 96.
  EXPECT_EQ(console.row(0).substr(0, 16), " 96<......+..110");  // the Text view's ruler
  EXPECT_EQ(console.row(24).substr(0, 16), " 96<......+..110");
}

TEST_F(StatusLine, InformationScreenPutsTheRowsBack) {
  current_file().mode = 1;
  draw_key_numbers();
  // The bottom row is saved before the keys so it can be compared once the screen is gone.
  const std::string bar = image_text(24, 0, 80);
  // Releasing Alt and Ctrl closes the information screen; the next key, x, then reaches the
  // caller.
  console.keys("+Ctrl +Alt -Alt -Ctrl x");
  EXPECT_EQ(read_key(nullptr), 'x');
  EXPECT_EQ(image_text(24, 0, 80), bar);
  EXPECT_EQ(open_window_count(), 0);
}

}  // namespace
}  // namespace vorn
