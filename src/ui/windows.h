// The window stack: framed pop-up windows with a shadow, closed strictly in reverse order,
// each restoring exactly the cells it covered.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/cell_text.h"

namespace vorn {

// A title, footer or line of a window and its alignment: 'L' left, 'R' right, else centred.
// System text is UTF-8 (a typed filter, a name), the rest CP866.
struct AlignedText {
  std::string_view text;
  char align = 'C';
  bool system_text = false;
};

// Opens a window of `rows` text rows and `width` text columns (plus frame and margins),
// centred and moved down by `shift` rows, with a shadow; it is pushed on the window stack.
void open_window(int rows, int width, AlignedText title, AlignedText footer,
                 std::span<const std::string_view> lines, char line_align, std::uint8_t attr,
                 int shift);
// The same with lines given as cells (text that mixes CP866 texts with system text).
void open_cell_window(int rows, int width, AlignedText title, AlignedText footer, std::span<const CellText> lines,
                      char line_align, std::uint8_t attr, int shift);
// Restores the screen under the newest window and drops it; returns 0.
int close_window();
// Drops every window without restoring what was under it (before a restart).
void close_all_windows();
int open_window_count();
// Forgets every window silently (a new run in the same process).
void discard_windows();

// Where the newest window stands on the screen, frame and margins included.
struct WindowPlace {
  int top = 0;
  int left = 0;
  int height = 0;
  int width = 0;
};
WindowPlace newest_window();

}  // namespace vorn
