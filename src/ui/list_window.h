// List windows and menus: a framed, centred window showing a window of items with one item
// selected, moved by the navigation keys; other keys go to the owner's callback, end the list,
// or are refused.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ui/keybar.h"

namespace vorn {

// The key callback's answer that keeps the list running.
inline constexpr int list_keep_running = -10;
// A selection that Enter does not end the list with.
inline constexpr int reserved_selection = -10;
// run_list results besides an index and a callback's answer.
inline constexpr int list_escaped = -1;
inline constexpr int list_end_key = -2;

struct ListRecord {
  std::int32_t top = 0;        // first visible item
  std::int32_t selection = 0;  // selected item
  std::int32_t count = 0;      // items
  std::int32_t rows = 0;       // visible rows
  std::int32_t row_width = 0;  // width used by draw_list_rows; 0: the message width
  std::int32_t width = 0;      // text width of the window
  std::string_view title;
  std::string_view footer;
  const Keybar* keybar = nullptr;             // nullptr: the blank bar
  std::span<const std::uint16_t> end_keys;       // end the list with list_end_key
  std::span<const std::uint16_t> callback_keys;  // passed to key_callback
  int (*key_callback)(std::uint16_t key, int rows, int width) = nullptr;
  // The text of item `index` when run_list is given no item array; nullptr for none.
  const char* (*item_callback)(int index, void* user_data) = nullptr;
  void* user_data = nullptr;
  std::uint16_t ending_key = 0;  // the end key that ended the list
  bool system_text = false;      // items are UTF-8 text (names, UTF-8 strings), not CP866
  std::uint8_t frame_colour = 0;
  std::uint8_t item_colour = 0;
  std::uint8_t selected_colour = 0;
};

// The typed prefix of the quick search that the names menu and the file browser share; list
// navigation clears it.
struct QuickSearchText {
  std::array<char, 32> text{};
  std::int32_t length = 0;
  std::int32_t tab_presses = 0;
};
extern QuickSearchText quick_search_text;
void clear_quick_search();
// For owners that draw their own frame: true once when the quick search shown last time has
// ended (a move cleared it), so the frame is drawn anew and its line gives way to the footer.
// `shown` carries whether the line is shown from one call to the next.
bool quick_search_ended(bool& shown);

// Zeroes the record, sets the title and the width (the message width for 0 or more).
void list_initialise(ListRecord& list, std::string_view title, int width);
// Top and selection 0, `count` items, as many rows as fit.
void list_set_items(ListRecord& list, int count);
void list_set_range(ListRecord& list, int top, int selection, int count, int rows);
void list_set_colours(ListRecord& list, std::uint8_t frame, std::uint8_t selected, std::uint8_t item);

// Runs the list until Enter (the selected index), Esc (list_escaped), an end key (list_end_key,
// the key in ending_key) or a callback's answer other than list_keep_running. `selection` -1
// keeps the record's selection.
int run_list(ListRecord& list, std::span<const std::string_view> items = {}, int selection = -1);
// run_list in the menu colours.
int run_menu(ListRecord& list, std::span<const std::string_view> items = {}, int selection = -1);
// A menu of `items` `width` wide; the chosen index or -1.
int simple_menu(std::span<const std::string_view> items, std::string_view title, int width);
// A menu as wide as its longest item (16 .. screen_cols - 16) and as high as a full list.
int fitted_menu(std::span<const std::string_view> items, std::string_view title);

// For owners that run their own loop: draws the visible rows into the newest window, with the
// quick-search line in its bottom frame when asked. Colours come from `colour_of` when given.
void draw_list_rows(ListRecord& list, bool quick_search_line, void* context,
                    const char* (*text_of)(int index, void* context),
                    std::uint8_t (*colour_of)(int index, void* context) = nullptr);

// Moves the selection by a navigation key; returns the selection.
int list_navigate(std::uint16_t key, ListRecord& list);
// Selects item `index` and scrolls it to the middle where the list allows.
void list_center_on(int index, ListRecord& list);
// Brings top and selection into range; returns the selection.
int list_normalize(ListRecord& list);

// `width` cells of `text` from character `first`: 0x1B in the first cell when the text starts
// further left, 0x1A in the last when it goes on further right.
std::string field_text_with_marks(std::string_view text, int width, int first);
// The length of the longest of `texts`.
int longest_text(std::span<const std::string_view> texts);
// The cells of the widest of `texts` drawn as system text (UTF-8).
int widest_system_text(std::span<const std::string_view> texts);

}  // namespace vorn
