/*
 * Runs framed list windows and menus over a ListRecord. run_list fits the record to the screen,
 * normalizes top and selection, opens a window, and then loops: it draws the visible rows and
 * reads a key until list_key_result returns something other than list_keep_running. Menus set the
 * palette colours and then run the list. Owners that run their own loop use draw_list_rows,
 * list_navigate, list_center_on and list_normalize on the same record fields. The quick-search
 * prefix is one global, and list_navigate clears it on every call.
 */
#include "ui/list_window.h"

#include <algorithm>

#include "console/cell_text.h"
#include "console/error_beep.h"
#include "console/key_codes.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "records/settings.h"
#include "ui/windows.h"

namespace vorn {

// One buffer shared by every list owner; list_navigate empties it whatever key it is given.
QuickSearchText quick_search_text;

namespace {

// Drawn in the cell right of a row whose text is wider than the field.
constexpr std::uint8_t cut_mark = 0x10;
// This mark and the next replace the first and last cells in field_text_with_marks.
constexpr std::uint8_t more_left_mark = 0x1B;
constexpr std::uint8_t more_right_mark = 0x1A;
// Fills the whole quick-search line before the typed prefix is drawn over it.
constexpr std::uint8_t quick_search_unused = 0xB0;
// Shown when there is no item array and the callback is missing or returns nullptr.
constexpr std::string_view missing_item = "<NULL>";
constexpr int fitted_menu_min_width = 16;

bool contains(std::span<const std::uint16_t> keys, std::uint16_t key) {
  return std::ranges::find(keys, key) != keys.end();
}

bool is_navigation(std::uint16_t key) {
  return key == key::home || key == key::up || key == key::pgup || key == key::end || key == key::down ||
         key == key::pgdn;
}

// The screen row of text row `row` of the newest window.
int window_text_row(int row) { return newest_window().top + 2 + row; }

// A non-empty `items` wins over item_callback; `index` is not checked here, so callers keep it
// below count.
std::string_view item_text(const ListRecord& list, std::span<const std::string_view> items, int index) {
  if (!items.empty()) return items[static_cast<std::size_t>(index)];
  const char* text = list.item_callback ? list.item_callback(index, list.user_data) : nullptr;
  return text ? std::string_view(text) : missing_item;
}

// Draws at most `rows` items from `top` and stops at count, so a short list leaves the remaining
// rows as they are.
void draw_run_list_rows(const ListRecord& list, std::span<const std::string_view> items) {
  const int column = center_column(list.width);
  for (int row = 0; row < list.rows && list.top + row < list.count; ++row) {
    const int index = list.top + row;
    const std::string_view text = item_text(list, items, index);
    const int screen_row = window_text_row(row);
    const std::uint8_t colour = index == list.selection ? list.selected_colour : list.item_colour;
    if (list.system_text) put_system_text_field(screen_row, column, text, list.width, ' ', colour);
    else put_text_field(screen_row, column, text, list.width, ' ', colour);
    // System text is measured in cells and CP866 text at one cell a byte. For example, 25 cells in
    // a 20-wide field gets the cut mark.
    const int cells = list.system_text ? system_text_width(text) : static_cast<int>(text.size());
    put_char(screen_row, column + list.width, cells > list.width ? cut_mark : ' ');
  }
}

// Corrects rows and width that the screen cannot hold, with a beep.
void fit_list_to_screen(ListRecord& list) {
  // Negative or too many rows, and zero, negative or too wide widths, are replaced by the screen
  // limits.
  if (list.rows > list_height() || list.rows < 0) {
    list.rows = list_height();
    error_beep();
  }
  if (list.width > message_width() || list.width <= 0) {
    list.width = message_width();
    error_beep();
  }
}

// What a key does to a running list: a result that ends it, or list_keep_running.
int list_key_result(ListRecord& list, std::uint16_t key) {
  // A selection equal to reserved_selection makes Enter keep the list running.
  if (key == key::enter) return list.selection == reserved_selection ? list_keep_running : list.selection;
  if (key == key::esc) return list_escaped;
  // Navigation is checked before the callback and end keys, so a navigation key listed there never
  // reaches them; a key in both lists goes to the callback.
  if (is_navigation(key)) return list_keep_running;
  if (contains(list.callback_keys, key))
    return list.key_callback ? list.key_callback(key, list.rows, list.width) : list_keep_running;
  if (contains(list.end_keys, key)) {
    list.ending_key = key;
    return list_end_key;
  }
  // Every other key is refused with a beep.
  error_beep();
  return list_keep_running;
}

// The line is as wide as the whole 32-byte buffer, centred on the row second from the bottom of
// the newest window; only `length` bytes of typed text cover the fill.
void draw_quick_search_line(const ListRecord& list) {
  const WindowPlace window = newest_window();
  const int width = static_cast<int>(quick_search_text.text.size());
  const int column = center_column(width);
  const int row = window.top + window.height - 2;
  fill_cells(row, column, width, quick_search_unused, list.frame_colour);
  put_text(row, column, std::string_view(quick_search_text.text.data(), static_cast<std::size_t>(quick_search_text.length)),
           width);
}

}  // namespace

void clear_quick_search() { quick_search_text = {}; }

// Example: length 3 gives false and leaves shown true. After a move clears the text, the next call
// gives true and shown false, and the call after that gives false.
bool quick_search_ended(bool& shown) {
  const bool ended = shown && quick_search_text.length == 0;
  shown = quick_search_text.length > 0;
  return ended;
}

void list_initialise(ListRecord& list, std::string_view title, int width) {
  list = {};
  list.title = title;
  // Only a width of 0 becomes the message width; a negative width passes through here and
  // fit_list_to_screen corrects it later with a beep.
  list.width = width == 0 ? message_width() : std::min(width, message_width());
}

void list_set_items(ListRecord& list, int count) {
  list.top = 0;
  list.selection = 0;
  list.count = count;
  // A list shorter than the screen gets only as many rows as items.
  list.rows = std::min(count, list_height());
}

void list_set_range(ListRecord& list, int top, int selection, int count, int rows) {
  list.top = top;
  list.selection = selection;
  list.count = count;
  // Rows are capped at the screen height but not at count; top and selection are left for
  // list_normalize.
  list.rows = std::min(rows, list_height());
}

void list_set_colours(ListRecord& list, std::uint8_t frame, std::uint8_t selected, std::uint8_t item) {
  list.frame_colour = frame;
  list.selected_colour = selected;
  list.item_colour = item;
}

int run_list(ListRecord& list, std::span<const std::string_view> items, int selection) {
  // Fitting must come first, so that normalizing uses the corrected rows.
  fit_list_to_screen(list);
  if (selection >= 0) list.selection = selection;
  list_normalize(list);
  save_cursor();
  open_window(list.rows, list.width, {list.title, 'C'}, {list.footer, 'C'}, {}, 'C', list.frame_colour, 0);
  int result = list_keep_running;
  // Every key redraws the rows, so a callback's changes to the record show on the next pass.
  while (result == list_keep_running) {
    draw_run_list_rows(list, items);
    result = list_key_result(list, read_list_key(list.keybar, list));
  }
  close_window();
  restore_cursor();
  return result;
}

int run_menu(ListRecord& list, std::span<const std::string_view> items, int selection) {
  // Overwrites any colours already in the record.
  list_set_colours(list, palette_colour(palette_index::list_frame), palette_colour(palette_index::list_selected),
                   palette_colour(palette_index::list_item));
  return run_list(list, items, selection);
}

int simple_menu(std::span<const std::string_view> items, std::string_view title, int width) {
  // A fresh record has no end keys or callback keys and selection 0, so only Enter (the index) or
  // Esc (-1) can end it.
  ListRecord list;
  list_initialise(list, title, width);
  list_set_items(list, static_cast<int>(items.size()));
  return run_menu(list, items);
}

int fitted_menu(std::span<const std::string_view> items, std::string_view title) {
  ListRecord list;
  // std::clamp needs screen_cols - 16 to be at least 16; list_initialise then also caps the width
  // at the message width.
  list_initialise(list, title, std::clamp(longest_text(items), fitted_menu_min_width, screen_cols - 16));
  list_set_items(list, static_cast<int>(items.size()));
  // Full list height even when there are fewer items, unlike list_set_items.
  list.rows = list_height();
  return run_menu(list, items);
}

void draw_list_rows(ListRecord& list, bool quick_search_line, void* context,
                    const char* (*text_of)(int index, void* context),
                    std::uint8_t (*colour_of)(int index, void* context)) {
  // Writes the default back into the record, so later calls keep it.
  if (list.row_width == 0) list.row_width = message_width();
  if (quick_search_line) draw_quick_search_line(list);
  for (int row = 0; row < list.rows && list.top + row < list.count; ++row) {
    const int index = list.top + row;
    // `text_of` must be non-null; it is called once for each visible row.
    const std::uint8_t colour = colour_of ? colour_of(index, context)
                                          : (index == list.selection ? list.selected_colour : list.item_colour);
    if (list.system_text) {
      put_system_text_field(window_text_row(row), center_column(list.row_width), text_of(index, context),
                            list.row_width, ' ', colour);
    } else {
      put_centered_field(window_text_row(row), text_of(index, context), list.row_width, colour);
    }
  }
}

int list_navigate(std::uint16_t key, ListRecord& list) {
  // Cleared for every key, including one that moves nothing.
  clear_quick_search();
  const int c = list.count;
  const int h = list.rows;
  int& t = list.top;
  int& s = list.selection;
  if (key == key::home) {
    t = 0;
    s = 0;
  } else if (key == key::up) {
    if (s > 0) {
      --s;
      if (s < t) --t;
    }
  } else if (c == 0) {
    return s;
  } else if (key == key::pgup) {
    t = std::max(t - h, 0);
    s = t;
  } else if (key == key::end) {
    s = c - 1;
    // Example: count 50 and rows 20 give selection 49 and top 30; count 5 gives top 0.
    t = c - 1 < h ? 0 : c - h;
  } else if (key == key::down) {
    if (s + 1 < c) {
      ++s;
      // Scrolls one row once the selection passes the last visible row (top + rows).
      if (s >= h + t) ++t;
    }
  } else if (key == key::pgdn) {
    if (h < c) {
      // Example: count 50, rows 20, top 25 gives top min(45, 30) = 30 and selection 49; a list
      // that fits keeps its top and only selects the last item.
      t = std::min(t + h, c - h);
      s = t + h - 1;
    } else {
      s = c - 1;
    }
  }
  return s;
}

void list_center_on(int index, ListRecord& list) {
  // A negative index is ignored, but an index of count or more is not checked.
  if (index < 0) return;
  const int c = list.count;
  const int h = list.rows;
  // Example: count 100, rows 20, index 50 gives top 40; index 95 gives min(85, 80) = 80.
  if (h < c) list.top = std::min(index > h / 2 ? index - h / 2 : 0, c - h);
  else list.top = 0;
  list.selection = index;
}

int list_normalize(ListRecord& list) {
  const int c = list.count;
  const int h = list.rows;
  int& t = list.top;
  int& s = list.selection;
  if (c == 0) {
    t = 0;
    s = 0;
    return s;
  }
  s = std::clamp(s, 0, c - 1);
  t = std::max(t, 0);
  // Scrolls the least distance that brings the selection into view.
  if (s >= t + h) t = s - h + 1;
  else if (s < t) t = s;
  // When the window runs past the end, the selection goes to the last row. Example: count 30, rows
  // 20, top 15, selection 25 gives top 6.
  if (t > 0 && t + h > c) t = s < h ? 0 : s - h + 1;
  return s;
}

std::string field_text_with_marks(std::string_view text, int width, int first) {
  if (width <= 0) return {};
  // A negative `first` counts as 0, and one past the end shows only spaces.
  const auto start = std::min(static_cast<std::size_t>(std::max(first, 0)), text.size());
  const std::string_view shown = text.substr(start);
  std::string field(static_cast<std::size_t>(width), ' ');
  std::ranges::copy(shown.substr(0, field.size()), field.begin());
  // Example: "abcdefghij", width 5, first 3 copies "defgh", then the left mark replaces 'd' and
  // the right mark replaces 'h'.
  if (first > 0) field.front() = static_cast<char>(more_left_mark);
  if (shown.size() > field.size()) field.back() = static_cast<char>(more_right_mark);
  return field;
}

// Counts bytes, not cells; widest_system_text measures cells.
int longest_text(std::span<const std::string_view> texts) {
  std::size_t longest = 0;
  for (const std::string_view text : texts) longest = std::max(longest, text.size());
  return static_cast<int>(longest);
}

int widest_system_text(std::span<const std::string_view> texts) {
  int widest = 0;
  for (const std::string_view text : texts) widest = std::max(widest, system_text_width(text));
  return widest;
}

}  // namespace vorn
