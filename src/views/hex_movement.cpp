/*
 * Implements the Hex view's cursor keys as arithmetic on a HexPlace (page top, cursor offset)
 * within a HexGeometry of line, page, unit and file size. move_hex_cursor sends each key to a
 * helper that changes the place; Left and Right report when they cannot move, so the caller can
 * beep. Offsets are unsigned, so helpers test before subtracting. line_start masks with line - 1,
 * which needs line to be a power of two; Ctrl-Left/Right can leave top off a line boundary.
 */
#include "views/hex_movement.h"

#include <algorithm>

#include "console/key_codes.h"

namespace vorn {
namespace {

void move_up(HexPlace& p, const HexGeometry& g) {
  // When the cursor leaves the page, the page scrolls a line; if top is under a line, the step is
  // undone: top 3, cursor 18 goes to 2, then back to 18.
  if (p.cursor < g.line) return;
  p.cursor -= g.line;
  if (p.cursor >= p.top) return;
  if (p.top >= g.line) {
    p.top -= g.line;
  } else {
    p.cursor += g.line;
  }
}

void move_down(HexPlace& p, const HexGeometry& g) {
  // Moves only when a byte lies a line below; the page follows once the cursor passes its last
  // row.
  if (p.cursor + g.line < g.size) p.cursor += g.line;
  if (p.cursor >= p.top + g.page) p.top += g.line;
}

bool move_left(HexPlace& p, const HexGeometry& g) {
  if (p.cursor < g.unit) return false;
  p.cursor -= g.unit;
  // With top under a line, the page backs one byte: top 3, cursor 3 becomes top 2, cursor 2.
  if (p.cursor < p.top) p.top -= p.top < g.line ? 1 : g.line;
  return true;
}

bool move_right(HexPlace& p, const HexGeometry& g) {
  // The cursor may step onto offset size, one past the last byte; from there cursor + unit - 1 >=
  // size and the key beeps.
  if (g.size == 0 || p.cursor + g.unit - 1 >= g.size) return false;
  p.cursor += g.unit;
  if (p.cursor >= p.top + g.page) p.top += g.line;
  return true;
}

void shift_page_back(HexPlace& p, const HexGeometry& g) {
  // Slides the page back one unit, pulling the cursor up a line if it would drop below the page;
  // with no room, only the cursor moves.
  if (p.top >= g.unit) {
    p.top -= g.unit;
    if (p.cursor >= p.top + g.page) p.cursor -= g.line;
  } else if (p.cursor >= g.unit) {
    p.cursor -= g.unit;
  }
}

void shift_page_forward(HexPlace& p, const HexGeometry& g) {
  // Stops once top reaches the last byte; the cursor follows when top passes it.
  if (p.top >= g.last()) return;
  p.top += g.unit;
  if (p.cursor < p.top) p.cursor += g.unit;
}

// The first offset of the screen row that holds the cursor (rows may start off a line
// boundary after Ctrl-Left/Right).
std::uint64_t cursor_row_start(const HexPlace& p, const HexGeometry& g) {
  if (p.cursor < p.top) return g.line_start(p.cursor);
  // Rows count from top: top 3, cursor 40 gives 3 + 37/16*16 = 35.
  return p.top + (p.cursor - p.top) / g.line * g.line;
}

void home(HexPlace& p, const HexGeometry& g) {
  // A first Home realigns a shifted page; the next moves the cursor to its line start.
  if (g.line_start(p.top) != p.top) {
    p.top = g.line_start(p.top);
    if (p.cursor >= p.top + g.page) p.top += g.line;
  } else {
    p.cursor = g.line_start(p.cursor);
  }
}

// Clamped to the last byte: size 20, cursor 17 gives min(16 + 15, 19) = 19.
void end(HexPlace& p, const HexGeometry& g) { p.cursor = std::min(cursor_row_start(p, g) + g.line - 1, g.last()); }

void page_up(HexPlace& p, const HexGeometry& g) {
  if (p.top >= g.page) {
    p.top -= g.page;
    cursor_to_last_row(p, g);
  } else {
    // Keeps top's offset within a line, so a shifted page stays shifted.
    p.top %= g.line;
    cursor_to_first_row(p, g);
  }
}

void page_down(HexPlace& p, const HexGeometry& g) {
  // Pages down only when the cursor's column exists on the next page.
  if (p.top + g.page + p.cursor % g.line < g.size) {
    p.top += g.page;
    cursor_to_first_row(p, g);
  } else {
    cursor_to_last_row(p, g);
  }
}

void scroll_line_up(HexPlace& p, const HexGeometry& g) {
  if (p.top < g.line) {
    move_up(p, g);
    return;
  }
  // Taken before top moves, so a cursor on the last row moves up with it.
  const bool on_last_row = p.cursor >= p.top + g.page - g.line;
  p.top -= g.line;
  if (on_last_row) p.cursor -= g.line;
}

void scroll_line_down(HexPlace& p, const HexGeometry& g) {
  // Below the first row only the page scrolls; on the first row the cursor moves with the page if
  // its column exists a line lower.
  if (p.cursor >= p.top + g.line && p.top + g.page < g.size) {
    p.top += g.line;
  } else if (p.cursor % g.line + p.top + g.page < g.size) {
    p.top += g.line;
    p.cursor += g.line;
  } else {
    move_down(p, g);
  }
}

}  // namespace

void cursor_to_first_row(HexPlace& p, const HexGeometry& g) {
  p.cursor = g.line_start(p.top) + p.cursor % g.line;
  if (p.cursor < p.top) p.cursor += g.line;
}

void cursor_to_last_row(HexPlace& p, const HexGeometry& g) {
  if (g.size == 0) return;
  // Size 100, page 368, cursor 5: base 100, cursor 96 + 5 = 101 > 99, so it becomes 85.
  const std::uint64_t base = p.top + g.page < g.last() ? p.top + g.page - g.line : g.size;
  p.cursor = g.line_start(base) + p.cursor % g.line;
  // Past the last byte the cursor goes one line up, or to the last byte when the file has
  // no line above.
  if (p.cursor > g.last()) p.cursor = p.cursor >= g.line ? p.cursor - g.line : g.last();
}

std::uint64_t last_page_top(const HexGeometry& g) {
  if (g.size == 0) return 0;
  // The last line ends where the rounded size would be; the page above it holds page - line.
  const std::uint64_t last_line = g.line_start(g.size - 1);
  const std::uint64_t above = g.page - g.line;
  return last_line <= above ? 0 : last_line - above;
}

bool move_hex_cursor(HexPlace& place, std::uint16_t key, const HexGeometry& geometry, bool& beep) {
  beep = false;
  switch (key) {
    case key::up: move_up(place, geometry); return true;
    case key::down: move_down(place, geometry); return true;
    case key::left: beep = !move_left(place, geometry); return true;
    case key::right: beep = !move_right(place, geometry); return true;
    case key::ctrl_left: shift_page_back(place, geometry); return true;
    case key::ctrl_right: shift_page_forward(place, geometry); return true;
    case key::home: home(place, geometry); return true;
    case key::end: end(place, geometry); return true;
    case key::pgup: page_up(place, geometry); return true;
    case key::pgdn: page_down(place, geometry); return true;
    case key::ctrl_pgup: scroll_line_up(place, geometry); return true;
    case key::ctrl_pgdn: scroll_line_down(place, geometry); return true;
    default: return false;
  }
}

}  // namespace vorn
