// Where the parts of a Hex row stand, worked out from the screen width and the file.
#pragma once

#include <cstdint>

namespace vorn {

struct HexLayout {
  int offset_width = 8;     // digits of the offset column (8, or 17 for the 64-bit form)
  int colon_column = 10;
  int hex_column = 13;      // first hex digit
  int cell_width = 3;       // 3 for bytes, 5 for UTF-16 units
  int unit_size = 1;        // bytes per unit: 1, or 2 for UTF-16
  std::uint32_t line_bytes = 16;
  int separator_column = 36;
  int char_column = 62;
  std::uint64_t page_bytes = 16 * 23;

  int units_per_line() const { return static_cast<int>(line_bytes) / unit_size; }
  std::uint64_t line_mask() const { return ~std::uint64_t{line_bytes - 1}; }
};

// The layout of a screen; `long_offsets`: the offset column takes the 64-bit form where the
// screen is wide enough.
HexLayout compute_hex_layout(int screen_columns, int rows, bool long_offsets, bool utf16);

}  // namespace vorn
