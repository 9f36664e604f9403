// UTF-8 in file bytes: the character at a byte position, the start of the character that holds
// a byte (found by looking at most 3 bytes back, so moving backwards costs what moving forwards
// does), the cells a character takes on the screen, and whether a stretch of bytes reads as
// UTF-8 text. Writing a code point as bytes is append_utf8 (cp866_unicode.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vorn {

inline constexpr std::size_t longest_utf8_sequence = 4;

enum class Utf8Status : std::uint8_t {
  valid,       // a whole, well-formed character
  invalid,     // bytes that can never start a well-formed character
  incomplete,  // the bytes end inside a character that could still be well-formed
};

// One character read at a byte position. Valid: its code point and its 1-4 bytes. Invalid:
// the bytes up to the one that breaks the rules (at least 1: the lead byte alone when it
// cannot start a character). Incomplete: all the bytes that were there. An overlong form, a
// surrogate half or a code point above U+10FFFF is invalid at the byte that makes it so.
struct Utf8Decoded {
  char32_t code = 0;
  std::uint8_t length = 1;
  Utf8Status status = Utf8Status::invalid;

  bool valid() const { return status == Utf8Status::valid; }
};

// What a lead byte asks of the bytes after it: how many there are, and the range of the first
// one (narrower than 80-BF where a wider one would allow overlong forms, surrogates or code
// points above U+10FFFF). A length of 0 marks a byte that starts no character.
struct Utf8LeadRule {
  std::uint8_t length;
  std::uint8_t second_low;
  std::uint8_t second_high;
};

inline constexpr std::array<Utf8LeadRule, 256> utf8_lead_rules = [] {
  std::array<Utf8LeadRule, 256> rules{};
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

inline constexpr std::array<std::uint8_t, 5> utf8_lead_payload_mask = {0, 0x7F, 0x1F, 0x0F, 0x07};

inline bool is_utf8_continuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

// The character of `length` bytes whose lead byte, bytes[0], has the rule `rule`. Each length
// is a function of its own, so that a walk over characters that calls the one its lead byte
// picks steps on by a constant and reads the next character without waiting for this one.
template <std::uint8_t length>
[[gnu::always_inline]] inline Utf8Decoded decode_utf8_of_length(std::span<const std::uint8_t> bytes, Utf8LeadRule rule) {
  char32_t code = bytes[0] & utf8_lead_payload_mask[length];
  for (std::uint8_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {0, i, Utf8Status::incomplete};
    const std::uint8_t next = bytes[i];
    const bool fits = i == 1 ? next >= rule.second_low && next <= rule.second_high : is_utf8_continuation(next);
    if (!fits) return {0, i, Utf8Status::invalid};
    code = (code << 6) | (next & 0x3Fu);
  }
  return {code, length, Utf8Status::valid};
}

// The character whose first byte is bytes[0]; `bytes` must not be empty. Inline: the Text view
// decodes every character of a page with it.
[[gnu::always_inline]] inline Utf8Decoded decode_utf8(std::span<const std::uint8_t> bytes) {
  const std::uint8_t lead = bytes[0];
  const Utf8LeadRule rule = utf8_lead_rules[lead];
  switch (rule.length) {
    case 1: return {lead, 1, Utf8Status::valid};
    case 2: return decode_utf8_of_length<2>(bytes, rule);
    case 3: return decode_utf8_of_length<3>(bytes, rule);
    case 4: return decode_utf8_of_length<4>(bytes, rule);
    default: return {lead, 1, Utf8Status::invalid};
  }
}

// The bytes a view takes for the character at bytes[0]: its length when it is valid, else 1
// (each byte of a broken or cut sequence stands for itself).
inline std::size_t utf8_step(std::span<const std::uint8_t> bytes) {
  if (bytes[0] < 0x80) return 1;
  const Utf8Decoded read = decode_utf8(bytes);
  return read.valid() ? read.length : 1;
}

// The index of the first byte of the character that holds bytes[at], when bytes are read
// forwards in steps of utf8_step: `at` itself unless one of the 3 bytes before it starts a
// valid character that reaches it. `bytes` must hold the rest of that character, or it counts
// as broken.
inline std::size_t utf8_character_start(std::span<const std::uint8_t> bytes, std::size_t at) {
  if (!is_utf8_continuation(bytes[at])) return at;
  const std::size_t lowest = at - std::min<std::size_t>(at, longest_utf8_sequence - 1);
  for (std::size_t start = at; start-- > lowest;) {
    if (is_utf8_continuation(bytes[start])) continue;
    const Utf8Decoded read = decode_utf8(bytes.subspan(start));
    return read.valid() && start + read.length > at ? start : at;
  }
  return at;
}

// The screen cells a character takes: 0 for combining marks and other characters of no width
// (they join the cell before them), 2 for East Asian wide and fullwidth characters, else 1.
int utf8_cells(char32_t code);

// True when `bytes` are well-formed UTF-8 holding at least one character beyond ASCII. With
// `cut` (the bytes are the start of longer data), a sequence cut off at the end counts as
// well-formed.
bool looks_like_utf8(std::span<const std::uint8_t> bytes, bool cut);

}  // namespace vorn
