/*
 * Tests edit_line, the one-line field editor: the characters each flag set accepts, cursor keys
 * and deletion, ending keys and the callback, and insert mode with its cursor size. It also covers
 * scrolling long text with marks at the field's ends, checked paste from the clipboard, copying
 * with Shift-Del, PgDn's history menu, and the translation hooks. edit always draws at row 5,
 * column 10 with the two fixed attributes. The fixture empties the clipboard with the system
 * clipboard off, the histories and the calculator result. A LineEditorRecord carries flags, keys,
 * a history number and the starting cursor in, and brings the cursor and ending key back.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/key_codes.h"
#include "console/screen.h"
#include "platform/clipboard.h"
#include "ui/calculator_result.h"
#include "ui/input_history.h"
#include "ui/line_editor.h"
#include "ui/ui_hooks.h"
#include "ui_fixture.h"

namespace vorn {
namespace {

constexpr int field_row = 5;
constexpr int field_column = 10;
constexpr std::uint8_t edit_attr = 0x3F;
constexpr std::uint8_t after_attr = 0x70;

class LineEditor : public UiTest {
 protected:
  LineEditor() {
    reset_clipboard();
    clipboard.system_clipboard = false;
    reset_histories();
    calculator_result = {};
    install_ui_hooks();
  }
  ~LineEditor() override { reset_clipboard(); }

  int edit(std::string& text, int width, int max_length, LineEditorRecord& record) {
    return edit_line(field_row, field_column, text, width, max_length, edit_attr, after_attr, record);
  }
  // The field and its two mark cells as CP866 bytes.
  std::string field_cells(int width) const {
    // Starting one cell before the field takes the left mark cell, the field's width cells and the
    // right mark cell.
    return console.row_bytes(field_row).substr(field_column - 1, static_cast<std::size_t>(width) + 2);
  }
};

struct TypingCase {
  const char* name;
  const char* start;
  std::uint32_t flags;
  int cursor_position;  // the record's starting cursor
  int max_length;
  const char* keys;
  const char* text;
  int cursor;
};

TEST_F(LineEditor, TypingSequencesGiveTextAndCursor) {
  using namespace edit_flag;
  // A cursor of -1 starts a field that the first typed character replaces. $ writes the calculator
  // result 0x1234 in hex with an h suffix: 16 digits after a kept sign at maximum 24, and 8 digits
  // at maximum 12. UTF-8 cursors count bytes: "мир日☺" is 2+2+2+3+3 = 12 bytes, and with maximum 5
  // "ми" takes 4 bytes, so "р" needing 2 more is refused.
  const TypingCase cases[] = {
      {"first typed character replaces the text", "1234", 0, -1, 10, "\"10\"", "10", 2},
      {"a key before typing keeps the text (overwrite)", "1234", 0, -1, 10, "Left \"10\"", "1210", 4},
      {"a key before typing keeps the text (insert)", "1234", 0, -1, 10, "Ins Left \"10\"", "121034", 4},
      {"a continued field does not clear", "1234", 0, 4, 10, "\"5\"", "12345", 5},
      {"h suffix after a digit", "", h_suffix, -1, 10, "\"1Fh\"", "1Fh", 3},
      {"h refused without its flag", "", 0, -1, 10, "\"1Fh\"", "1F", 2},
      {"h replaces a t suffix and ends the text", "12t", h_suffix | t_suffix, 2, 10, "\"h\"", "12h", 3},
      {"t refused after a hex letter", "", t_suffix, -1, 10, "\"1Ft\"", "1F", 2},
      {"after a t suffix only decimal digits", "12t", t_suffix, 3, 10, "\"A5\"", "12t5", 4},
      {"% accepted after 50", "", percent_suffix, -1, 10, "\"50%\"", "50%", 3},
      {"% refused beyond position 4", "", percent_suffix, -1, 10, "\"12345%\"", "12345", 5},
      {"set 0 takes a sign first only", "", 0, -1, 10, "\"-1-\"", "-1", 2},
      {"set 1 takes a star first", "", 1, -1, 10, "\"*5*\"", "*5", 2},
      {"set 4 refuses a plus", "", 4, -1, 10, "\"+-5\"", "-5", 2},
      {"letters need the any-character flag", "", any_character, -1, 10, "\"xyz\"", "xyz", 3},
      {"letters refused without it", "", 0, -1, 10, "\"xyz\"", "", 0},
      {"$ keeps a sign, 16 digits for long fields", "+", dollar_result, 1, 24, "\"$\"", "+0000000000001234h", 18},
      {"$ drops a leading digit, 8 digits for short fields", "7", dollar_result, 1, 12, "\"$\"", "00001234h", 9},
      {"$ is cut to a field shorter than its text", "", dollar_result, -1, 5, "\"$\"", "00001", 5},
      {"overwrite at the maximum is refused", "1234", 0, 4, 4, "\"5\"", "1234", 4},
      {"insert at the maximum is refused", "1234", 0, 1, 4, "Ins \"5\"", "1234", 2},
      {"Backspace", "12345", 0, 2, 10, "Backspace", "1345", 1},
      {"Del", "12345", 0, 2, 10, "Del", "1245", 2},
      {"Home and Del", "12345", 0, 2, 10, "Home Del", "2345", 0},
      {"End and typing extends", "12345", 0, 2, 10, "End \"6\"", "123456", 6},
      {"Right stops at the end", "12", 0, 0, 10, "Right Right Right", "12", 2},
      {"Left stops at 0", "12", 0, 1, 10, "Left Left", "12", 0},
      {"Ctrl-End cuts at the cursor", "12345", 0, 2, 10, "Ctrl-End", "12", 2},
      {"Alt-X cuts at the cursor", "12345", 0, 3, 10, "Alt-X", "123", 3},
      {"PgUp clears", "12345", 0, 2, 10, "PgUp", "", 0},
      {"Tab does nothing", "12", 0, 1, 10, "Tab", "12", 1},
      {"UTF-8 text takes characters as their bytes", "", any_character | utf8_text, -1, 20, "\"мир日☺\"", "мир日☺", 12},
      {"UTF-8: Left, Backspace and overwrite go by characters", "", any_character | utf8_text, -1, 20,
       "\"мир\" Left Backspace \"ы\"", "мы", 4},
      {"UTF-8: Right and Del go by characters", "мир", any_character | utf8_text, 0, 20, "Right Del", "мр", 2},
      {"UTF-8: a character that does not fit whole is refused", "", any_character | utf8_text, -1, 5, "\"мир\"", "ми", 4},
  };
  for (const TypingCase& c : cases) {
    // $ reads this value, so it is set again before every case.
    calculator_result.value = 0x1234;
    LineEditorRecord record;
    record.flags = c.flags;
    record.cursor_position = c.cursor_position;
    std::string text = c.start;
    // Enter is appended, so every case ends with edit_result::entered and the text as the keys
    // left it.
    console.keys(std::string(c.keys) + " Enter");
    // The field is 30 cells wide, wider than every maximum in the table, so no case scrolls.
    EXPECT_EQ(edit(text, 30, c.max_length, record), edit_result::entered) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(record.cursor_position, c.cursor) << c.name;
  }
}

TEST_F(LineEditor, EndingKeysAndResults) {
  constexpr std::uint16_t end_keys[] = {key::up};
  constexpr std::uint16_t callback_keys[] = {key::down};
  LineEditorRecord record;
  record.end_keys = end_keys;
  record.callback_keys = callback_keys;
  // The callback returns 7 only when it receives the field's own row and column, so a result of 7
  // also checks the position it is given.
  record.callback = [](std::uint16_t, int row, int column) { return row == field_row && column == field_column ? 7 : 0; };
  const struct {
    const char* keys;
    int result;
    const char* text;
  } cases[] = {
      {"\"77\" Esc", edit_result::escaped, "77"},  // Esc leaves the edited text
      {"\"12\" Enter", edit_result::entered, "12"},
      {"\"12\" Ctrl-Enter", edit_result::ctrl_entered, "12"},
      {"\"3\" Up", edit_result::end_key, "3"},
      {"Down", 7, "9"},
  };
  // The text is reset each round but the record is kept. After the Down case ending_key still
  // holds Up, so the callback key did not set it.
  for (const auto& c : cases) {
    std::string text = "9";
    record.cursor_position = -1;
    console.keys(c.keys);
    EXPECT_EQ(edit(text, 10, 10, record), c.result) << c.keys;
    EXPECT_EQ(text, c.text) << c.keys;
  }
  EXPECT_EQ(record.ending_key, key::up);
}

TEST_F(LineEditor, CallbackAnsweringMinusOneKeepsEditing) {
  constexpr std::uint16_t callback_keys[] = {key::down};
  LineEditorRecord record;
  record.callback_keys = callback_keys;
  // Answering edit_keep_going makes the editor take Down and go on editing, so the following keys
  // still reach the field.
  record.callback = [](std::uint16_t, int, int) { return edit_keep_going; };
  std::string text;
  console.keys("Down \"4\" Enter");
  EXPECT_EQ(edit(text, 10, 10, record), edit_result::entered);
  EXPECT_EQ(text, "4");
}

TEST_F(LineEditor, InsSwitchesModeAndCursorSize) {
  const struct {
    const char* keys;
    bool large;
  } cases[] = {{"", false}, {"Ins", true}, {"Ins Ins", false}};
  for (const auto& c : cases) {
    LineEditorRecord record;
    std::string text;
    console.keys(c.keys);
    // No ending key is queued, so the editor runs out of keys while still open and the cursor
    // state can be read.
    EXPECT_THROW(edit(text, 10, 10, record), InputExhausted);
    EXPECT_EQ(console.backend.cursor().large, c.large) << c.keys;
    EXPECT_TRUE(console.backend.cursor().visible);
  }
}

TEST_F(LineEditor, LongTextScrollsWithMarks) {
  LineEditorRecord record;
  std::string text = "0123456789";
  const struct {
    const char* keys;
    const char* cells;
    int cursor_column;
  } cases[] = {
      {"", "<56789 ", 4},  // the cursor starts on the last character
      {"Home", " 01234>", 0},
      {"Home Ctrl-Right", "<12345>", 0},
      {"End", "<6789\xB0 ", 4},
      {"End Ctrl-Left Ctrl-Left", "<45678>", 4},
  };
  // Ten characters in a 5-wide field: a < or > in a mark cell shows text hidden on that side.
  // After End the cursor sits on the fill cell just past the text.
  for (const auto& c : cases) {
    record.cursor_position = -1;
    console.keys(c.keys);
    EXPECT_THROW(edit(text, 5, 20, record), InputExhausted);
    EXPECT_EQ(field_cells(5), c.cells) << c.keys;
    // The cursor column is counted from the field's first cell.
    EXPECT_EQ(console.backend.cursor().column - field_column, c.cursor_column) << c.keys;
  }
}

TEST_F(LineEditor, FieldIsRedrawnInTheAfterAttribute) {
  LineEditorRecord record;
  std::string text = "AB";
  console.keys("Enter");
  // On Enter the field is drawn again in after_attr, its unused cells are filled, and the cursor
  // is hidden.
  edit(text, 4, 4, record);
  EXPECT_EQ(console.row_bytes(field_row).substr(field_column, 4), "AB\xB0\xB0");
  EXPECT_EQ(console.backend.cell(field_row, field_column + 3).attribute, after_attr);
  EXPECT_FALSE(console.backend.cursor().visible);
}

struct PasteCase {
  const char* name;
  const char* start;
  std::uint32_t flags;
  int cursor_position;
  int max_length;
  const char* keys;
  const char* clipboard;
  const char* text;
};

// Insert without room: "1234" with maximum 5 takes "ABC" at position 2 by overwriting, giving
// "12ABC" instead of refusing the paste.
TEST_F(LineEditor, PasteInsertsOrOverwritesChecked) {
  const PasteCase cases[] = {
      {"longer than the field is cut", "", 0, -1, 4, "", "12345678", "1234"},
      {"a sign first reads as a number", "", 0, -1, 10, "", "+1F", "+1F"},
      {"a number with a suffix", "", 0, -1, 10, "", "12t", "12t"},
      {"trailing blanks are ignored", "", 0, -1, 10, "", "12 ", "12 "},
      {"any text with the any-character flag", "", edit_flag::any_character, -1, 10, "", "hello", "hello"},
      {"an untyped field is replaced", "999", 0, -1, 10, "", "AB", "AB"},
      {"insert with room", "1234", 0, 2, 10, "Ins", "AB", "12AB34"},
      {"insert without room overwrites", "1234", 0, 2, 5, "Ins", "ABC", "12ABC"},
      {"overwrite", "1234", 0, 1, 10, "", "AB", "1AB4"},
      {"not a number is refused", "5", 0, 1, 10, "", "12G4", "5"},
      {"a sign outside the set is refused", "5", 2, 1, 10, "", "-5", "5"},
      {"characters outside CP866 are refused in number fields", "5", 0, 1, 10, "", "1?", "5"},
  };
  for (const PasteCase& c : cases) {
    LineEditorRecord record;
    record.flags = c.flags;
    record.cursor_position = c.cursor_position;
    clipboard.text = c.clipboard;
    std::string text = c.start;
    // A refused paste leaves the start text unchanged and shows a message. The extra Esc answers
    // that message before Enter ends the edit.
    const bool refused = std::string(c.text) == c.start;
    console.keys(std::string(c.keys) + (refused ? " Shift-Ins Esc Enter" : " Shift-Ins Enter"));
    EXPECT_EQ(edit(text, 10, c.max_length, record), edit_result::entered) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST_F(LineEditor, RefusedPasteShowsTheInvalidNumberMessage) {
  LineEditorRecord record;
  clipboard.text = "12G4";
  std::string text = "5";
  console.keys("Shift-Ins");
  // The message waits for a key. With none queued the edit throws while the message is still on
  // screen, so its title and quoted text can be found.
  EXPECT_THROW(edit(text, 10, 10, record), InputExhausted);
  bool titled = false;
  bool quoted = false;
  for (int row = 0; row < screen_rows; ++row) {
    titled = titled || console.row(row).find(" Invalid number ") != std::string::npos;
    quoted = quoted || console.row(row).find("'12G4'") != std::string::npos;
  }
  EXPECT_TRUE(titled);
  EXPECT_TRUE(quoted);
  EXPECT_EQ(console.backend.beeps(), 1);
}

TEST_F(LineEditor, PasteOfAnEmptyClipboardBeeps) {
  LineEditorRecord record;
  std::string text = "12";
  console.keys("Shift-Ins Enter");
  // With nothing to paste the editor only beeps and keeps the text.
  edit(text, 10, 10, record);
  EXPECT_EQ(text, "12");
  EXPECT_EQ(console.backend.beeps(), 1);
}

TEST_F(LineEditor, ShiftDelCopiesTheTextBeforeTheCursor) {
  const struct {
    int cursor_position;
    const char* copied;
  } cases[] = {{2, "12"}, {0, "12345"}};
  for (const auto& c : cases) {
    LineEditorRecord record;
    record.cursor_position = c.cursor_position;
    std::string text = "12345";
    console.keys("Shift-Del Enter");
    edit(text, 10, 10, record);
    EXPECT_EQ(clipboard.text, c.copied);
  }
}

TEST_F(LineEditor, EnterAddsToTheHistoryAndPgDnTakesFromIt) {
  LineEditorRecord record;
  // History 0 receives the text on each Enter, newest first.
  record.history = 0;
  for (const char* typed : {"\"11\" Enter", "\"22\" Enter"}) {
    std::string text;
    record.cursor_position = -1;
    console.keys(typed);
    edit(text, 10, 10, record);
  }
  EXPECT_EQ(history_entries(0), (std::vector<std::string_view>{"22", "11"}));
  std::string text = "5";
  record.cursor_position = -1;
  // PgDn opens the history menu, Down picks the older "11", and Enter takes it with the cursor at
  // its end, so the typed "3" is appended to it.
  console.keys("PgDn Down Enter \"3\" Enter");
  edit(text, 10, 10, record);
  EXPECT_EQ(text, "113");  // the chosen text, the cursor at its end
}

TEST_F(LineEditor, KeyTranslationAppliesToHistoryTextAndDisplayToTheField) {
  // keyboard_char maps A to B and display_char maps C to D. All other bytes pass through
  // unchanged.
  line_editor_hooks.keyboard_char = [](std::uint8_t c) { return static_cast<std::uint8_t>(c == 'A' ? 'B' : c); };
  line_editor_hooks.display_char = [](std::uint8_t c) { return static_cast<std::uint8_t>(c == 'C' ? 'D' : c); };
  add_to_history(5, "AA");
  LineEditorRecord record;
  record.flags = edit_flag::any_character | edit_flag::keep_translation;
  record.history = 5;
  std::string text;
  console.keys("PgDn Enter");
  // With keep_translation, the history text "AA" taken by PgDn passes through keyboard_char and
  // arrives as "BB". The editor then waits for more keys and throws.
  EXPECT_THROW(edit(text, 10, 10, record), InputExhausted);
  EXPECT_EQ(text, "BB");
  std::string shown = "CC";
  record.cursor_position = -1;
  console.keys("Enter");
  // "CC" is shown through display_char as "DD", and Enter stores that displayed form in history 5.
  edit(shown, 10, 10, record);
  EXPECT_EQ(console.row_bytes(field_row).substr(field_column, 2), "DD");
  EXPECT_EQ(history_entries(5).front(), "DD");
  // The hooks are global, so they are cleared before the next test runs.
  line_editor_hooks = {};
}

// In a field that keeps the translation, typed keys arrive through the keyboard table; a
// pasted text must give the same bytes as the same text typed.
TEST_F(LineEditor, PasteInATranslatedFieldTakesTheKeyboardTableOnce) {
  line_editor_hooks.keyboard_char = [](std::uint8_t c) { return static_cast<std::uint8_t>(c == 'A' ? 'B' : c); };
  LineEditorRecord record;
  record.flags = edit_flag::any_character | edit_flag::keep_translation;
  clipboard.text = "AxA";
  std::string text;
  console.keys("Shift-Ins Enter");
  edit(text, 10, 10, record);
  EXPECT_EQ(text, "BxB");
  record.flags = edit_flag::any_character;
  text.clear();
  record.cursor_position = -1;
  console.keys("Shift-Ins Enter");
  edit(text, 10, 10, record);
  EXPECT_EQ(text, "AxA") << "a field without the translation takes the text as it is";
  line_editor_hooks = {};
}

// A paste far longer than the field: the field takes what it holds, the rest of the paste is
// dropped at once (not read and refused a key at a time), and the keys after it still count.
TEST_F(LineEditor, LongPasteFillsTheFieldAndDropsTheRestAtOnce) {
  for (const bool insert : {false, true}) {
    // Type-ahead is turned on before the paste is queued. In the insert round, Ins is queued ahead
    // of the pasted events.
    console.backend.set_type_ahead(true);
    if (insert) console.keys("Ins");
    // 100000 key events marked as pasted, with the digits 1 to 9 repeating, followed by one Enter.
    for (int i = 0; i < 100000; ++i) {
      console.backend.queue_event({true, 0, 0, static_cast<std::uint8_t>('1' + i % 9), control_key::pasted});
    }
    console.keys("Enter");
    const int presents_before = console.backend.present_count();
    std::string text;
    LineEditorRecord record;
    // With maximum length 10 in an 8-wide field, the first ten pasted digits are kept: 1 to 9 and
    // then 1.
    EXPECT_EQ(edit(text, 8, 10, record), edit_result::entered) << insert;
    EXPECT_EQ(text, "1234567891") << insert;
    // Fewer than 100 screen updates for 100000 events shows that the rest was not drawn key by
    // key. The empty queue shows that Enter was read as well.
    EXPECT_LT(console.backend.present_count() - presents_before, 100) << insert;
    EXPECT_EQ(console.backend.queued_events(), 0u) << insert;
  }
}

}  // namespace
}  // namespace vorn
