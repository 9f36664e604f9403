// Whether the bytes an instruction's operand points at hold a text: a run of printable
// characters from the first byte, in single bytes or else in UTF-16.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace vorn {

inline constexpr std::size_t pointed_text_bytes = 128;

// How printable ASCII bytes and units are shown, and which other UTF-16 units are printable
// (a negative result: not printable).
struct TextCharacters {
  std::uint8_t (*byte_char)(std::uint8_t byte);
  int (*unit_char)(std::uint16_t unit);
};

// The text at the start of `bytes` (at most 128 of them) in screen characters, or an empty
// string when there is none. A run counts one more when a zero ends it, and must reach
// `minimum_length`. Single bytes (printable ASCII) are tried first, then UTF-16 units.
std::string pointed_text(std::span<const std::uint8_t> bytes, std::size_t minimum_length, TextCharacters shown);

}  // namespace vorn
