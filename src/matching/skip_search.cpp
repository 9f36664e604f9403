#include "matching/skip_search.h"

#include <algorithm>

namespace vorn {

void bm_prepare(SkipPattern& prepared, std::span<const std::uint8_t> pattern, const CompareTable& compare) {
  const std::size_t length = std::min(pattern.size(), skip_pattern_limit);
  prepared.length = length;
  prepared.compare = compare;
  for (std::size_t j = 0; j < length; ++j) prepared.bytes[j] = compare[pattern[j]];

  // Every byte not in the pattern (but its last byte) lets the whole pattern move past it;
  // a byte that occurs moves it to line up with its last occurrence.
  std::array<std::uint8_t, 256> skip_by_compared{};
  skip_by_compared.fill(static_cast<std::uint8_t>(length));
  for (std::size_t j = 0; j + 1 < length; ++j) {
    skip_by_compared[prepared.bytes[j]] = static_cast<std::uint8_t>(length - j - 1);
  }
  // Indexed by the raw buffer byte so that the search loop saves one lookup per step.
  for (std::size_t byte = 0; byte < prepared.skip.size(); ++byte) {
    prepared.skip[byte] = skip_by_compared[compare[byte]];
  }
}

std::optional<std::size_t> bm_find(const SkipPattern& prepared, std::span<const std::uint8_t> buffer) {
  if (prepared.length == 0) return std::nullopt;
  const std::size_t last = prepared.length - 1;
  for (std::size_t end = last; end < buffer.size(); end += prepared.skip[buffer[end]]) {
    const std::size_t start = end - last;
    std::size_t i = last;
    while (prepared.compare[buffer[start + i]] == prepared.bytes[i]) {
      if (i == 0) return start;
      --i;
    }
  }
  return std::nullopt;
}

}  // namespace vorn
