// The text window: collects formatted lines (in one list or in two columns that are merged)
// and shows them in a dialog window. Lines beyond the maximum are counted on an overflow line.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/cell_text.h"

namespace vorn {

enum class TextColumn { left, right };

// Empties the collector for at most `max_lines` lines of `width` characters.
void text_window_start(int max_lines, int width);
// Empties both column collectors; the merged lines are 2 x column_width + 3 wide.
void text_window_start_columns(int max_lines, int column_width);
// Adds a line (at most 251 characters); returns the number of lines stored.
int text_window_add(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Adds a line given as cells (a name or path among the program's texts).
int text_window_add_cells(CellText line);
int text_window_add_to(TextColumn column, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Adds "MASK:name" for every bit of `value` from `highest_mask` down to 1 that has a non-empty
// name; `names` holds one NUL-separated name per bit, a name of the single byte 0x01 ends it.
// `value_width` (1, 2 or 4 bytes) sets the digits of the mask.
void text_window_add_flags(TextColumn column, int value_width, std::uint32_t value,
                           std::uint32_t highest_mask, std::string_view names);
// Opens the window with the collected lines (left-aligned, dialog colours) unless none were
// collected, and frees the collector. True when a window was opened; the caller closes it.
bool text_window_show(std::string_view title, std::string_view footer, int shift);
// Shows the window, waits for one key (function keys refused) and closes it.
void text_window_show_and_wait(std::string_view title);

}  // namespace vorn
