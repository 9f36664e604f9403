#include "platform/utf8_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/unicode_text.h"

namespace vorn {

int utf8_cells(char32_t code) {
  if (code < 0x300) return 1;
  return takes_no_cell(code) ? 0 : character_cells(code);
}

bool looks_like_utf8(std::span<const std::uint8_t> bytes, bool cut) {
  bool beyond_ascii = false;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Runs of ASCII are skipped a word at a time.
    std::uint64_t word = 0;
    if (bytes.size() - at >= sizeof word) {
      std::memcpy(&word, bytes.data() + at, sizeof word);
      if ((word & 0x8080808080808080u) == 0) {
        at += sizeof word;
        continue;
      }
    }
    const Utf8Decoded read = decode_utf8(bytes.subspan(at));
    // A sequence cut at the end is a character beyond ASCII of its own.
    if (read.status == Utf8Status::incomplete) return cut;
    if (!read.valid()) return false;
    beyond_ascii = beyond_ascii || read.length > 1;
    at += read.length;
  }
  return beyond_ascii;
}

}  // namespace vorn
