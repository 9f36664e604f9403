/*
 * Converts a UTF-8 file name to CP866 bytes one decoded character at a time. Each valid character
 * gives one output byte, and each invalid byte gives one byte of its own.
 */
#include "platform/name_bytes.h"

#include <cstdint>

#include "platform/cp866_unicode.h"

namespace vorn {
namespace {

constexpr char stand_in = '?';

// The code point of the UTF-8 sequence at `at` and its length; an invalid or cut sequence
// gives no code point and a length of 1.
std::pair<char32_t, std::size_t> decode_utf8(std::string_view text, std::size_t at) {
  // Above 0x10FFFF, so it is never a code point.
  constexpr char32_t invalid = 0xFFFFFFFF;
  const auto lead = static_cast<std::uint8_t>(text[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, smallest = 0x10000;
  } else {
    return {invalid, 1};
  }
  if (at + length > text.size()) return {invalid, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + i]);
    if ((next & 0xC0) != 0x80) return {invalid, 1};
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms, values past 0x10FFFF and surrogates are rejected. For example, C0 80 would
  // decode to 0, which is below 0x80, so it gives two invalid results of length 1.
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {invalid, 1};
  return {code, length};
}

}  // namespace

std::string name_as_cp866(std::string_view name) {
  std::string bytes;
  bytes.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto [code, length] = decode_utf8(name, at);
    at += length;
    // C0 controls and DEL become '?' without any table lookup, and so does any negative lookup
    // result.
    const int byte = code < 0x20 || code == 0x7F ? -1 : unicode_to_cp866(code);
    bytes += byte < 0 ? stand_in : static_cast<char>(byte);
  }
  return bytes;
}

}  // namespace vorn
