/*
 * Looks for a text at the start of at most pointed_text_bytes bytes: a run of printable ASCII
 * bytes first, and if that run is rejected, a run of little-endian UTF-16 units, each character
 * mapped through the caller's TextCharacters. With minimum_length 4, the bytes "A\0B\0C\0\0\0"
 * fail as single bytes, because "A" plus its zero counts only 2. As UTF-16 units they give "ABC",
 * which counts 4 with its zero unit.
 */
#include "exe/pointed_text.h"

#include <algorithm>
#include <array>

namespace vorn {

namespace {

constexpr bool printable_ascii(unsigned code) { return code >= 0x20 && code < 0x7F; }

// The run of printable characters from the start and whether a zero ends it.
template <typename Unit, typename Shown>
std::string run_of(std::span<const Unit> units, std::size_t minimum_length, Shown shown) {
  std::string text;
  std::size_t length = 0;
  for (; length < units.size(); ++length) {
    const int character = shown(units[length]);
    if (character < 0) break;
    text += static_cast<char>(character);
  }
  const bool ended_by_zero = length < units.size() && units[length] == 0;
  // The ending zero counts as one character. With minimum_length 4, "abc" followed by a zero
  // passes and "abc" followed by 0x01 does not. An empty run is rejected even when minimum_length
  // is 0.
  if (length + (ended_by_zero ? 1 : 0) < minimum_length || length == 0) return {};
  return text;
}

}  // namespace

std::string pointed_text(std::span<const std::uint8_t> bytes, std::size_t minimum_length, TextCharacters shown) {
  bytes = bytes.first(std::min(bytes.size(), pointed_text_bytes));
  std::string text = run_of(bytes, minimum_length, [shown](std::uint8_t byte) {
    return printable_ascii(byte) ? int{shown.byte_char(byte)} : -1;
  });
  if (!text.empty()) return text;
  std::array<std::uint16_t, pointed_text_bytes / 2> units{};
  const std::size_t count = bytes.size() / 2;
  // Each pair is read low byte first, and an odd last byte is left out.
  for (std::size_t i = 0; i < count; ++i) units[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return run_of(std::span<const std::uint16_t>(units.data(), count), minimum_length, [shown](std::uint16_t unit) {
    if (printable_ascii(unit)) return int{shown.byte_char(static_cast<std::uint8_t>(unit))};
    return unit >= 0xA0 ? shown.unit_char(unit) : -1;
  });
}

}  // namespace vorn
