// The one number reader that every numeric input shares: hexadecimal unless told otherwise,
// the suffixes h (16), i (2), o (8) and t (10), a "0x" prefix, character constants in double
// quotes and the 64-bit form with a backtick between the high and the low 32-bit half.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vorn {

constexpr bool is_hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

constexpr bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads one number at the start of `text`; digits without a suffix or prefix are taken in
// `radix` (2 to 16). Returns the position after the number, or nothing when the number does
// not fit (too many digits, too many characters between quotes, a quote or backslash left
// open). When no digit is found the position is 0 and the value 0: the caller then sees no
// number at all.
std::optional<std::size_t> parse_number(std::string_view text, std::uint64_t& value, unsigned radix);

// The same syntax read into 32 bits: at most four quoted characters and no backtick form.
std::optional<std::size_t> parse_number32(std::string_view text, std::uint32_t& value, unsigned radix);

}  // namespace vorn
