// The instruction text: one line of prefix, mnemonic and operands in this program's notation
// (hexadecimal numbers with a leading 0, a size letter before memory operands, [base][index]*scale
// [displacement]), plus the annotations collected while the operands are written.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "disasm/instruction.h"
#include "disasm/short_text.h"

namespace vorn {

// Copies `n` bytes in moves of a fixed size, the last one overlapping the one before, which
// compile inline: the pieces of a listing are a few to a few dozen characters, and a call to
// memmove for each would cost more than the copy.
inline void copy_text(const char* from, std::size_t n, char* to) {
  const auto move = [](const char* source, char* target, auto size) {
    std::array<char, decltype(size)::value> bytes;
    std::memcpy(bytes.data(), source, bytes.size());
    std::memcpy(target, bytes.data(), bytes.size());
  };
  using std::integral_constant;
  if (n >= 16) {
    for (std::size_t done = 0; done + 16 < n; done += 16) move(from + done, to + done, integral_constant<std::size_t, 16>{});
    move(from + n - 16, to + n - 16, integral_constant<std::size_t, 16>{});
  } else if (n >= 8) {
    move(from, to, integral_constant<std::size_t, 8>{});
    move(from + n - 8, to + n - 8, integral_constant<std::size_t, 8>{});
  } else if (n >= 4) {
    move(from, to, integral_constant<std::size_t, 4>{});
    move(from + n - 4, to + n - 4, integral_constant<std::size_t, 4>{});
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

// A fixed-capacity line of text; what does not fit is dropped.
struct TextLine {
  static constexpr std::size_t capacity = 256;
  std::array<char, capacity> chars{};
  std::size_t length = 0;

  void append(char c) {
    if (length < capacity) chars[length++] = c;
  }
  // Copies as much of text as fits at once: the text of an instruction is mostly such pieces.
  void append(std::string_view text) {
    const std::size_t n = std::min(text.size(), capacity - length);
    copy_text(text.data(), n, chars.data() + length);
    length += n;
  }
  // A short piece in one move of all its sixteen bytes, where the line has room for them.
  void append(const ShortText& piece) {
    if (length + ShortText::room > capacity) return append(piece.view());
    std::memcpy(chars.data() + length, piece.chars.data(), ShortText::room);
    length += piece.size;
  }
  // Appends one blank, and more up to the column, as far as they fit. The few blanks before
  // the operands are stored as sixteen at once where there is room: a fill of a variable count
  // compiles to a string store that costs more than the rest of a short line.
  void pad_to(std::size_t column) {
    const std::size_t wanted = length < column ? column - length : 1;
    const std::size_t n = std::min(wanted, capacity - length);
    constexpr std::string_view blanks = "                ";
    if (n <= blanks.size() && length + blanks.size() <= capacity) std::memcpy(chars.data() + length, blanks.data(), blanks.size());
    else std::fill_n(chars.data() + length, n, ' ');
    length += n;
  }
  void clear() { length = 0; }
  bool empty() const { return length == 0; }
  std::string_view view() const { return {chars.data(), length}; }
};

// The output of format_instruction: the text and the annotations that follow it. The caller
// empties the annotations before each instruction.
struct InstructionText {
  TextLine text;
  TextLine annotations;
  // What an operand annotator that declined asks to follow the operand's text (the markers of
  // the jump labels it registered); emptied before each operand.
  TextLine operand_suffix;
};

// The caller's hooks. The annotator may be absent; the others must be present.
struct TextHooks {
  // Appends a replacement text for the operand to out.text and returns a positive value, or
  // returns 0 and appends nothing to out.text to decline (it may fill out.operand_suffix and
  // out.annotations).
  int (*annotate_operand)(const Instruction& instruction, const Operand& operand, InstructionText& out);
  // Appends the text of a number of size bytes.
  void (*format_number)(std::uint64_t value, int size, TextLine& out);
  // Appends the text of a jump or call target.
  void (*format_address)(std::uint64_t value, bool address_display, TextLine& out);
  // Called after each immediate operand is written.
  void (*immediate_written)(std::uint64_t value, int size, InstructionText& out);
  // Appends the text of the place a RIP-relative operand refers to (the comment after it).
  void (*format_referenced_address)(std::uint64_t value, bool address_display, TextLine& out);
};

// Builds the text of a decoded instruction into out.text (the record's text refers to it) and
// returns it. Records without hooks use plain_text_hooks.
std::string_view format_instruction(Instruction& instruction, InstructionText& out);

// Appends "0" and 2 x size upper-case hexadecimal digits; an 8-byte value with a non-zero upper
// half as two groups of eight digits joined by a backtick.
void write_plain_number(std::uint64_t value, int size, TextLine& out);

// Appends a target as eight hexadecimal digits (sixteen, backtick-joined, above 32 bits).
void write_plain_address(std::uint64_t value, bool address_display, TextLine& out);

// The immediate-characters comment: when no annotation is there yet and the immediate is 32 or
// more, its bytes from the most significant one as characters (zero bytes as blanks, other
// unprintable bytes as '.'), appended as " ;'...'" if one byte is above 31.
void append_immediate_characters(std::uint64_t value, int size, InstructionText& out);
// The same with each non-zero byte shown by `shown` (the screen's translation of bytes); the
// form above shows unprintable bytes as '.', for plain text output.
void append_immediate_characters(std::uint64_t value, int size, InstructionText& out, char (*shown)(std::uint8_t byte));

// Hooks without names: plain numbers and addresses, immediate characters, no annotator.
extern const TextHooks plain_text_hooks;

}  // namespace vorn
