// Feeds arbitrary patterns and buffers to the file search engine and checks every answer
// against a byte-by-byte scan. The first byte gives the options (bit 0 folded, bit 1 16-bit
// units, bit 2 the odd parity, bit 3 UTF-8 text without regard to case), the second the
// pattern's length, then come the pattern's bytes (a byte 0xFE followed by any byte stands for
// a wildcard) and the buffer.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "matching/case_folding.h"
#include "matching/pattern_search.h"
#include "../support/plain_utf8_match.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

constexpr std::uint8_t wildcard_mark = 0xFE;

bool plain_match(const vorn::PreparedSearch& prepared, std::span<const std::uint8_t> buffer, std::size_t start) {
  if (prepared.unit == 2 && (start & 1U) != prepared.parity) return false;
  for (std::size_t i = 0; i < prepared.folded.length; ++i) {
    if (!prepared.folded.wildcard[i] && prepared.compare[buffer[start + i]] != prepared.folded.bytes[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint8_t options = data[0];
  const std::size_t length = 1 + data[1] % vorn::search_byte_limit;
  std::size_t at = 2;
  vorn::SearchPattern pattern;
  pattern.length = length;
  for (std::size_t i = 0; i < length; ++i) {
    if (at >= size) return 0;
    pattern.wildcard[i] = data[at] == wildcard_mark && at + 1 < size;
    at += pattern.wildcard[i] ? 1 : 0;
    pattern.bytes[i] = data[at++];
  }
  const std::span<const std::uint8_t> buffer(data + at, size - at);
  const bool utf8_cases = (options & 8U) != 0;
  vorn::PreparedSearch prepared;
  if (utf8_cases) {
    vorn::prepare_utf8_case_search(prepared, pattern);
  } else {
    vorn::prepare_search(prepared, pattern, (options & 1U) != 0 ? vorn::case_folding : vorn::identity_compare,
                         (options & 2U) != 0 ? 2 : 1, (options >> 2) & 1U);
  }
  std::optional<std::size_t> first;
  std::optional<std::size_t> last;
  for (std::size_t start = 0; start + length <= buffer.size(); ++start) {
    if (!(utf8_cases ? vorn::plain_utf8_match(pattern, buffer, start) : plain_match(prepared, buffer, start))) continue;
    if (!first) first = start;
    last = start;
  }
  require(vorn::find_first_in(prepared, buffer, 0) == first);
  require(vorn::find_last_in(prepared, buffer, 0, buffer.size()) == last);
  return 0;
}
