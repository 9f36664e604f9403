#include "views/utf8_rows.h"

#include <algorithm>

#include "platform/cp866_unicode.h"
#include "platform/unicode_text.h"

namespace vorn {
namespace {

void put_cell(TextRow* row, int column, char32_t code, std::uint8_t attr) {
  if (row == nullptr) return;
  row->cells[static_cast<std::size_t>(column)] = code;
  row->attrs[static_cast<std::size_t>(column)] = attr;
}

}  // namespace

std::uint64_t lay_out_utf8_row(const TextScan& scan, std::uint64_t offset, TextRow* row) {
  const int length = text_line_length();
  const std::uint64_t last = std::min(scan.size, offset + utf8_row_bytes);
  int column = 0;
  while (offset < last && !scan.line_feed_at(offset)) {
    const std::uint8_t byte = scan.byte(offset);
    if (byte < 0x80) {
      if (column >= length) break;
      if (scan.tabs && byte == tab_code) {
        const int next = std::min((column / tab_stop + 1) * tab_stop, length);
        for (int at = column; at < next; ++at) put_cell(row, at, U' ', scan.colour_at(offset));
        column = next;
      } else {
        // Control characters show as they do in the other tables: as their PC glyphs.
        put_cell(row, column++, cp866_to_unicode(byte), scan.colour_at(offset));
      }
      ++offset;
      continue;
    }
    const Utf8Decoded read = scan.characters.character_at(offset);
    const int cells = read.valid() ? utf8_cells(read.code) : 1;
    if (column + cells > length) break;
    if (!read.valid()) {
      const std::uint8_t colour = scan.colour_at(offset);
      put_cell(row, column++, replacement_character, colour == scan.text_colour ? scan.broken_colour : colour);
      ++offset;
      continue;
    }
    if (cells > 0) {
      const std::uint8_t colour = scan.colour_at(offset);
      put_cell(row, column, visible_character(read.code), colour);
      if (cells == 2) put_cell(row, column + 1, wide_tail, colour);
    }
    column += cells;
    offset += read.length;
  }
  // A line feed right after a full row ends that row: an exactly full line takes no empty row.
  return offset < scan.size && scan.line_feed_at(offset) ? offset + scan.line_feed_bytes : offset;
}

}  // namespace vorn
