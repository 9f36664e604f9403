// The cursor keys of the Hex view as arithmetic on the top and cursor offsets, apart from
// drawing so that every rule can be checked on its own.
#pragma once

#include <cstdint>

namespace vorn {

struct HexPlace {
  std::uint64_t top = 0;
  std::uint64_t cursor = 0;
  friend bool operator==(const HexPlace&, const HexPlace&) = default;
};

struct HexGeometry {
  std::uint64_t line = 16;        // L: bytes per line
  std::uint64_t page = 16 * 23;   // P: bytes per page
  std::uint64_t unit = 1;         // s: 1, or 2 for UTF-16
  std::uint64_t size = 0;         // S: file size
  std::uint64_t last() const { return size == 0 ? 0 : size - 1; }
  std::uint64_t line_start(std::uint64_t offset) const { return offset & ~(line - 1); }
};

// Moves by a cursor key; returns false when the key is not a movement key of the view.
// `beep` is set when the key cannot move.
bool move_hex_cursor(HexPlace& place, std::uint16_t key, const HexGeometry& geometry, bool& beep);

// The top of the last page: the file's size rounded up to a whole line, less a page; 0 when the
// file fits on one page. Sizes up to 2^64 - 1 do not overflow the rounding.
std::uint64_t last_page_top(const HexGeometry& geometry);

// The cursor's column kept, the cursor put on the first or the last row of the page.
void cursor_to_first_row(HexPlace& place, const HexGeometry& geometry);
void cursor_to_last_row(HexPlace& place, const HexGeometry& geometry);

}  // namespace vorn
