#include "views/hex_page.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "console/screen.h"
#include "view_services/annotation_hooks.h"
#include "records/file_ring.h"
#include "view_services/offset_text.h"
#include "records/settings.h"
#include "file/buffer_window.h"
#include "file/file_context.h"
#include "ui/format_text.h"
#include "views/block.h"
#include "views/code_pages.h"
#include "views/display_translation.h"
#include "views/window_utf8.h"
#include "platform/cp866_unicode.h"
#include "platform/unicode_text.h"

namespace vorn {
namespace {

constexpr char hex_digits[] = "0123456789ABCDEF";
constexpr int name_distance = 4;  // rows between the cursor's row and its name

// One row of the view being built: characters and attributes, view_width cells.
struct RowCells {
  std::array<char, max_screen_cols> text{};
  std::array<std::uint8_t, max_screen_cols> attrs{};

  void clear(std::uint8_t attr) {
    text.fill(' ');
    attrs.fill(attr);
  }
  void put(int column, char character) {
    if (column >= 0 && column < view_width) text[static_cast<std::size_t>(column)] = character;
  }
  void colour(int column, int count, std::uint8_t attr) {
    for (int i = 0; i < count; ++i) {
      if (column + i >= 0 && column + i < view_width) attrs[static_cast<std::size_t>(column + i)] = attr;
    }
  }
  void put_hex(int column, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value >>= 4) put(column + i, hex_digits[value & 0xF]);
  }
  void show(int screen_row) const {
    put_text_colored(screen_row, view_left, std::string_view(text.data(), static_cast<std::size_t>(view_width)),
                     view_width, std::span(attrs.data(), static_cast<std::size_t>(view_width)));
  }
};

std::uint8_t unit_colour(std::uint64_t offset) {
  if (offset == current_file().cursor_offset) return palette_colour(palette_index::view_cursor);
  if (in_block(offset)) return palette_colour(palette_index::hex_block);
  if (is_fixup_byte(offset)) return palette_colour(palette_index::fixup_bytes);
  return palette_colour(palette_index::view_text);
}

// What drawing the units of a page reads, taken once a page: the window, the file's size and
// the display translation. Bytes outside the window read as 0.
struct PageUnits {
  const std::uint8_t* window = buffer_window.bytes.data();
  std::uint64_t window_start = current_file().buffer_start;
  std::uint64_t window_end = current_file().buffer_end;
  std::uint64_t size = file_context.file_size;
  const std::uint8_t* shown_bytes = display_bytes().data();
  const std::uint8_t* shown_units;

  explicit PageUnits(const HexLayout& layout) : shown_units(layout.unit_size == 2 ? display_units().data() : nullptr) {}
  std::uint8_t byte(std::uint64_t offset) const {
    return offset >= window_start && offset < window_end ? window[offset - window_start] : 0;
  }
};

void put_separators(RowCells& row, const HexLayout& layout) {
  row.put(layout.separator_column, settings.hex_separator);
  if (layout.units_per_line() < 16) return;
  row.put(layout.separator_column - 4 * layout.cell_width, settings.hex_separator);
  row.put(layout.separator_column + 4 * layout.cell_width, settings.hex_separator);
}

void put_unit(RowCells& row, const HexLayout& layout, const PageUnits& units, int index, std::uint64_t offset) {
  const int hex_at = layout.hex_column + index * layout.cell_width;
  const int char_at = layout.char_column + index;
  const std::uint8_t attr = unit_colour(offset);
  row.colour(hex_at, layout.cell_width - 1, attr);
  row.colour(char_at, 1, attr);
  if (offset >= units.size) return;
  const std::uint8_t low = units.byte(offset);
  if (layout.unit_size == 1) {
    row.put_hex(hex_at, low, 2);
    row.put(char_at, static_cast<char>(units.shown_bytes[low]));
    return;
  }
  const auto unit = static_cast<std::uint16_t>(low | units.byte(offset + 1) << 8);
  row.put_hex(hex_at, unit, 4);
  row.put(char_at, static_cast<char>(units.shown_units[unit]));
}

void draw_row(RowCells& row, const HexLayout& layout, const PageUnits& units, std::uint64_t offset) {
  row.clear(palette_colour(palette_index::view_text));
  char offset_digits[24];
  offset_text(offset, ' ', offset_flags::width_by_screen | offset_flags::terminate, offset_digits);
  for (std::size_t i = 0; offset_digits[i] != 0; ++i) row.put(1 + static_cast<int>(i), offset_digits[i]);
  row.put(layout.colon_column, ':');
  put_separators(row, layout);
  for (int i = 0; i < layout.units_per_line(); ++i) {
    const std::uint64_t unit_offset = offset + static_cast<std::uint64_t>(i * layout.unit_size);
    if (unit_offset > units.size) break;
    put_unit(row, layout, units, i, unit_offset);
  }
}

// What the character column shows of UTF-8 text: each character at its first byte (a wide one
// over two cells, or "…" where its row has only one left; a mark of no width on a dotted
// circle), the cells of its other bytes as a quiet "·", and a byte that is no character as
// U+FFFD. The row may start inside a character that began on the row above.
constexpr char32_t later_byte_mark = U'\u00B7';
constexpr char32_t cut_wide_mark = U'\u2026';
constexpr char32_t lone_mark_base = U'\u25CC';

char32_t first_cell(const Utf8Decoded& read, std::uint8_t byte) {
  if (byte < 0x80) return cp866_to_unicode(byte);
  if (!read.valid()) return replacement_character;
  return utf8_cells(read.code) == 0 ? lone_mark_base : visible_character(read.code);
}

// The few bytes past the end of the buffer window that a character crossing it still takes,
// read straight from the file (none at the end of the file), so that such a character shows
// whole rather than as broken bytes.
struct BytesPastWindow {
  std::array<std::uint8_t, longest_utf8_sequence - 1> bytes{};
  std::size_t count = 0;

  explicit BytesPastWindow(const WindowUtf8& characters) {
    const auto wanted = static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes.size(), file_context.file_size - characters.end));
    if (wanted > 0 && read_at(characters.end, bytes.data(), wanted) == wanted) count = wanted;
  }
};

// The character at `at`, read on past the window's end when it crosses it.
Utf8Decoded character_across_window(const WindowUtf8& characters, const BytesPastWindow& past, std::uint64_t at) {
  const std::span<const std::uint8_t> inside = characters.bytes_from(at);
  if (inside.size() >= longest_utf8_sequence || past.count == 0 || inside.empty()) return characters.character_at(at);
  std::array<std::uint8_t, 2 * longest_utf8_sequence> joined{};
  const auto tail = std::ranges::copy(inside, joined.begin()).out;
  const std::size_t length = std::min(inside.size() + past.count, longest_utf8_sequence);
  std::ranges::copy(std::span(past.bytes).first(past.count), tail);
  const Utf8Decoded read = decode_utf8(std::span<const std::uint8_t>(joined).first(length));
  return read.status == Utf8Status::incomplete ? Utf8Decoded{} : read;
}

void put_utf8_characters(int screen_row, const HexLayout& layout, std::uint64_t offset) {
  const WindowUtf8 characters;
  const std::uint8_t text_colour = palette_colour(palette_index::view_text);
  const std::uint64_t row_end = offset + layout.line_bytes;
  const std::uint64_t end = std::min(row_end, characters.end);
  ScreenCell* cells = cell_address(screen_row, view_left + layout.char_column);
  // Only a row that reaches the window's end can hold a character that crosses it.
  const std::optional<BytesPastWindow> past =
      row_end + longest_utf8_sequence > characters.end ? std::optional<BytesPastWindow>(characters) : std::nullopt;
  for (std::uint64_t at = characters.character_start(offset); at < end;) {
    const Utf8Decoded read = past ? character_across_window(characters, *past, at) : characters.character_at(at);
    const std::uint64_t length = read.valid() ? read.length : 1;
    for (std::uint64_t byte = std::max(at, offset); byte < std::min(at + length, end); ++byte) {
      ScreenCell& cell = cells[byte - offset];
      if (byte == at) {
        cell.character = first_cell(read, *characters.bytes_from(at).data());
        if (!read.valid() && cell.attribute == text_colour) cell.attribute = broken_byte_colour(text_colour);
      } else {
        cell.character = later_byte_mark;
        if (cell.attribute == text_colour) cell.attribute = quiet_colour(text_colour);
      }
    }
    if (at >= offset && read.valid() && utf8_cells(read.code) == 2) {
      if (at + 1 < row_end) {
        cells[at + 1 - offset].character = wide_tail;
      } else {
        cells[at - offset].character = cut_wide_mark;
      }
    }
    at += length;
  }
}

void put_annotation(int row, int column, std::string_view text) {
  const int width = std::min<int>(static_cast<int>(text.size()), screen_cols - column);
  if (width > 0) put_text_attr(row, column, text, width, palette_colour(palette_index::hex_names));
}

// The user's name and comment of the cursor's offset, a few rows away from the cursor's row.
// The file's symbols are left to the Decode view and the names menu: reading them could
// hold up the first frame of a large library.
void draw_cursor_annotations(const HexLayout& layout) {
  if (!is_on(settings.show_names)) return;
  const FileState& state = current_file();
  const char* name = users_name_at(state.cursor_offset);
  const char* comment = comment_at(state.cursor_offset);
  if (name == nullptr && comment == nullptr) return;
  if (state.cursor_offset < state.top_offset || state.cursor_offset >= state.page_end) return;
  const auto cursor_row = static_cast<int>((state.cursor_offset - state.top_offset) / layout.line_bytes);
  const int row = 1 + (cursor_row + 6 < screen_rows ? cursor_row + name_distance : cursor_row - name_distance);
  const int column = view_left + layout.hex_column - 1;
  if (name != nullptr) put_annotation(row, column, name);
  if (comment != nullptr) {
    put_annotation(name != nullptr ? row + 1 : row, column, format_text("; %s", comment));
  }
}

}  // namespace

void draw_hex_page(const HexLayout& layout) {
  FileState& state = current_file();
  const std::uint64_t size = file_context.file_size;
  RowCells row;
  const PageUnits units(layout);
  const bool utf8 = utf8_mode();
  std::uint64_t offset = state.top_offset;
  int rows_drawn = 0;
  while (rows_drawn < view_rows && offset <= size) {
    if (offset < size || offset == state.cursor_offset) {
      draw_row(row, layout, units, offset);
      row.show(1 + rows_drawn);
      if (utf8) put_utf8_characters(1 + rows_drawn, layout, offset);
      ++rows_drawn;
      offset += layout.line_bytes;
    } else {
      offset += static_cast<std::uint64_t>(layout.unit_size);
    }
  }
  state.page_end = offset;
  clear_view_rows(1 + rows_drawn, view_rows - rows_drawn, palette_colour(palette_index::view_text));
  draw_cursor_annotations(layout);
}

}  // namespace vorn
