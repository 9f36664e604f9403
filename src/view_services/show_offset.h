// Sending a view to an offset: the cursor moves there and the view of the mode places its page
// around it. Each view installs its placement in the table at start-up.
#pragma once

#include <array>
#include <cstdint>

namespace vorn {

struct ViewPlacement {
  // Places the page so that the cursor at `offset` is well inside it.
  void (*place)(std::uint64_t offset) = nullptr;
  // Re-aligns the page after the top offset was set to the cursor.
  void (*realign_top)() = nullptr;
  // Places the page so that the cursor, on the file's last byte, shows on the last page.
  void (*place_end)() = nullptr;
  // Draws the page as placed and returns the view row (0: the row under the status line) that
  // shows the cursor's byte (in the Text view: the first byte of the last match), -1 when no
  // row does.
  int (*draw_page)() = nullptr;
};

// Indexed by mode: 1 Text, 2 Hex, 3 Decode.
extern std::array<ViewPlacement, 4> view_placements;

void show_offset(int mode, std::uint64_t offset);
// top_offset = cursor_offset, the page re-aligned; returns the mode.
int top_at_cursor(int mode);
// Places the view of `mode` on the end of the file (the cursor already on the last byte).
void place_at_end(int mode);
// Draws the view of `mode` now, from inside a command, and returns the row its draw_page
// reports; -1 for a view that cannot draw itself from there.
int draw_view_page(int mode);

}  // namespace vorn
