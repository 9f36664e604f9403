// UTF-8 in file bytes: the character at a byte position, the start of the character that holds
// a byte (found by looking at most 3 bytes back, so moving backwards costs what moving forwards
// does), the cells a character takes on the screen, and whether a stretch of bytes reads as
// UTF-8 text. Writing a code point as bytes is append_utf8 (cp866_unicode.h).
#pragma once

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

// The character whose first byte is bytes[0]; `bytes` must not be empty.
Utf8Decoded decode_utf8(std::span<const std::uint8_t> bytes);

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
std::size_t utf8_character_start(std::span<const std::uint8_t> bytes, std::size_t at);

// The screen cells a character takes: 0 for combining marks and other characters of no width
// (they join the cell before them), 2 for East Asian wide and fullwidth characters, else 1.
int utf8_cells(char32_t code);

// True when `bytes` are well-formed UTF-8 holding at least one character beyond ASCII. With
// `cut` (the bytes are the start of longer data), a sequence cut off at the end counts as
// well-formed.
bool looks_like_utf8(std::span<const std::uint8_t> bytes, bool cut);

}  // namespace vorn
