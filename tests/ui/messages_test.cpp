#include <gtest/gtest.h>

#include <string>

#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "records/file_ring.h"
#include "ui/messages.h"
#include "ui_fixture.h"

namespace vorn {
namespace {

using Messages = UiTest;

std::uint8_t console_backend_cell(int row, int col) {
  return static_cast<std::uint8_t>(static_cast<HeadlessBackend&>(console_backend()).cp866_row(row)[static_cast<std::size_t>(col)]);
}

// The first column and the number of the cells of `row` that show `c`.
std::pair<int, int> text_cells(int row, std::uint8_t c) {
  std::pair<int, int> found{-1, 0};
  for (int col = 0; col < screen_cols; ++col) {
    if (console_backend_cell(row, col) != c) continue;
    if (found.first < 0) found.first = col;
    ++found.second;
  }
  return found;
}

// Shows a message box with no key to answer it, so that the window stays on the screen.
void show_box_unanswered(std::string_view text) {
  EXPECT_THROW(message_box(text, "Title", " prompt ", 0), InputExhausted);
}

TEST_F(Messages, ShortTextGetsAFortyColumnWindow) {
  show_box_unanswered("0123456789");
  // 48 columns wide at column 16, 5 rows from row 10; the frame spans columns 18..61.
  EXPECT_EQ(console_backend_cell(11, 18), 0xC9);
  EXPECT_EQ(console_backend_cell(11, 61), 0xBB);
  EXPECT_EQ(console.backend.cell(11, 16).attribute, 0x4E);
  EXPECT_EQ(console.row(12), std::string(18, ' ') + "\u2551" + std::string(16, ' ') + "0123456789" +
                                 std::string(16, ' ') + "\u2551");
  EXPECT_NE(console.row(11).find("Title"), std::string::npos);
  EXPECT_NE(console.row(13).find(" prompt "), std::string::npos);
}

TEST_F(Messages, LongTextIsCutToTheMessageWidth) {
  show_box_unanswered(std::string(100, 'x'));
  // A 72-column window at column 4; the 64 characters start at its column 4.
  EXPECT_EQ(text_cells(12, 'x'), (std::pair{8, 64}));
}

// A question about a file shows its name as its own text; cut to the message width, it ends
// before a double-width character that would not fit whole, and the window is as wide as the
// cells kept.
TEST_F(Messages, AQuestionNamingAFileShowsTheNameCutWhole) {
  std::string name;
  for (int i = 0; i < 40; ++i) name += "日";
  EXPECT_THROW(confirm_action_about("Really delete \"%s\"", name), InputExhausted);
  std::string kept;
  for (int i = 0; i < 24; ++i) kept += "日";  // 15 cells of question and 48 of name: 63 of 64
  EXPECT_EQ(console.row(12), std::string(6, ' ') + "\u2551 Really delete \"" + kept + " \u2551");
}

TEST_F(Messages, BoxReturnsTheKeyInUpperCaseAndRestoresTheScreen) {
  flush_screen();
  const auto before = console.backend.cells();
  console.keys("y F1 Esc");
  EXPECT_EQ(message_box("text", "", "", 0), 'Y');
  EXPECT_EQ(message_box("text", "", "", 0), key::f1);
  EXPECT_EQ(message_box("text", "", "", 0), key::esc);
  EXPECT_EQ(console.backend.cells(), before);
  EXPECT_EQ(open_window_count(), 0);
}

TEST_F(Messages, AskYesNoAnswers) {
  const struct {
    std::string_view keys;
    int answer;
  } cases[] = {{"y", 'Y'}, {"N", 'N'}, {"Esc", 'N'}, {"Shift-Esc", 'Y'}, {"q Enter n", 'N'}};
  for (const auto& c : cases) {
    console.keys(c.keys);
    EXPECT_EQ(ask_yes_no("Go %s?", "on"), c.answer) << c.keys;
  }
  console.keys("n");
  EXPECT_EQ(confirm_action("Delete?"), 0);
  console.keys("y");
  EXPECT_EQ(confirm_action("Delete?"), 1);
}

TEST_F(Messages, ShowMessageBeepsOnceAndDropsPendingKeys) {
  push_key('q');
  console.keys("a b");
  EXPECT_EQ(show_message("Error %u", 741u), 0);
  EXPECT_EQ(pending_key_count(), 0);
  EXPECT_EQ(show_message("%s %s", "two", "texts"), 0);
  EXPECT_EQ(console.backend.beeps(), 1);
}

TEST_F(Messages, DetectionSuppressesABoxOnlyForAFileThatHadOne) {
  FileState& file = current_file();
  const struct {
    bool quiet;
    std::uint8_t seen;
    bool shown;
  } cases[] = {{true, 1, false}, {true, 0, true}, {false, 1, true}};
  for (const auto& c : cases) {
    quiet_detection = c.quiet;
    file.detection_message_seen = c.seen;
    message_box_requested = false;
    console.keys("x");
    EXPECT_EQ(message_box("found", "", "", 0), c.shown ? 'X' : 0);
    EXPECT_TRUE(message_box_requested);
    EXPECT_EQ(console.backend.queued_events(), c.shown ? 0u : 1u);
    while (console.backend.queued_events() > 0) read_raw_key();
  }
  quiet_detection = true;
  file.detection_message_seen = 1;
  console.keys("y");
  EXPECT_EQ(ask_yes_no("Always asked"), 'Y');
  EXPECT_TRUE(quiet_detection);
  file.detection_message_seen = 0;
}

TEST_F(Messages, ProcessingNoticeStaysOpen) {
  show_processing();
  // 29 columns at column 25, three rows above the centre: the text row is row 9.
  EXPECT_EQ(text_cells(9, '.'), (std::pair{43, 3}));  // "Processing..." from column 33
  EXPECT_EQ(console.backend.cell(9, 33).attribute, 0x2E);
  EXPECT_EQ(open_window_count(), 1);
  close_window();
  show_processing(std::string(70, 'p'));
  EXPECT_EQ(text_cells(9, 'p').second, 60);
}

}  // namespace
}  // namespace vorn
