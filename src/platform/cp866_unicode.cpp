/*
 * Maps Unicode characters to CP866 bytes through a table built at compile time from cp866_glyphs.
 * The table holds each character of 0x80 or above with its byte, sorted for a binary search; ASCII
 * maps to itself without it. append_utf8 encodes one character, and cp866_to_utf8 puts every byte
 * through cp866_to_unicode and then that encoder.
 */
#include "platform/cp866_unicode.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vorn {
namespace {

// Every non-ASCII character of the table with its byte, sorted by character for a binary search.
using ReverseEntry = std::pair<char16_t, std::uint8_t>;

constexpr std::size_t non_ascii_count =
    static_cast<std::size_t>(std::count_if(cp866_glyphs.begin(), cp866_glyphs.end(), [](char16_t c) { return c >= 0x80; }));

constexpr std::array<ReverseEntry, non_ascii_count> build_reverse_table() {
  std::array<ReverseEntry, non_ascii_count> entries{};
  std::size_t count = 0;
  for (std::size_t byte = 0; byte < cp866_glyphs.size(); ++byte) {
    if (cp866_glyphs[byte] >= 0x80) {
      entries[count++] = {cp866_glyphs[byte], static_cast<std::uint8_t>(byte)};
    }
  }
  // Pairs sort by character, then byte, so if a character stood at two bytes the search below
  // would find the lower byte.
  std::sort(entries.begin(), entries.end());
  return entries;
}

constexpr auto reverse_table = build_reverse_table();

}  // namespace

int unicode_to_cp866(char32_t code) {
  if (code < 0x80) {
    return static_cast<int>(code);
  }
  // The table holds only 16-bit characters, so nothing above U+FFFF can match.
  if (code > 0xFFFF) {
    return -1;
  }
  const auto key = static_cast<char16_t>(code);
  const auto found = std::lower_bound(reverse_table.begin(), reverse_table.end(), key,
                                      [](const ReverseEntry& entry, char16_t value) { return entry.first < value; });
  if (found == reverse_table.end() || found->first != key) {
    return -1;
  }
  return found->second;
}

int typed_cp866(char32_t code) {
  const int byte = unicode_to_cp866(code);
  // A printable character that maps to a control byte gives -1, so a typed glyph is not passed on
  // as a control byte; a control character itself keeps its byte.
  const bool printable = code >= 0x20 && code != 0x7F;
  const bool control_byte = byte >= 0 && (byte < 0x20 || byte == 0x7F);
  return printable && control_byte ? -1 : byte;
}

void append_utf8(std::string& out, char32_t code) {
  if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    code = 0xFFFD;
  }
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    // U+20AC, for one, gives E2 82 AC.
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::string cp866_to_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (const char byte : text) {
    append_utf8(out, cp866_to_unicode(static_cast<std::uint8_t>(byte)));
  }
  return out;
}

}  // namespace vorn
