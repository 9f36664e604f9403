// One line of the Decode view: where its columns stand, the characters and colours of a line,
// the decoding of the instruction at an offset into a line, and the table of the lines on the
// screen.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/screen.h"

namespace vorn {

// Columns of a line, counted from the view's left edge; column 0 stays blank.
struct DecodeColumns {
  int offset_width = 8;  // 8, or 17 for the 64-bit form
  int colon = 10;
  int bytes = 12;
  int text = 43;  // the instruction text, starting with its mnemonic field
};

// The columns for the current offset width and bytes width.
DecodeColumns decode_columns();

// A line being built: one character and one attribute per view column; `length` is how far
// the text reaches.
struct DecodeLine {
  std::array<char, max_screen_cols> chars{};
  std::array<std::uint8_t, max_screen_cols> attrs{};
  int length = 0;

  void clear(std::uint8_t attr);
  void put(int column, char character);
  // Writes `text` from `column` on; returns the column after it.
  int put_text(int column, std::string_view text);
  std::string_view text() const { return {chars.data(), static_cast<std::size_t>(length)}; }
  std::span<std::uint8_t> attributes() { return {attrs.data(), static_cast<std::size_t>(length)}; }
};

// Decodes the instruction at `offset` with the file's width and the current options and
// returns its length (1..15). With a line, writes its text and annotations at the text column,
// and with `with_bytes` its bytes in the colours the Hex view gives them.
int decode_at(std::uint64_t offset, DecodeLine* line, bool with_bytes);
// The file offset of the instruction whose text decode_at is writing: the operand annotator
// places the markers of its jump labels by it.
std::uint64_t offset_being_decoded();

// The lines of the screen last drawn: the offset where each starts, and the page end.
struct DecodeLineTable {
  std::array<std::uint64_t, max_screen_rows> starts{};
  int count = 0;
  std::uint64_t page_end = 0;

  // Where the line after line `index` starts (the page end after the last).
  std::uint64_t end_of(int index) const;
  // The line that holds `offset` among its bytes, or -1 when none does.
  int line_of(std::uint64_t offset) const;
  int last_line() const { return count - 1; }
};

extern DecodeLineTable decode_line_table;

}  // namespace vorn
