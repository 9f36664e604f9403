/*
 * Draws the Decode page from the current file's top offset. Each row gets its name or offset, the
 * decoded instruction with its bytes, then colouring and highlight, and is shown. Each line's
 * start goes into decode_line_table, which the movement keys read. Jump labels are cleared first
 * because decode_at adds those of the lines it writes. The page end and the target marks follow
 * once the rows are done.
 */
#include "disasm/decode_page.h"

#include <span>
#include <string_view>

#include "view_services/annotation_hooks.h"
#include "records/file_ring.h"
#include "view_services/offset_text.h"
#include "records/settings.h"
#include "disasm/decode_colouring.h"
#include "disasm/decode_lines.h"
#include "file/file_context.h"
#include "nav/jump_labels.h"

namespace vorn {
namespace {

// Replaces the colon when a name is cut.
constexpr char cut_mark = 0x1A;

// The name of the offset (cut with a mark when longer than the offset field), or the offset
// text and its colon.
void put_left_part(DecodeLine& line, std::uint64_t offset, const DecodeColumns& columns) {
  if (const char* name = name_at(offset)) {
    const std::string_view text(name);
    // With an offset width of 8, a name fills columns 1..9 and the colon or cut mark lands on
    // column 10, the colon column.
    const auto room = static_cast<std::size_t>(columns.offset_width + 1);
    const int end = line.put_text(1, text.substr(0, room));
    line.put(end, text.size() > room ? cut_mark : ':');
    return;
  }
  char digits[24];
  line.put_text(1, offset_text(offset, ' ', offset_flags::width_by_screen | offset_flags::terminate, digits));
  line.put(columns.colon, ':');
}

void show_line(const DecodeLine& line, int row) {
  // Passes the whole view width, so the columns past the text show the blanks and normal colour
  // that clear left.
  put_text_colored(row, view_left, std::string_view(line.chars.data(), static_cast<std::size_t>(view_width)), view_width,
                   std::span(line.attrs.data(), static_cast<std::size_t>(view_width)));
}

}  // namespace

void draw_decode_page() {
  FileState& state = current_file();
  const std::uint64_t size = file_context.file_size;
  const DecodeColumns columns = decode_columns();
  const std::uint8_t normal = palette_colour(palette_index::view_text);
  DecodeLineTable& table = decode_line_table;
  static DecodeLine line;
  // Must come before decoding, since decode_at adds the labels of this page's operands.
  clear_jump_labels();
  table.count = 0;
  std::uint64_t offset = state.top_offset;
  // Stops at the last view row or at the file's end, whichever comes first.
  while (table.count < view_rows && offset < size) {
    table.starts[static_cast<std::size_t>(table.count)] = offset;
    line.clear(normal);
    put_left_part(line, offset, columns);
    const int length = decode_at(offset, &line, true);
    colour_decode_line(line.text(), line.attributes(), columns.text);
    highlight_decode_line(line.text(), line.attributes(), columns.text);
    show_line(line, 1 + table.count++);
    // Each line advances by its instruction's length, 1..15 bytes.
    offset += static_cast<std::uint64_t>(length);
  }
  // Past the end of the file only the cursor's line shows, with its offset alone.
  if (table.count < view_rows && offset == state.cursor_offset) {
    table.starts[static_cast<std::size_t>(table.count)] = offset;
    line.clear(normal);
    put_left_part(line, offset, columns);
    show_line(line, 1 + table.count++);
  }
  // The page end excludes that extra line; the table and the file state both keep it for the
  // movement keys.
  table.page_end = offset;
  state.page_end = offset;
  // Blanks the rows left below the page.
  clear_view_rows(1 + table.count, view_rows - table.count, normal);
  show_target_marks(std::span(table.starts.data(), static_cast<std::size_t>(table.count)), offset);
}

}  // namespace vorn
