#include "platform/utf8_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/unicode_text.h"

namespace vorn {
namespace {

// What a lead byte asks of the bytes after it: how many there are, and the range of the first
// one (narrower than 80-BF where a wider one would allow overlong forms, surrogates or code
// points above U+10FFFF). A length of 0 marks a byte that starts no character.
struct LeadRule {
  std::uint8_t length;
  std::uint8_t second_low;
  std::uint8_t second_high;
};

constexpr std::array<LeadRule, 256> lead_rules = [] {
  std::array<LeadRule, 256> rules{};
  for (int byte = 0; byte < 0x80; ++byte) rules[static_cast<std::size_t>(byte)] = {1, 0, 0};
  for (int byte = 0xC2; byte <= 0xDF; ++byte) rules[static_cast<std::size_t>(byte)] = {2, 0x80, 0xBF};
  for (int byte = 0xE0; byte <= 0xEF; ++byte) rules[static_cast<std::size_t>(byte)] = {3, 0x80, 0xBF};
  for (int byte = 0xF0; byte <= 0xF4; ++byte) rules[static_cast<std::size_t>(byte)] = {4, 0x80, 0xBF};
  rules[0xE0].second_low = 0xA0;   // below: overlong
  rules[0xED].second_high = 0x9F;  // above: surrogate halves
  rules[0xF0].second_low = 0x90;   // below: overlong
  rules[0xF4].second_high = 0x8F;  // above: beyond U+10FFFF
  return rules;
}();

constexpr std::array<std::uint8_t, 5> lead_payload_mask = {0, 0x7F, 0x1F, 0x0F, 0x07};

bool is_continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Utf8Decoded decode_utf8(std::span<const std::uint8_t> bytes) {
  const std::uint8_t lead = bytes[0];
  const LeadRule rule = lead_rules[lead];
  if (rule.length <= 1) return {lead, 1, rule.length == 1 ? Utf8Status::valid : Utf8Status::invalid};
  char32_t code = lead & lead_payload_mask[rule.length];
  for (std::uint8_t i = 1; i < rule.length; ++i) {
    if (i >= bytes.size()) return {0, i, Utf8Status::incomplete};
    const std::uint8_t next = bytes[i];
    const bool fits = i == 1 ? next >= rule.second_low && next <= rule.second_high : is_continuation(next);
    if (!fits) return {0, i, Utf8Status::invalid};
    code = (code << 6) | (next & 0x3Fu);
  }
  return {code, rule.length, Utf8Status::valid};
}

std::size_t utf8_character_start(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (!is_continuation(bytes[at])) return at;
  const std::size_t lowest = at - std::min<std::size_t>(at, longest_utf8_sequence - 1);
  for (std::size_t start = at; start-- > lowest;) {
    if (is_continuation(bytes[start])) continue;
    const Utf8Decoded read = decode_utf8(bytes.subspan(start));
    return read.valid() && start + read.length > at ? start : at;
  }
  return at;
}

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
