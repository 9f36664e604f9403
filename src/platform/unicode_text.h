// Unicode text as the screen shows it: decoding UTF-8 from the system, how many cells a
// character takes, and the character shown in place of one that must never reach the terminal
// as it is (control characters, invisible and direction-changing marks).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/console_backend.h"
#include "platform/utf8_text.h"

namespace vorn {

inline constexpr char32_t replacement_character = 0xFFFD;

// The code point of the UTF-8 sequence at the start of `in` and its length. A sequence that
// needs more bytes than `in` holds has length 0; an invalid one has code -1 and the length of
// the bytes to skip (at least 1).
struct Utf8Char {
  std::int32_t code = -1;
  std::size_t length = 0;
};
Utf8Char read_utf8(std::string_view in);

// True for the marks that take no cell of their own (combining, zero-width, variation
// selectors) and those that change the direction of the text around them.
bool takes_no_cell(char32_t code);

// 2 for a double-width (East Asian wide or fullwidth) character, else 1.
int character_cells(char32_t code);

// The character a cell shows for `code`: U+FFFD for control characters, for marks that take
// no cell of their own (combining, zero-width) and for marks that change the direction of the
// text around them; the character itself otherwise.
char32_t visible_character(char32_t code);

// For each character of the Basic Multilingual Plane, the cells it takes when it shows as itself
// (visible_character(code) == code): 1 or 2, as utf8_cells; 0 for one that shows as something
// else. One look-up, where the range searches above cost a dozen compares, for the views that
// lay out pages of text a character at a time.
inline constexpr std::size_t basic_plane_size = 0x10000;
extern const std::array<std::uint8_t, basic_plane_size> own_cells_in_basic_plane;

// What the terminal is sent for cell `column` of a row: the cell's visible character; a space
// for half of a double-width character whose other half was drawn over (or that the row cuts);
// wide_tail for the right half of a whole double-width character, which gets nothing.
char32_t cell_glyph(std::span<const ScreenCell> row, std::size_t column);

// UTF-8 text with every character made visible and invalid bytes as U+FFFD.
std::string visible_utf8(std::string_view text);

}  // namespace vorn
