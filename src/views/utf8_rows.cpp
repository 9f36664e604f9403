#include "views/utf8_rows.h"

#include <algorithm>
#include <span>
#include <type_traits>

#include "platform/cp866_unicode.h"
#include "platform/unicode_text.h"
#include "views/character_looks.h"

namespace vorn {
namespace {

// A character of `length` bytes as a row reads it from `bytes`, which hold the rest of what is
// read: one that they cut short counts as broken.
template <std::uint8_t length>
[[gnu::always_inline]] inline Utf8Decoded whole_character(std::span<const std::uint8_t> bytes, Utf8LeadRule rule) {
  const Utf8Decoded read = decode_utf8_of_length<length>(bytes.first(std::min(bytes.size(), longest_utf8_sequence)), rule);
  return read.status == Utf8Status::incomplete ? Utf8Decoded{} : read;
}

// A row's bytes read straight from the window, for a row that lies in it with the 3 bytes after
// it, which its last character may take, and holds no part of the last match: the common case.
// A character is read from 4 bytes without looking where the window ends.
struct WindowBytes {
  const std::uint8_t* window;
  std::uint64_t window_start;
  std::uint8_t colour;

  std::uint8_t byte(std::uint64_t offset) const { return window[offset - window_start]; }
  template <std::uint8_t length>
  Utf8Decoded character_of_length(std::uint64_t offset, Utf8LeadRule rule) const {
    return whole_character<length>(std::span(window + (offset - window_start), longest_utf8_sequence), rule);
  }
  std::uint8_t colour_at(std::uint64_t) const { return colour; }
};

// A row's bytes read through the scan's checks: bytes outside the window read as 0, and the
// units inside the last match take its colour.
struct CheckedBytes {
  const TextScan& scan;

  std::uint8_t byte(std::uint64_t offset) const { return scan.byte(offset); }
  template <std::uint8_t length>
  Utf8Decoded character_of_length(std::uint64_t offset, Utf8LeadRule rule) const {
    const std::span<const std::uint8_t> bytes = scan.characters.bytes_from(offset);
    return bytes.empty() ? Utf8Decoded{} : whole_character<length>(bytes, rule);
  }
  std::uint8_t colour_at(std::uint64_t offset) const { return scan.colour_at(offset); }
};

void put_cell(TextRow* row, int column, char32_t code, std::uint8_t attr) {
  if (row == nullptr) return;
  row->cells[static_cast<std::size_t>(column)] = code;
  row->attrs[static_cast<std::size_t>(column)] = attr;
}

// What became of a character of 2-4 bytes the layout read.
enum class Placing : std::uint8_t { placed, row_full, broken };

template <typename Bytes>
std::uint64_t lay_out(const TextScan& scan, const Bytes& bytes, std::uint64_t offset, std::uint64_t last, TextRow* row) {
  const int length = text_line_length();
  const auto line_feed_first = static_cast<std::uint8_t>(scan.line_feed.first);
  int column = 0;
  // Puts a character read at `offset` in its cells when it is whole and fits the row.
  const auto place = [&](const Utf8Decoded& read) {
    if (!read.valid()) return Placing::broken;
    const CharacterLook& look = look_of(read.code);
    if (column + look.cells > length) return Placing::row_full;
    if (look.cells > 0) {
      const std::uint8_t colour = bytes.colour_at(offset);
      put_cell(row, column, look.shown, colour);
      if (look.cells == 2) put_cell(row, column + 1, wide_tail, colour);
    }
    column += look.cells;
    return Placing::placed;
  };
  while (offset < last) {
    const std::uint8_t byte = bytes.byte(offset);
    if (byte < 0x80) {
      if (byte == line_feed_first && scan.line_feed_at(offset)) break;
      if (column >= length) break;
      if (scan.tabs && byte == tab_code) {
        const int next = std::min((column / tab_stop + 1) * tab_stop, length);
        for (int at = column; at < next; ++at) put_cell(row, at, U' ', bytes.colour_at(offset));
        column = next;
      } else {
        // Control characters show as they do in the other tables: as their PC glyphs.
        put_cell(row, column++, cp866_to_unicode(byte), bytes.colour_at(offset));
      }
      ++offset;
      continue;
    }
    // Each length takes a path of its own that steps on by a constant, so the next character's
    // bytes are read while this one is still being decoded and looked up.
    const Utf8LeadRule rule = utf8_lead_rules[byte];
    const auto step = [&](auto bytes_long) {
      const Placing placing = place(bytes.template character_of_length<bytes_long()>(offset, rule));
      if (placing == Placing::placed) offset += bytes_long();
      return placing;
    };
    Placing placing = Placing::broken;
    switch (rule.length) {
      case 2: placing = step(std::integral_constant<std::uint8_t, 2>{}); break;
      case 3: placing = step(std::integral_constant<std::uint8_t, 3>{}); break;
      case 4: placing = step(std::integral_constant<std::uint8_t, 4>{}); break;
      default: break;
    }
    if (placing == Placing::placed) continue;
    if (placing == Placing::row_full || column + 1 > length) break;
    const std::uint8_t colour = bytes.colour_at(offset);
    put_cell(row, column++, replacement_character, colour == scan.text_colour ? scan.broken_colour : colour);
    ++offset;
  }
  // A line feed right after a full row ends that row: an exactly full line takes no empty row.
  return offset < scan.size && scan.line_feed_at(offset) ? offset + scan.line_feed_bytes : offset;
}

bool match_within(const TextScan& scan, std::uint64_t from, std::uint64_t to) {
  return scan.match_offset != no_offset && scan.match_length > 0 && scan.match_offset < to &&
         scan.match_offset + scan.match_length > from;
}

}  // namespace

std::uint64_t lay_out_utf8_row(const TextScan& scan, std::uint64_t offset, TextRow* row) {
  const std::uint64_t last = std::min(scan.size, offset + utf8_row_bytes);
  const std::uint64_t end = scan.characters.end;
  if (offset >= scan.window_start && last + longest_utf8_sequence - 1 <= end && !match_within(scan, offset, last)) {
    return lay_out(scan, WindowBytes{scan.window, scan.window_start, scan.text_colour}, offset, last, row);
  }
  return lay_out(scan, CheckedBytes{scan}, offset, last, row);
}

}  // namespace vorn
