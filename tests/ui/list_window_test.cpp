/*
 * Checks how lists move, fit and draw. Table-driven cases pin how list_navigate, list_center_on
 * and list_normalize change a ListRecord's top and selection, and how field_text_with_marks and
 * longest_text shape item texts. The ListRun fixture installs the UI hooks, feeds scripted keys to
 * run_menu, simple_menu and fitted_menu, and reads the screen image cell by cell to check texts,
 * colours and window sizes. Tests that let the input run out catch InputExhausted while their
 * windows are still open, read them, then call discard_windows.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "console/key_codes.h"
#include "console/screen.h"
#include "records/settings.h"
#include "ui/list_window.h"
#include "ui/ui_hooks.h"
#include "ui_fixture.h"
#include "image_bytes.h"

namespace vorn {
namespace {

// A list's state before a key: item count, visible rows, first visible item and selected item.
struct Position {
  int count, rows, top, selection;
};

// One navigation case: its name for failure messages, the starting position, the key, and the top
// and selection expected afterwards.
struct NavigationCase {
  const char* name;
  Position before;
  std::uint16_t key;
  int top, selection;
};

// Builds a record from a Position, leaving every other field at its default.
ListRecord list_at(Position p) {
  ListRecord list;
  list.count = p.count;
  list.rows = p.rows;
  list.top = p.top;
  list.selection = p.selection;
  return list;
}

TEST(ListNavigation, KeysMoveTopAndSelection) {
  // Worked numbers for 100 items in 17 rows: End gives top 100 - 17 = 83 and selection 99; PgDn
  // from top 0 moves top to 17 and selection to the last row of that page, 17 + 16 = 33; PgUp puts
  // the selection on the new top.
  const NavigationCase cases[] = {
      {"PgDn on a short list keeps the last item", {3, 3, 0, 2}, key::pgdn, 0, 2},
      {"PgDn on a short list goes to the last item", {3, 3, 0, 0}, key::pgdn, 0, 2},
      {"End shows the last page", {100, 17, 0, 5}, key::end, 83, 99},
      {"PgUp from the last page", {100, 17, 83, 99}, key::pgup, 66, 66},
      {"PgUp near the top stops at 0", {100, 17, 5, 9}, key::pgup, 0, 0},
      {"PgDn a page on", {100, 17, 0, 3}, key::pgdn, 17, 33},
      {"PgDn stops at the last page", {100, 17, 80, 85}, key::pgdn, 83, 99},
      {"Up on the first item", {100, 17, 0, 0}, key::up, 0, 0},
      {"Up above the top scrolls", {100, 17, 10, 10}, key::up, 9, 9},
      {"Down on the last item", {100, 17, 83, 99}, key::down, 83, 99},
      {"Down below the last row scrolls", {100, 17, 0, 16}, key::down, 1, 17},
      {"Home", {100, 17, 50, 60}, key::home, 0, 0},
      {"End on a list shorter than its rows", {5, 17, 0, 0}, key::end, 0, 4},
      {"Down on an empty list", {0, 0, 0, 0}, key::down, 0, 0},
      {"End on an empty list", {0, 0, 0, 0}, key::end, 0, 0},
  };
  for (const NavigationCase& c : cases) {
    ListRecord list = list_at(c.before);
    // The selection is checked twice, as the return value and as the stored field.
    EXPECT_EQ(list_navigate(c.key, list), c.selection) << c.name;
    EXPECT_EQ(list.top, c.top) << c.name;
    EXPECT_EQ(list.selection, c.selection) << c.name;
  }
}

TEST(ListNavigation, NavigationClearsTheQuickSearchText) {
  // The quick search text is global, so it is filled here to see navigation empty it.
  quick_search_text.length = 3;
  ListRecord list = list_at({10, 5, 0, 0});
  list_navigate(key::down, list);
  EXPECT_EQ(quick_search_text.length, 0);
}

// With 17 rows the item goes half a page below the top: 50 - 8 = 42; 95 - 8 = 87 is cut back to
// the last page's top, 83.
TEST(ListNavigation, CenterOn) {
  const struct {
    Position before;
    int index, top, selection;
  } cases[] = {
      {{100, 17, 0, 0}, 50, 42, 50},  // half a page above
      {{100, 17, 0, 0}, 95, 83, 95},  // not past the last page
      {{100, 17, 0, 0}, 8, 0, 8},     // not above the first item
      {{10, 17, 4, 4}, 7, 0, 7},      // everything fits
      {{100, 17, 30, 31}, -1, 30, 31},  // a negative index changes nothing
  };
  for (const auto& c : cases) {
    ListRecord list = list_at(c.before);
    list_center_on(c.index, list);
    EXPECT_EQ(list.top, c.top) << c.index;
    EXPECT_EQ(list.selection, c.selection) << c.index;
  }
}

// Normalize clamps the selection into 0..count-1, then moves top so the selection is visible and
// no page runs past the end: for 10 items in 5 rows, selection 42 becomes 9 and top 9 - 5 + 1 = 5.
TEST(ListNavigation, Normalize) {
  const struct {
    Position before;
    int top, selection;
  } cases[] = {
      {{0, 0, 5, 7}, 0, 0},        // empty
      {{10, 5, 0, 42}, 5, 9},      // selection clamped, scrolled into view
      {{10, 5, -3, -1}, 0, 0},     // negative values
      {{10, 5, 6, 2}, 2, 2},       // above the top
      {{10, 5, 8, 9}, 5, 9},       // top past the last page
      {{10, 17, 3, 4}, 0, 4},      // everything fits
  };
  for (const auto& c : cases) {
    ListRecord list = list_at(c.before);
    EXPECT_EQ(list_normalize(list), c.selection);
    EXPECT_EQ(list.top, c.top);
  }
}

// The field shows the text from the offset; when text is hidden on the left its first cell holds
// the left mark, and when more follows on the right its last cell holds the right mark. With
// offset 2, "cdefgh" loses c and h to the marks and leaves "defg".
TEST(ListTexts, FieldTextWithScrollMarks) {
  EXPECT_EQ(field_text_with_marks("abcdef", 8, 0), "abcdef  ");
  EXPECT_EQ(field_text_with_marks("abcdefghij", 6, 0), "abcde\x1A");
  EXPECT_EQ(field_text_with_marks("abcdefghij", 6, 2), "\x1B" "defg\x1A");
  EXPECT_EQ(field_text_with_marks("abcdefghij", 6, 4), "\x1B" "fghij");
  EXPECT_EQ(field_text_with_marks("abc", 4, 9), "\x1B   ");
  const std::array<std::string_view, 3> texts = {"ab", "abcde", ""};
  // The longest text counts, so the empty entry changes nothing.
  EXPECT_EQ(longest_text(texts), 5);
}

// Reads count cells of the screen image from (row, col) into a string, one byte per cell.
std::string image_text(int row, int col, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(testing::image_byte(row, col + i));
  return text;
}

// Every ListRun test starts with the UI hooks installed.
class ListRun : public UiTest {
 protected:
  ListRun() { install_ui_hooks(); }
};

constexpr std::array<std::string_view, 5> five_items = {"one", "two", "three", "four", "five"};

TEST_F(ListRun, EnterGivesTheSelectedIndexAndEscMinusOne) {
  ListRecord list;
  list_initialise(list, " Pick ", 20);
  list_set_items(list, 5);
  // Down, Down, Up, Down, Down leaves the selection on index 3, which Enter returns.
  console.keys("Down Down Up Down Down Enter");
  EXPECT_EQ(run_menu(list, five_items), 3);
  EXPECT_EQ(list.selection, 3);
  // run_menu closes its window before it returns.
  EXPECT_EQ(open_window_count(), 0);

  console.keys("End Esc");
  EXPECT_EQ(run_menu(list, five_items), -1);
  EXPECT_EQ(list.selection, 4);  // the record keeps its place for the next run
}

TEST_F(ListRun, DrawsTheItemsInTheMenuColours) {
  ListRecord list;
  list_initialise(list, " Pick ", 20);
  list_set_items(list, 5);
  console.keys("Down");  // the list is drawn again after the key; then the input runs out
  // The key makes the list redraw, and the next read throws, so the window is still on the screen
  // for the checks below.
  EXPECT_THROW(run_menu(list, five_items), InputExhausted);
  // 5 rows: the window is 9 high from center_row(9) = 8; its text rows start at 10.
  const int column = center_column(20);
  EXPECT_EQ(image_text(10, column, 21), "one" + std::string(18, ' '));
  EXPECT_EQ(cell_address(10, column)->attribute, 0x31);  // item
  EXPECT_EQ(cell_address(11, column)->attribute, 0x0F);  // selected
  EXPECT_EQ(image_text(9, center_column(28) + 11, 6), " Pick ");
  discard_windows();
}

TEST_F(ListRun, EndKeysCallbackKeysAndOtherKeys) {
  // The arrays are static so they outlive the record's views of them.
  static const std::array<std::uint16_t, 1> end_keys = {key::f2};
  static const std::array<std::uint16_t, 2> callback_keys = {key::f3, 'x'};
  // The counter is static so the lambda, which captures nothing, can reach it; it is reset because
  // a static keeps its value between runs.
  static int callback_calls = 0;
  callback_calls = 0;
  ListRecord list;
  list_initialise(list, "", 20);
  list_set_items(list, 5);
  list.end_keys = end_keys;
  list.callback_keys = callback_keys;
  // Checks that the callback gets the list's rows and width, and turns 'x' into the result 77
  // while any other key keeps the menu running.
  list.key_callback = [](std::uint16_t key, int rows, int width) {
    ++callback_calls;
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(width, 20);
    return key == 'x' ? 77 : list_keep_running;
  };
  static const Keybar bar = compact_bar({0, 2, 3});
  list.keybar = &bar;

  console.keys("F3 q F2");
  // F3 goes to the callback, q beeps, and F2 is an end key, so run_menu returns list_end_key and
  // records F2 as the ending key; the callback runs only for F3.
  EXPECT_EQ(run_menu(list, five_items), list_end_key);
  EXPECT_EQ(list.ending_key, key::f2);
  EXPECT_EQ(callback_calls, 1);
  EXPECT_EQ(console.backend.beeps(), 1);  // 'q' is no key of the list

  console.keys("x");
  EXPECT_EQ(run_menu(list, five_items), 77);
}

TEST_F(ListRun, ItemCallbackAndMissingTexts) {
  ListRecord list;
  list_initialise(list, "", 20);
  list_set_items(list, 3);
  // Index 1 has no text, so its row must show the placeholder.
  list.item_callback = [](int index, void*) -> const char* { return index == 1 ? nullptr : "called"; };
  EXPECT_THROW(run_menu(list), InputExhausted);
  // 3 rows: window from center_row(7) = 9, text rows from 11.
  const int column = center_column(20);
  EXPECT_EQ(image_text(11, column, 6), "called");
  EXPECT_EQ(image_text(12, column, 6), "<NULL>");
  discard_windows();
}

TEST_F(ListRun, MenuTextLongerThanTheWidthIsCutAndMarked) {
  const std::array<std::string_view, 2> items = {"short", "a text much longer than the menu"};
  EXPECT_THROW(simple_menu(items, "", 16), InputExhausted);
  const int column = center_column(16);
  // 2 rows: window from center_row(6) = 10, text rows 12 and 13.
  EXPECT_EQ(testing::image_byte(12, column + 16), ' ');
  EXPECT_EQ(testing::image_byte(13, column + 15), 'g');  // cut to "a text much long"
  EXPECT_EQ(testing::image_byte(13, column + 16), 0x10);
  discard_windows();
}

TEST_F(ListRun, OversizedListsAreFittedWithABeep) {
  ListRecord list;
  list_initialise(list, "", 20);
  list_set_items(list, 5);
  // Both sizes are larger than the screen allows, so run_menu must cut them down and beep.
  list.rows = 40;
  list.width = 200;
  console.keys("Esc");
  run_menu(list, five_items);
  EXPECT_EQ(list.rows, list_height());
  EXPECT_EQ(list.width, message_width());
  EXPECT_EQ(console.backend.beeps(), 1);  // beeps closer than 2 seconds sound once
}

TEST_F(ListRun, FittedMenuIsAsWideAsItsLongestItem) {
  const std::array<std::string_view, 2> items = {"ab", "a text of 26 characters..."};
  console.keys("Down Enter");
  // Down then Enter picks the second item, so fitted_menu returns 1.
  EXPECT_EQ(fitted_menu(items, "T"), 1);
  const std::array<std::string_view, 1> narrow = {"ab"};
  console.keys("Down");
  EXPECT_THROW(fitted_menu(narrow, "T"), InputExhausted);
  // At least 16 wide, as high as a full list: the window is 24 x (17 + 4).
  EXPECT_EQ(newest_window().width, 24);
  EXPECT_EQ(newest_window().height, list_height() + 4);
  discard_windows();
}

TEST_F(ListRun, OwnLoopDrawsRowsColoursAndTheQuickSearchLine) {
  ListRecord list;
  list_set_range(list, 2, 3, 10, 4);
  list_set_colours(list, 0x30, 0x0F, 0x31);
  open_window(list.rows, 40, {}, {}, {}, 'C', list.frame_colour, 0);
  // The two typed characters must appear at the left of the bottom frame when the search line is
  // drawn.
  quick_search_text.text = {'a', 'b'};
  quick_search_text.length = 2;
  const auto text_of = [](int index, void*) -> const char* { return index == 5 ? "five" : "item"; };
  const auto colour_of = [](int index, void*) -> std::uint8_t { return index == 4 ? 0x34 : 0x31; };
  // Row 13 shows index 4 and row 14 index 5, so the four rows from row 11 show items 2 to 5; the
  // colour callback gives index 4 its own colour.
  draw_list_rows(list, true, nullptr, text_of, colour_of);
  EXPECT_EQ(list.row_width, message_width());
  // 4 rows: the window stands from center_row(8) = 9; text rows from 11, the bottom frame at 15.
  const int column = center_column(message_width());
  EXPECT_EQ(image_text(14, column, 5), "five ");
  EXPECT_EQ(cell_address(13, column)->attribute, 0x34);
  EXPECT_EQ(image_text(15, center_column(32), 4), "ab\xB0\xB0");

  // Without a colour callback the selected row, 12, takes the selected colour and the next row the
  // item colour.
  draw_list_rows(list, false, nullptr, text_of);  // the list's own colours
  EXPECT_EQ(cell_address(12, column)->attribute, 0x0F);
  EXPECT_EQ(cell_address(13, column)->attribute, 0x31);
  // The search text is global, so it is emptied for the tests that follow.
  clear_quick_search();
}

}  // namespace
}  // namespace vorn
