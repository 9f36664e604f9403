// The plain definition of a match of UTF-8 text without regard to case, byte by byte, for
// checking the search engine: a two-byte sequence of the pattern matches a two-byte sequence of
// the same capital, an ASCII letter either case, any other byte itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "matching/case_folding.h"
#include "matching/pattern_search.h"
#include "matching/utf8_cases.h"

namespace vorn {

inline bool plain_two_byte(std::uint8_t lead, std::uint8_t trail) {
  return lead >= 0xC2 && lead <= 0xDF && (trail & 0xC0) == 0x80;
}

inline char16_t plain_capital(std::uint8_t lead, std::uint8_t trail) {
  return utf8_capital(static_cast<char16_t>((lead & 0x1F) << 6 | (trail & 0x3F)));
}

inline bool plain_utf8_match(const SearchPattern& pattern, std::span<const std::uint8_t> buffer, std::size_t start) {
  for (std::size_t i = 0; i < pattern.length; ++i) {
    if (pattern.wildcard[i]) continue;
    const std::uint8_t byte = buffer[start + i];
    if (i + 1 < pattern.length && !pattern.wildcard[i + 1] && plain_two_byte(pattern.bytes[i], pattern.bytes[i + 1])) {
      const std::uint8_t next = buffer[start + i + 1];
      if (!plain_two_byte(byte, next) || plain_capital(byte, next) != plain_capital(pattern.bytes[i], pattern.bytes[i + 1])) {
        return false;
      }
      ++i;
    } else if (ascii_case_folding[byte] != ascii_case_folding[pattern.bytes[i]]) {
      return false;
    }
  }
  return true;
}

}  // namespace vorn
