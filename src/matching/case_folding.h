// The program's one case-folding table over CP866 bytes: ASCII a-z to A-Z and the lower-case
// Cyrillic letters (0xA0-0xAF, 0xE0-0xEF) to their capitals; every other byte stays. The
// string patterns, the quick search of lists and name comparisons fold through it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorn {

inline constexpr std::array<std::uint8_t, 256> case_folding = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = static_cast<std::uint8_t>(c);
  for (std::size_t c = 'a'; c <= 'z'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 'A');
  for (std::size_t c = 0xA0; c <= 0xAF; ++c) table[c] = static_cast<std::uint8_t>(c - 0x20);
  for (std::size_t c = 0xE0; c <= 0xEF; ++c) table[c] = static_cast<std::uint8_t>(c - 0x50);
  return table;
}();

// Only ASCII a-z to A-Z: the compare table of UTF-8 text, whose other letters are sequences
// of bytes (utf8_cases.h).
inline constexpr std::array<std::uint8_t, 256> ascii_case_folding = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t c = 0; c < table.size(); ++c) table[c] = static_cast<std::uint8_t>(c);
  for (std::size_t c = 'a'; c <= 'z'; ++c) table[c] = static_cast<std::uint8_t>(c - 'a' + 'A');
  return table;
}();

inline constexpr std::uint8_t fold_byte(char c) { return case_folding[static_cast<std::uint8_t>(c)]; }

}  // namespace vorn
