// The skip-table search: finds a pattern of up to 64 bytes in one memory buffer, each byte
// looked up in a compare table first (the identity for an exact search, a case-folding table
// for a search without regard to letter case). The Decode-line highlight uses it as it is;
// the file search runs it on the longest solid run of its pattern, window by window.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vorn {

using CompareTable = std::array<std::uint8_t, 256>;

inline constexpr CompareTable identity_compare = [] {
  CompareTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<std::uint8_t>(i);
  return table;
}();

inline constexpr std::size_t skip_pattern_limit = 64;

// A pattern prepared for `bm_find`.
struct SkipPattern {
  std::array<std::uint8_t, skip_pattern_limit> bytes{};  // already looked up in `compare`
  std::size_t length = 0;
  CompareTable compare{};
  // How far the candidate end may move on, by the buffer byte at the candidate end.
  std::array<std::uint8_t, 256> skip{};
};

// Prepares `pattern` (a longer one is cut to 64 bytes) for searching through `compare`.
void bm_prepare(SkipPattern& prepared, std::span<const std::uint8_t> pattern, const CompareTable& compare);

// The position of the first match in `buffer`; nothing when there is none or the pattern is
// empty.
std::optional<std::size_t> bm_find(const SkipPattern& prepared, std::span<const std::uint8_t> buffer);

}  // namespace vorn
