/*
 * Tests the input histories: their order and duplicate handling, capacity and entry length,
 * file-name histories that keep whole paths, and numbers out of range. It also covers the history
 * menu, the pattern histories with their two display forms, and the input dialogs. The fixture
 * empties every history before installing the UI hooks, so each test sees only its own entries.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/posix_file.h"
#include "ui/input_dialog.h"
#include "ui/input_history.h"
#include "ui/pattern_history.h"
#include "ui/ui_hooks.h"
#include "ui_fixture.h"

namespace vorn {
namespace {

using Texts = std::vector<std::string_view>;

class Histories : public UiTest {
 protected:
  Histories() {
    reset_histories();
    install_ui_hooks();
  }
  bool screen_shows(std::string_view text) const {
    for (int row = 0; row < screen_rows; ++row)
      if (console.row(row).find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(Histories, NewestFirstWithoutDuplicates) {
  const struct {
    const char* name;
    std::vector<const char*> added;
    Texts entries;
  } cases[] = {
      {"newest first", {"a", "b", "c"}, {"c", "b", "a"}},
      {"an equal entry moves to the head", {"abc", "x", "y", "abc"}, {"abc", "y", "x"}},
      {"letter case counts", {"ABC", "abc"}, {"abc", "ABC"}},
      {"empty texts are not added", {"a", ""}, {"a"}},
      {"a history of one text stays one entry", {"z", "z", "z", "z"}, {"z"}},
  };
  for (const auto& c : cases) {
    reset_histories();
    // Every case uses history 12 and first empties all histories, so the entries compared are only
    // the ones that case added.
    for (const char* text : c.added) add_to_history(12, text);
    EXPECT_EQ(history_entries(12), c.entries) << c.name;
  }
}

TEST_F(Histories, CapacityAndEntrySize) {
  // History 12: 16 entries of at most 20 characters.
  for (int i = 0; i < 20; ++i) add_to_history(12, std::to_string(i));
  Texts entries = history_entries(12);
  ASSERT_EQ(entries.size(), 16u);
  EXPECT_EQ(entries.front(), "19");
  EXPECT_EQ(entries.back(), "4");
  // Re-adding the oldest entry leaves one copy of it, at the head.
  add_to_history(12, "4");
  entries = history_entries(12);
  EXPECT_EQ(entries.size(), 16u);
  EXPECT_EQ(std::count(entries.begin(), entries.end(), "4"), 1);
  EXPECT_EQ(entries.front(), "4");
  // A 30-character text is cut to the 20-character entry size, keeping its start.
  add_to_history(12, std::string(30, 'x'));
  EXPECT_EQ(history_entries(12).front(), std::string(20, 'x'));
}

// The histories of file names keep a path of any length the system allows whole: a path cut
// short names another file.
TEST_F(Histories, FileNameHistoriesKeepWholePaths) {
  // longest_path characters is far beyond history 12's entry size. Histories 1, 9, 13 and 14 must
  // still return the text in full.
  const std::string longest(longest_path, 'p');
  for (const int history : {1, 9, 13, 14}) {
    add_to_history(history, longest);
    EXPECT_EQ(history_entries(history).front(), longest) << history;
  }
}

TEST_F(Histories, NumbersOutsideTheRange) {
  // Both numbers are out of range, so the text is dropped and no history gains an entry.
  add_to_history(-1, "a");
  add_to_history(15, "a");
  for (int h = 0; h < history_count; ++h) EXPECT_TRUE(history_entries(h).empty());
  std::string text = "abc";
  EXPECT_THROW(history_menu(15, text), InputExhausted);  // the message waits for a key
  EXPECT_TRUE(screen_shows("No history exists"));
}

TEST_F(Histories, MenuChoosesOrKeepsTheText) {
  add_to_history(3, "first");
  add_to_history(3, "second");
  const struct {
    const char* keys;
    const char* text;
  } cases[] = {{"Down Enter", "first"}, {"Enter", "second"}, {"Esc", "old"}};
  for (const auto& c : cases) {
    std::string text = "old";
    console.keys(c.keys);
    // history_menu returns the length of the text it leaves, whether that is the chosen entry or,
    // on Esc, the old text unchanged.
    EXPECT_EQ(history_menu(3, text), static_cast<int>(std::string_view(c.text).size())) << c.keys;
    EXPECT_EQ(text, c.text) << c.keys;
  }
  std::string text = "kept";
  console.keys("Enter");
  EXPECT_EQ(history_menu(4, text), 4);  // an empty history chooses nothing
}

TEST_F(Histories, PatternsAreKeptAsDigitPairs) {
  constexpr std::array<std::uint8_t, 3> bytes = {0x41, 0x00, 0x0A};
  constexpr std::array<std::uint8_t, 3> wildcards = {0, 1, 0};
  EXPECT_EQ(pattern_digits(bytes, wildcards), "41??0A");
  EXPECT_EQ(pattern_as_pairs("41??0A"), "41 ?? 0A");
  // In the character form each digit pair becomes its character, and a wildcard pair becomes a
  // single ?.
  EXPECT_EQ(pattern_as_characters("41??42"), "A?B");
  add_pattern_to_history(6, bytes, wildcards);
  add_pattern_to_history(6, std::array<std::uint8_t, 1>{0x42}, {});
  add_pattern_to_history(6, bytes, wildcards);
  add_pattern_to_history(5, bytes, wildcards);  // not a pattern history
  // The third add moves the existing entry back to the head, so only one copy remains. History 5
  // is not a pattern history and gains nothing.
  EXPECT_EQ(history_entries(6), (Texts{"41??0A", "42"}));
  EXPECT_TRUE(history_entries(5).empty());
}

TEST_F(Histories, PatternMenuSwitchesFormWithTab) {
  add_pattern_to_history(7, std::array<std::uint8_t, 2>{0x41, 0x42}, {});
  std::string digits = "old";
  const struct {
    const char* keys;
    bool hex_form;
    const char* shown;
  } forms[] = {{"", false, "AB"}, {"", true, "41 42"}, {"Tab", false, "41 42"}, {"Tab", true, "AB"}};
  for (const auto& form : forms) {
    bool hex_form = form.hex_form;
    console.keys(form.keys);
    EXPECT_THROW(pattern_history_menu(7, digits, hex_form), InputExhausted);
    // The entry row begins with the window's double vertical border and a blank, which ties the
    // match to the start of the entry.
    EXPECT_TRUE(screen_shows(std::string("\u2551 ") + form.shown + "  ")) << form.keys << form.shown;
    discard_windows();
  }
  bool hex_form = false;
  console.keys("Esc");
  // Esc returns false and leaves the digits unchanged.
  EXPECT_FALSE(pattern_history_menu(7, digits, hex_form));
  EXPECT_EQ(digits, "old");
  console.keys("Tab Enter");
  // Tab then Enter returns true. The form in use comes back through hex_form, and the entry comes
  // back as plain digits without blanks.
  EXPECT_TRUE(pattern_history_menu(7, digits, hex_form));
  EXPECT_TRUE(hex_form);
  EXPECT_EQ(digits, "4142");
}

TEST_F(Histories, InputDialogs) {
  std::string text = "abc";
  console.keys("\"xyz\" Esc");
  // plain_input returns 0 on Esc and 1 on Enter.
  EXPECT_EQ(plain_input(text, 10, "Title"), 0);
  EXPECT_EQ(text, "abc");  // Esc leaves the text
  console.keys("\"xyz\" Enter");
  EXPECT_EQ(plain_input(text, 10, "Title"), 1);
  EXPECT_EQ(text, "xyz");
  EXPECT_EQ(open_window_count(), 0);

  std::string name;
  console.keys("\"$/VORN.XLT\" Enter");
  EXPECT_EQ(file_name_input("File", name, -1, false), 1);
  // A leading "$/" in a typed file name stands for the program directory.
  EXPECT_EQ(name, program_directory() + "VORN.XLT");

  // A length above input_dialog_limit is refused with a numbered error message, which waits for a
  // key.
  EXPECT_THROW(input_dialog(text, 10, input_dialog_limit + 1, "T", {}, 0, -1, false), InputExhausted);
  EXPECT_TRUE(screen_shows("Error 741"));
}

}  // namespace
}  // namespace vorn
