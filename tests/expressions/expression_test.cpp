/*
 * Checks evaluate_expression against a table of texts. Each case starts from a previous value of 5
 * and gets a cursor reader that copies from a fixed eight-byte array. A passing case must write
 * its result into that previous value. A failing case must report its error code and caret and
 * leave the previous value at 5. A second test checks the message text for several error codes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <span>

#include "expressions/expression.h"

namespace vorn {
namespace {

using E = ExpressionError;

// The value that "$" stands for: "$+1" expects 6. It is also the value every failing case must
// leave untouched.
constexpr std::uint64_t previous_value = 5;
// Bit pattern of the most negative signed 64-bit value. "8000000000000000/-1" wraps back to it,
// and "1<<3F" shifts the single bit up to it.
constexpr std::uint64_t minimum = 0x8000'0000'0000'0000;
// Unsigned form of -1. "-7%2" gives it because the remainder keeps the sign of the dividend: -7 =
// -3*2 + -1.
constexpr std::uint64_t all_ones = ~std::uint64_t{0};

// The bytes at the cursor: eight of them, or a cursor three bytes before the end of the file.
constexpr std::array<std::uint8_t, 8> bytes_at_cursor = {0x80, 0xFF, 0x7F, 0x81, 0x02, 0x03, 0x04, 0x85};

// Copies min(destination size, available) bytes from the front of bytes_at_cursor and returns that
// count. A two-byte request with three available gets 2, and a four-byte request gets 3, which
// models a cursor near the end of the file.
std::size_t copy_available(std::span<std::uint8_t> destination, std::size_t available) {
  const std::size_t count = std::min(destination.size(), available);
  std::copy_n(bytes_at_cursor.begin(), count, destination.begin());
  return count;
}
// Both fit the case's reader field. With three_bytes, "@W" (two bytes) still succeeds, but "@d"
// (four bytes) ends in no_value_under_cursor.
std::size_t eight_bytes(std::span<std::uint8_t> destination) { return copy_available(destination, 8); }
std::size_t three_bytes(std::span<std::uint8_t> destination) { return copy_available(destination, 3); }

// The error defaults to none and the reader to eight_bytes, so most rows name only the text and
// its value.
struct ExpressionCase {
  std::string_view text;
  std::uint64_t value;  // the result, or ignored for an error
  E error = E::none;
  std::size_t caret = 0;  // checked for errors only
  CursorBytesReader file = eight_bytes;
};

// Numbers read as hexadecimal unless suffixed: "10+10t" is 0x10 + 10 = 0x1A. A tag reads the
// cursor bytes little-endian: "@d" takes 80 FF 7F 81 as 0x817FFF80. The lowercase tags sign-extend
// that value and the uppercase tags zero-extend it. The "@b" row with a null reader expects
// no_value_under_cursor.
TEST(EvaluateExpression, ValuesErrorsAndCarets) {
  const ExpressionCase cases[] = {
      // precedence, associativity, radix
      {"2+3*4", 0xE},
      {"(2+3)*4", 0x14},
      {"10+10t", 0x1A},
      {"-1+2", 1},
      {"1<<4+1", 0x20},
      {"8-2-1", 5},
      {"1--1", 2},
      {"2*3<<1", 0xC},
      {"1||0&&0", 1},
      {"1|2^3&1", 3},
      {"1==1<2", 1},
      {" 1 + 2 ", 3},
      // every operator
      {"-7/2", static_cast<std::uint64_t>(-3)},
      {"-7%2", all_ones},
      {"7%-2", 1},
      {"8000000000000000/-1", minimum},
      {"8000000000000000%-1", 0},
      {"1<2", 1}, {"-1<2", 1}, {"FFFFFFFFFFFFFFFF>1", 0},
      {"1<=1", 1}, {"2<=1", 0}, {"3>=4", 0}, {"4>=4", 1},
      {"2==2", 1}, {"1!=1", 0}, {"1&&2", 1}, {"1&&0", 0}, {"0||0", 0}, {"0||3", 1},
      {"5&3", 1}, {"5^3", 6}, {"5|3", 7},
      {"~0", all_ones}, {"!0", 1}, {"!5", 0}, {"+5", 5}, {"--5", 5}, {"-~0", 1}, {"2*-3", static_cast<std::uint64_t>(-6)},
      {"FFFFFFFFFFFFFFFF*FFFFFFFFFFFFFFFF", 1},
      {"FFFFFFFFFFFFFFFF+2", 1},
      // shift counts: low byte only, 64..255 shift everything out
      {"1<<3F", minimum},
      {"1<<40", 0},
      {"1<<FF", 0},
      {"1<<100", 1},
      {"1<<101", 2},
      {"-1>>3F", 1},
      {"-1>>40", 0},
      // values: numbers, characters, "$", the backtick form, tags
      {"$+1", 6},
      {"\"AB\"+1", 0x4143},
      {"1`0", 0x1'0000'0000},
      {"FFFFFFFFFFFFFFFF", all_ones},
      {"@b", 0xFFFF'FFFF'FFFF'FF80}, {"@B", 0x80},
      {"@w", 0xFFFF'FFFF'FFFF'FF80}, {"@W", 0xFF80},
      {"@d", 0xFFFF'FFFF'817F'FF80}, {"@D", 0x817F'FF80},
      {"@q", 0x8504'0302'817F'FF80}, {"@Q", 0x8504'0302'817F'FF80},
      {"@W", 0xFF80, E::none, 0, three_bytes},
      {"((((((1))))))", 1},
      // errors, the caret on the token read last
      {"", 0, E::syntax, 0},
      {"   ", 0, E::syntax, 3},
      {"1 2", 0, E::syntax, 2},
      {"1 $", 0, E::syntax, 2},
      {"*1", 0, E::syntax, 0},
      {"()", 0, E::syntax, 1},
      {"1-", 0, E::syntax, 2},
      {"1!", 0, E::syntax, 1},
      {"1(", 0, E::syntax, 1},
      {"0x", 0, E::syntax, 0},
      {"-", 0, E::invalid_operand, 1},
      {"-*1", 0, E::invalid_operand, 1},
      {"1#2", 0, E::invalid_operator, 1},
      {"1=2", 0, E::invalid_operator, 1},
      {"1/0", 0, E::division_by_zero, 3},
      {"1%(1-1)", 0, E::division_by_zero, 7},
      {"1)", 0, E::no_opening_bracket, 1},
      {")", 0, E::no_opening_bracket, 0},
      {"(1", 0, E::no_closing_bracket, 2},
      {"(1!", 0, E::no_closing_bracket, 2},
      {"(((((((1)))))))", 0, E::too_many_bracket_levels, 6},
      {"FFFFFFFFFFFFFFFFF", 0, E::big_number, 0},
      {"1+\"ABCDEFGHI\"", 0, E::big_number, 2},
      {"\"AB", 0, E::big_number, 0},
      {"@x", 0, E::invalid_tag, 0},
      {"1+@", 0, E::invalid_tag, 2},
      {"@d", 0, E::no_value_under_cursor, 0, three_bytes},
      {"@b", 0, E::no_value_under_cursor, 0, nullptr},
  };
  // The previous value is reset for every case, because a passing evaluation overwrites it.
  for (const ExpressionCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "text [" << c.text << "]");
    std::uint64_t previous = previous_value;
    const ExpressionResult result = evaluate_expression(c.text, previous, c.file);
    EXPECT_EQ(result.error, c.error);
    if (c.error == E::none) {
      EXPECT_EQ(previous, c.value);
    } else {
      // The caret is the position of the token read last. For "1/0" it is 3, one past the zero
      // divisor.
      EXPECT_EQ(result.caret, c.caret);
      EXPECT_EQ(previous, previous_value);
    }
  }
}

// not_computable has only a numbered text, while the other codes checked here map to words.
TEST(EvaluateExpression, ErrorTextsFollowTheCodes) {
  EXPECT_EQ(expression_error_text(E::syntax), "Syntax error");
  EXPECT_EQ(expression_error_text(E::not_computable), "Err151");
  EXPECT_EQ(expression_error_text(E::too_many_bracket_levels), "Too many bracket levels");
  EXPECT_EQ(expression_error_text(E::no_value_under_cursor), "No value under cursor");
}

}  // namespace
}  // namespace vorn
