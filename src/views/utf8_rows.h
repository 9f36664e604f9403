// The rows of the Text view when the file reads as UTF-8: each character takes its cells (two
// for a wide one, none for a combining mark, which joins the cell before it), a byte that is no
// character shows as U+FFFD in a colour of its own, and no character is split across rows.
#pragma once

#include <cstdint>

#include "views/text_scan.h"

namespace vorn {

// The most bytes a row takes: a line length of characters of up to 4 bytes. Marks of no width
// past that many bytes start the next row.
inline constexpr std::uint64_t utf8_row_bytes = 4 * static_cast<std::uint64_t>(max_line_length);

// Lays one row out from `offset` into `row` (nothing is drawn without one) and returns where the
// next row starts; the row's bytes must lie in the window as far as the file has them.
std::uint64_t lay_out_utf8_row(const TextScan& scan, std::uint64_t offset, TextRow* row);

}  // namespace vorn
