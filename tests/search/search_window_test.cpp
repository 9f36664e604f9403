#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/clipboard.h"
#include "platform/posix_file.h"
#include "records/file_ring.h"
#include "records/program_state.h"
#include "records/settings.h"
#include "search/file_search.h"
#include "search/search_commands.h"
#include "search/search_window.h"
#include "shell/command_line.h"
#include "shell/main_loop.h"
#include "ui/windows.h"
#include "views/code_pages.h"
#include "headless_run.h"
#include "viewer_session.h"
#include "temp_files.h"

namespace vorn {
namespace {

using testing::HeadlessRun;
using testing::run_headless;
using testing::screen_shows;

constexpr std::uint64_t none = ~std::uint64_t{0};


class SearchWindowTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
};

// Each case opens a file, types keys and looks where the cursor and the last match went.
TEST_F(SearchWindowTest, FindsPatternsTypedInEitherField) {
  struct Case {
    std::string_view name, bytes, keys;
    std::uint64_t match;
    std::string_view message = {};
  };
  const Case cases[] = {
      {"hex field in Hex view", "xxxxABCxxxABC", "Enter F7 \"414243\" Enter", 4},
      {"Shift-F7 goes on", "xxxxABCxxxABC", "Enter F7 \"414243\" Enter Shift-F7", 10},
      {"past the last match", "xxxxABCxxxABC", "Enter F7 \"414243\" Enter Shift-F7 Shift-F7", 10, "Target not found"},
      {"exact in hex field", "xxabcxx", "Enter F7 \"414243\" Enter", none, "Target not found"},
      {"characters fold case", "xxabcxABC", "F7 \"ABC\" Enter", 2},
      {"Tab to the characters", "xxxabcx", "Enter F7 Tab \"AbC\" Enter", 3},
      {"wildcard byte", "AAxxAzC", "Enter F7 \"41\" Alt-/ \"43\" Enter", 4},
      {"no wildcard first", "AzCxxxC", "Enter F7 Alt-/ \"43\" Enter", 2},
      {"backward from the end", "ABxxABxx", "Enter Ctrl-End F7 F2 \"4142\" Enter", 4},
      {"backward from 0", "ABxxABxx", "Enter F7 F2 \"4142\" Enter", none, "Target not found"},
      {"third non-hex character", "xxHELLO", "Enter F7 \"hello\" Enter", 2},
      {"digit over a first digit", "xxpxqx", "Enter F7 \"61\" Home \"7\" Enter", 4},
      {"digit on a new byte", "xxpxqx", "Enter F7 \"61\" End \"7\" Left Left Del Enter", 2},
      {"first key replaces", "xxABxx", "Enter F7 \"41\" Enter F7 \"42\" Enter", 3},
      {"editing keeps the pattern", "xxABxx", "Enter F7 \"41\" Enter F7 End \"42\" Enter", 2},
      {"Backspace and Del", "xxACxx", "Enter F7 \"41FF\" Left Left Del \"43\" Enter", 2},
      {"F7 again moves on", "xxABxxABxx", "Enter F7 \"4142\" Enter F7 Enter", 6},
      {"F7 again in Text", "ab ab\r\nab", "F7 \"ab\" Enter F7 Enter F7 Enter", 7},
      {"Esc cancels", "xxABxx", "Enter F7 \"41\" Esc", none},
      {"block scope without block", "xxABxx", "Enter F7 F4 \"41\" Enter", none, "Block not marked"},
  };
  for (const Case& c : cases) {
    const std::string file = dir.write("file", c.bytes);
    const HeadlessRun run = run_headless({file}, c.keys);
    EXPECT_EQ(program.last_match.offset, c.match) << c.name;
    // The Text view's cursor is the first byte of its page; Hex puts it on the match.
    if (c.match != none && c.keys.starts_with("Enter")) {
      EXPECT_EQ(current_file().cursor_offset, c.match) << c.name;
    }
    if (!c.message.empty()) {
      EXPECT_TRUE(screen_shows(run, c.message)) << c.name;
    }
  }
}

TEST_F(SearchWindowTest, BlockScopeSearchesOnlyTheBlock) {
  const std::string file = dir.write("file", "ABxxxxxxABxxxxxxAB");
  // The block covers 4..12: the match at 8 is inside, the one at 16 is not.
  const HeadlessRun inside = run_headless({file}, "Enter F5 \"4\" Enter * F5 \"C\" Enter * Ctrl-Home F7 F4 \"4142\" Enter");
  EXPECT_EQ(program.last_match.offset, 8U);
  const HeadlessRun past = run_headless({file}, "Enter F5 \"4\" Enter * F5 \"C\" Enter * F5 \"9\" Enter F7 F4 \"4142\" Enter");
  EXPECT_EQ(current_file().cursor_offset, 9U);
  EXPECT_EQ(program.last_match.offset, none);
  EXPECT_TRUE(screen_shows(past, "Target not found"));
}

// Under the KOI8-R table, text typed in either field (the hexadecimal field turns three
// characters into text) is looked for as the KOI8-R bytes of what was typed, as a paste is.
TEST_F(SearchWindowTest, TypedTextTakesTheKeyboardTableOnce) {
  const std::string koi8_word = "\xF1\xDD\xC9\xCB";  // "Ящик"
  const std::string file = dir.write("file", "xx" + koi8_word + "xx");
  struct Case {
    std::string_view name, keys;
  };
  const Case cases[] = {
      {"the character field", "F8 Down Down Enter F7 \"Ящик\" Enter"},
      {"three characters in the hexadecimal field", "F8 Down Down Enter Enter F7 \"Ящик\" Enter"},
      {"copied and pasted back", "F8 Down Down Enter F7 \"Ящик\" Shift-Del PgUp Shift-Ins Enter"},
  };
  for (const Case& c : cases) {
    const HeadlessRun run = run_headless({file}, c.keys);
    EXPECT_EQ(program.last_match.offset, 2U) << c.name;
    EXPECT_FALSE(screen_shows(run, "Target not found")) << c.name;
    EXPECT_TRUE(screen_shows(run, "Ящик")) << c.name << ": the text view shows the word";
  }
}

// Clipboard text pasted into the character field gives the same bytes as typing it.
TEST_F(SearchWindowTest, PastedTextTakesTheKeyboardTableOnce) {
  HeadlessBackend backend({80, 25});
  reset_records();
  take_over_console(backend);
  program.console_ready = true;
  load_xlat_file(program_directory());
  add_to_ring(dir.write("file", "x"));
  start_file();
  set_code_page_record(current_file().code_page, first_loaded_entry, 1, 0);  // KOI8-R
  clipboard.system_clipboard = false;
  clipboard.text = "Ящик";
  testing::queue_keys(backend, "Shift-Ins Enter");
  EXPECT_EQ(search_dialog(1), SearchWindowEnd::confirmed);
  EXPECT_EQ(search_settings.typed_digits, "F1DDC9CB");
  reset_clipboard();
  close_file();
  give_back_console();
  reset_records();
}

TEST_F(SearchWindowTest, TheWindowShowsItsFormAndStatus) {
  const std::string file = dir.write("file", "abc");
  const HeadlessRun run = run_headless({file}, "Enter F7 \"4142\"");
  EXPECT_TRUE(screen_shows(run, "ASCII: AB"));
  EXPECT_TRUE(screen_shows(run, "  Hex: 41 42"));
  EXPECT_TRUE(screen_shows(run, "[Forward File Case  Even]"));
  const HeadlessRun switched = run_headless({file}, "Enter F7 F2 F4 Tab");
  EXPECT_TRUE(screen_shows(switched, "[BackwardBlocknoCaseEven]"));
}

TEST_F(SearchWindowTest, F5ReturnsToTheSavedHit) {
  const std::string file = dir.write("file", std::string(5000, 'x') + "ABC" + std::string(100, 'x'));
  run_headless({file}, "Enter F7 \"414243\" Enter Ctrl-Home F7 F5");
  EXPECT_EQ(current_file().cursor_offset, 5000U);
  EXPECT_EQ(program.last_match.offset, 5000U);
}

// A 1 TiB sparse file with data at 4 GiB and at its end: the search from the end backward
// passes the hole between in one step and finds the match below it; forward from the start
// it finds the same match above the hole before it.
TEST_F(SearchWindowTest, SearchesASparseFileBothWaysOverItsHoles) {
  const std::uint64_t size = std::uint64_t{1} << 40;
  const testing::LargeSparseFile file(size);
  if (file.path().empty()) GTEST_SKIP() << "no file system here takes a sparse file of 1 TiB";
  const std::uint64_t match = (std::uint64_t{4} << 30) + 100;
  file.write_at(match, "ABC");
  file.write_at(size - 10, "tail");
  run_headless({file.path()}, "Ctrl-End F7 F2 Tab \"414243\" Enter");
  EXPECT_EQ(program.last_match.offset, match);
  run_headless({file.path()}, "F7 Tab \"414243\" Enter");
  EXPECT_EQ(program.last_match.offset, match);
}

TEST_F(SearchWindowTest, EscStopsALongSearch) {
  const std::string file = dir.sparse("big", 8 << 20);
  // The Esc is typed ahead, waiting while the search runs.
  HeadlessBackend backend({80, 25});
  reset_records();
  take_over_console(backend);
  program.console_ready = true;
  add_to_ring(file);
  start_file();
  search_settings.pattern = pattern_of_digits("414243");
  search_settings.field_chosen = true;
  search_settings.hex_field = true;
  backend.set_type_ahead(true);
  testing::queue_keys(backend, "Esc");
  EXPECT_THROW(search_next_command(2), InputExhausted) << "the message waits for a key";
  std::string text;
  for (const std::string& row : backend.text_rows()) text += row + "\n";
  EXPECT_NE(text.find("Aborted by hacker"), std::string::npos) << text;
  EXPECT_EQ(program.last_match.offset, none);
  discard_windows();
  close_file();
  give_back_console();
}

TEST_F(SearchWindowTest, TheTextViewShowsTheMatchInTheCursorColour) {
  const std::string file = dir.write("file", "one two three\r\nfour five\r\n");
  const HeadlessRun run = run_headless({file}, "F7 \"five\" Enter");
  EXPECT_EQ(program.last_match.offset, 20U);
  EXPECT_EQ(program.last_match.length, 4U);
  const auto row = std::find_if(run.rows.begin(), run.rows.end(),
                                [](const std::string& r) { return r.find("four five") != std::string::npos; });
  ASSERT_NE(row, run.rows.end());
  const std::size_t index = static_cast<std::size_t>(row - run.rows.begin());
  // Cells are counted in characters: the position bar's block takes several bytes of UTF-8.
  const std::string before = row->substr(0, row->find("five"));
  const auto column = static_cast<std::size_t>(
      std::count_if(before.begin(), before.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
  // Two hexadecimal digits a cell: the match's cells are in the cursor colour, "four" is not.
  const std::string& attributes = run.attributes[index];
  const std::string cursor_colour = "71";
  for (std::size_t cell = column; cell < column + 4; ++cell) EXPECT_EQ(attributes.substr(2 * cell, 2), cursor_colour);
  EXPECT_NE(attributes.substr(2 * (column - 5), 2), cursor_colour);
}

// In the Decode view Ctrl-Enter searches on from the last match, as Shift-F7 does; Enter there
// stays the key of the next view (Text).
TEST_F(SearchWindowTest, CtrlEnterInDecodeSearchesOn) {
  std::string bytes(0x400, '\x90');
  bytes.replace(0x100, 2, "AB");
  bytes.replace(0x300, 2, "AB");
  const std::string file = dir.write("file", bytes);
  struct Case {
    std::string_view name, keys, status;
  };
  const Case cases[] = {
      {"the first match", "Enter Enter F7 \"4142\" Enter", "00000100"},
      {"Ctrl-Enter: the next one", "Enter Enter F7 \"4142\" Enter Ctrl-Enter", "00000300"},
      {"Shift-F7: the next one", "Enter Enter F7 \"4142\" Enter Shift-F7", "00000300"},
  };
  for (const Case& c : cases) {
    const HeadlessRun run = run_headless({file}, c.keys);
    EXPECT_NE(run.rows.at(0).find(c.status), std::string::npos) << c.name << ": " << run.rows.at(0);
  }
  const HeadlessRun text = run_headless({file}, "Enter Enter F7 \"4142\" Enter Enter");
  EXPECT_EQ(text.rows.at(0).find("a16"), std::string::npos) << "Enter left the Decode view";
}

// With UTF-8 chosen (a file of UTF-8 text opens so), characters typed in the character field
// are their UTF-8 bytes, which the hexadecimal field shows, and letters match in any case.
TEST_F(SearchWindowTest, Utf8CharactersAreTypedAsTheirBytesAndFoundInAnyCase) {
  const std::string text = "xx Привет, мир! 日本語 ПРИВЕТ 日本語 end";
  const std::string file = dir.write("utf8.txt", text);
  const std::uint64_t first_word = text.find("Привет");
  const std::uint64_t last_word = text.find("ПРИВЕТ");
  const std::uint64_t first_cjk = text.find("日本語");
  const std::uint64_t last_cjk = text.rfind("日本語");
  struct Case {
    std::string_view name, keys;
    std::uint64_t match;
  };
  const Case cases[] = {
      {"Cyrillic in any case", "F7 \"привет\" Enter", first_word},
      {"the next match", "F7 \"привет\" Enter Shift-F7", last_word},
      {"Cyrillic backward", "Enter Ctrl-End F7 F2 Tab \"привет\" Enter", last_word},
      {"CJK forward", "F7 \"日本語\" Enter", first_cjk},
      {"CJK backward", "Enter Ctrl-End F7 F2 Tab \"日本語\" Enter", last_cjk},
      {"in the Hex view", "Enter F7 Tab \"ПрИвЕт\" Enter", first_word},
      {"exact in the hex field", "F7 \"привет\" Tab Enter", none},
      {"a character replaced", "F7 \"прXвет\" Left Left Left Left \"и\" Enter", first_word},
  };
  for (const Case& c : cases) {
    const HeadlessRun run = run_headless({file}, c.keys);
    EXPECT_EQ(program.last_match.offset, c.match) << c.name;
    if (c.match != none) {
      EXPECT_EQ(program.last_match.length, c.name.starts_with("CJK") ? 9U : 12U) << c.name;
    }
  }
}

TEST_F(SearchWindowTest, TheFieldsShowUtf8CharactersAndTheirBytes) {
  const std::string file = dir.write("utf8.txt", "Grüße, мир\n");
  const HeadlessRun typed = run_headless({file}, "F7 \"мир日\"");
  EXPECT_TRUE(screen_shows(typed, "ASCII: мир日")) << typed.rows.at(11);
  EXPECT_TRUE(screen_shows(typed, "  Hex: D0 BC D0 B8 D1 80 E6 97 A5"));
  const HeadlessRun edited = run_headless({file}, "F7 \"мир日\" Left Left Del Home Del");
  EXPECT_TRUE(screen_shows(edited, "  Hex: D0 B8 E6 97 A5"));
  EXPECT_TRUE(screen_shows(run_headless({file}, "F7 \"мир\" Backspace"), "  Hex: D0 BC D0 B8"));
  // The limit counts bytes: a character that does not fit whole is refused.
  const HeadlessRun full = run_headless({file}, "F7 \"日本語日本語日\"");
  EXPECT_TRUE(screen_shows(full, "  Hex: E6 97 A5 E6 9C AC E8 AA 9E E6 97 A5 E6 9C AC E8 AA 9E"));
  EXPECT_EQ(full.beeps, 1);
}

// With UTF-8 chosen the pattern history shows its patterns as the character field does: UTF-8
// characters, and a byte that is no character as U+FFFD.
TEST_F(SearchWindowTest, TheHistoryShowsUtf8PatternsAsCharacters) {
  const std::string file = dir.write("utf8.txt", "Grüße, мир\n");
  const HeadlessRun run = run_headless({file}, "F7 \"мир\" Enter F7 Tab \"BCD0\" Enter F7 PgDn Tab");
  EXPECT_TRUE(screen_shows(run, "\u2551 \uFFFD\uFFFD  ")) << "the newest entry, bytes of no character";
  EXPECT_TRUE(screen_shows(run, "\u2551 мир  "));
  const HeadlessRun pairs = run_headless({file}, "F7 \"мир\" Enter F7 PgDn Tab");
  EXPECT_TRUE(screen_shows(pairs, "\u2551 D0 BC D0 B8 D1 80  "));
}

// A typed character that the console code page has only as the picture of a control code
// (←, ♪, ☺) is a character, never the key of that code (Esc, Enter, Ctrl-A).
TEST_F(SearchWindowTest, PicturesOfControlCodesAreTypedAsCharacters) {
  const std::string file = dir.write("utf8.txt", "мир ←♪☺ end\n");
  const HeadlessRun typed = run_headless({file}, "F7 \"←♪☺\"");
  EXPECT_TRUE(screen_shows(typed, "  Hex: E2 86 90 E2 99 AA E2 98 BA"));
  run_headless({file}, "F7 \"←♪☺\" Enter");
  EXPECT_EQ(program.last_match.offset, 7u);
}

// With UTF-8 chosen, Shift-Del copies the characters of the character field and Shift-Ins
// puts the clipboard's characters in as their bytes; one that does not fit whole beeps.
TEST_F(SearchWindowTest, Utf8CharactersGoToTheClipboardAndBack) {
  const std::string file = dir.write("utf8.txt", "Grüße, мир\n");
  const HeadlessRun copied = run_headless({file}, "F7 \"мир日€\" Shift-Del PgUp Shift-Ins");
  EXPECT_EQ(clipboard.text, "мир日€");
  EXPECT_TRUE(screen_shows(copied, "ASCII: мир日€"));
  EXPECT_TRUE(screen_shows(copied, "  Hex: D0 BC D0 B8 D1 80 E6 97 A5 E2 82 AC"));
  run_headless({file}, "F7 Tab \"41FF\" Tab Shift-Del");
  EXPECT_EQ(clipboard.text, "A\uFFFD") << "a byte that is no character";
  const HeadlessRun full = run_headless({file}, "F7 \"日\" Shift-Del \"本語日本語\" Shift-Ins");
  EXPECT_TRUE(screen_shows(full, "  Hex: E6 97 A5 E6 9C AC E8 AA 9E E6 97 A5 E6 9C AC E8 AA 9E"));
  EXPECT_EQ(full.beeps, 1);
}

}  // namespace
}  // namespace vorn
