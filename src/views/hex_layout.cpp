/*
 * Works out a Hex row's columns from the screen width: the offset digits, then the hex cells, then
 * the character column.
 */
#include "views/hex_layout.h"

namespace vorn {

HexLayout compute_hex_layout(int screen_columns, int rows, bool long_offsets, bool utf16) {
  HexLayout layout;
  layout.offset_width = long_offsets && screen_columns > 88 ? 17 : 8;
  layout.colon_column = layout.offset_width + 2;
  layout.hex_column = layout.offset_width + 5;
  layout.cell_width = utf16 ? 5 : 3;
  layout.unit_size = utf16 ? 2 : 1;
  // UTF-16 rows double to 32 bytes only when 98 columns fit after the first hex digit.
  layout.line_bytes = utf16 && layout.hex_column + 98 <= screen_columns ? 32 : 16;
  const int units = layout.units_per_line();
  // For bytes, hex_column 13 and cell 3 give separator 12 + 3*8 = 36 and character column 13 + 1 +
  // 48 = 62.
  layout.separator_column = layout.hex_column - 1 + layout.cell_width * (units / 2);
  layout.char_column = layout.hex_column + 1 + layout.cell_width * units;
  layout.page_bytes = std::uint64_t{layout.line_bytes} * static_cast<std::uint64_t>(rows);
  return layout;
}

}  // namespace vorn
