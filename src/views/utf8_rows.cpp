#include "views/utf8_rows.h"

#include <algorithm>
#include <cstring>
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

// Where a run of plain characters stopped: the offset of the first one it left, and its column.
struct RunEnd {
  std::uint64_t offset;
  int column;
};

// The code point of a well-formed character of 2 or of 3 bytes at the low end of `bytes`.
char32_t code_of_two(std::uint64_t bytes) { return static_cast<char32_t>((bytes & 0x1Fu) << 6 | (bytes >> 8 & 0x3Fu)); }
char32_t code_of_three(std::uint64_t bytes) {
  return static_cast<char32_t>((bytes & 0x0Fu) << 12 | (bytes >> 2 & 0xFC0u) | (bytes >> 16 & 0x3Fu));
}

// Eight bytes are four characters of 2 bytes when each even byte is a lead 110xxxxx other than
// C0 and C1 (whose forms are overlong: none of the bits 1E is set, so adding 1E carries into bit
// 5 for every other lead) and each odd byte is 10xxxxxx.
bool four_of_two_bytes(std::uint64_t word) {
  constexpr std::uint64_t lead_bits = 0x001E001E001E001Eu;
  return (word & 0xC0E0C0E0C0E0C0E0u) == 0x80C080C080C080C0u &&
         (((word & lead_bits) + lead_bits) & 0x0020002000200020u) == 0x0020002000200020u;
}
// Whether one of the eight bytes of `word` is `byte`.
bool holds_byte(std::uint64_t word, std::uint8_t byte) {
  constexpr std::uint64_t ones = 0x0101010101010101u;
  const std::uint64_t zero_where_equal = word ^ (ones * byte);
  return ((zero_where_equal - ones) & ~zero_where_equal & 0x8080808080808080u) != 0;
}

// Lays out from the window, with no checks but its own, the characters text is mostly made of:
// ASCII other than a tab to expand or a line feed's first byte, and well-formed characters of 2
// and 3 bytes that show as themselves, whose cells one look-up in the basic plane's table tells.
// Where 8 bytes are eight such ASCII characters, four of 2 bytes taking a cell each, or start
// with two of 3 bytes of the same width, they are placed at once. It stops before anything
// else, at `last`, or at a character the row has no room for, which the general step then lays
// out or ends the row on. A character is read from 4 bytes, which a window row always has; the
// row comes cleared, in the text colour, which these take. Kept out of line: inlined in the
// general step's loop it runs short of registers and keeps its pointers on the stack.
template <bool drawn>
[[gnu::noinline]] RunEnd lay_out_plain_run(const TextScan& scan, std::uint64_t offset, std::uint64_t last, int column, int length, TextRow* row) {
  const std::uint8_t* const start = scan.window + (offset - scan.window_start);
  const std::uint8_t* const end = start + (last - offset);
  const std::uint8_t* at = start;
  char32_t* const cells = drawn ? row->cells.data() : nullptr;
  const std::uint8_t* const own_cells = own_cells_in_basic_plane.data();
  const auto line_feed_first = static_cast<std::uint8_t>(scan.line_feed.first);
  // Without expanded tabs the second compare repeats the first: a tab shows as its glyph.
  const std::uint8_t expanded_tab = scan.tabs ? static_cast<std::uint8_t>(tab_code) : line_feed_first;
  while (at < end) {
    // Eight bytes when the row has them (its characters start before `last`), else four.
    const bool whole_word = end - at >= 8;
    std::uint64_t word = 0;
    std::memcpy(&word, at, whole_word ? sizeof word : sizeof(std::uint32_t));
    const auto lead = static_cast<std::uint8_t>(word);
    if (lead < 0x80) {
      if (whole_word && (word & 0x8080808080808080u) == 0 && column + 8 <= length && !holds_byte(word, line_feed_first) &&
          !holds_byte(word, expanded_tab)) {
        if constexpr (drawn) {
          for (int i = 0; i < 8; ++i) cells[column + i] = cp866_to_unicode(static_cast<std::uint8_t>(word >> (8 * i)));
        }
        column += 8;
        at += 8;
        continue;
      }
      if (lead == line_feed_first || lead == expanded_tab || column >= length) break;
      if constexpr (drawn) cells[column] = cp866_to_unicode(lead);
      ++column;
      ++at;
      continue;
    }
    char32_t code = 0;
    std::ptrdiff_t size = 0;
    if ((word & 0xC0E0u) == 0x80C0u && (word & 0x1Eu) != 0) {  // 2 bytes, not overlong
      if (whole_word && four_of_two_bytes(word) && column + 4 <= length) {
        const std::array<char32_t, 4> codes = {code_of_two(word), code_of_two(word >> 16), code_of_two(word >> 32),
                                               code_of_two(word >> 48)};
        if ((own_cells[codes[0]] & own_cells[codes[1]] & own_cells[codes[2]] & own_cells[codes[3]]) == 1) {
          if constexpr (drawn) std::copy(codes.begin(), codes.end(), cells + column);
          column += 4;
          at += 8;
          continue;
        }
      }
      code = code_of_two(word);
      size = 2;
    } else if ((word & 0xC0C0F0u) == 0x8080E0u) {
      code = code_of_three(word);
      size = 3;
      if (code < 0x800) break;  // overlong; surrogate halves have no cells of their own
      if (whole_word && (word & 0xC0C0F0000000u) == 0x8080E0000000u) {
        const char32_t second = code_of_three(word >> 24);
        const int taken = own_cells[code];
        if (second >= 0x800 && taken != 0 && own_cells[second] == taken && column + 2 * taken <= length) {
          if constexpr (drawn) {
            cells[column] = code;
            cells[column + taken] = second;
            if (taken == 2) cells[column + 1] = cells[column + 3] = wide_tail;
          }
          column += 2 * taken;
          at += 6;
          continue;
        }
      }
    } else {
      break;
    }
    const int taken = own_cells[code];
    if (taken == 0 || column + taken > length) break;
    if constexpr (drawn) {
      cells[column] = code;
      if (taken == 2) cells[column + 1] = wide_tail;
    }
    column += taken;
    at += size;
  }
  return {offset + static_cast<std::uint64_t>(at - start), column};
}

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
    if constexpr (std::is_same_v<Bytes, WindowBytes>) {
      const RunEnd run = row != nullptr ? lay_out_plain_run<true>(scan, offset, last, column, length, row)
                                        : lay_out_plain_run<false>(scan, offset, last, column, length, row);
      offset = run.offset;
      column = run.column;
      if (offset >= last) break;
    }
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
