/*
 * Computes every evaluator operator on 64-bit unsigned values, reading them as two's-complement
 * signed where order or division needs it. operator_table maps each text and token code to its
 * function. The parser finds an operator by text and later computes it by code. Text lookup
 * returns the generic "+" or "-" record with code 1 or 2. The parser then adds token::unary or
 * token::binary_additive, reaching 0x4001/0x4002 or 0x0801/0x0802, which find_operator_code
 * resolves to identity, negate, add or subtract.
 */
#include "expressions/expression_operators.h"

#include <cstddef>

namespace vorn {
namespace {

using Error = ExpressionError;

// The conversion is modular, so 0xFFFFFFFFFFFFFFFF reads as -1.
constexpr std::int64_t as_signed(std::uint64_t value) { return static_cast<std::int64_t>(value); }
constexpr std::uint64_t as_flag(bool condition) { return condition ? 1 : 0; }

// The shift count is the low byte of the right operand; 64 to 255 shift everything out.
constexpr unsigned shift_count(std::uint64_t right) { return static_cast<unsigned>(right & 0xFF); }

// Brackets and the generic "+"/"-" only steer the parse; computing them is an internal fault.
constexpr Error not_computed(std::uint64_t, std::uint64_t, std::uint64_t&) { return Error::not_computable; }

// Zero gives 1, and any other value gives 0.
constexpr Error logical_not(std::uint64_t a, std::uint64_t, std::uint64_t& r) { r = as_flag(a == 0); return Error::none; }
constexpr Error complement(std::uint64_t a, std::uint64_t, std::uint64_t& r) { r = ~a; return Error::none; }
constexpr Error identity(std::uint64_t a, std::uint64_t, std::uint64_t& r) { r = a; return Error::none; }
// Unsigned subtraction wraps, so negating 1 gives 0xFFFFFFFFFFFFFFFF.
constexpr Error negate(std::uint64_t a, std::uint64_t, std::uint64_t& r) { r = 0 - a; return Error::none; }
constexpr Error add(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = a + b; return Error::none; }
constexpr Error subtract(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = a - b; return Error::none; }
constexpr Error multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = a * b; return Error::none; }

// Signed division truncated toward zero; the minimum value divided by -1 stays the minimum
// value instead of trapping.
constexpr Error divide(std::uint64_t a, std::uint64_t b, std::uint64_t& r) {
  if (b == 0) return Error::division_by_zero;
  // Dividing by -1 is done as negation, which gives the same result for every dividend and avoids
  // the overflow of the minimum value divided by -1. Otherwise C++ division truncates toward zero:
  // 7 / -2 gives -3.
  r = as_signed(b) == -1 ? 0 - a : static_cast<std::uint64_t>(as_signed(a) / as_signed(b));
  return Error::none;
}

// Signed remainder with the sign of the dividend; anything modulo -1 is 0.
constexpr Error remainder(std::uint64_t a, std::uint64_t b, std::uint64_t& r) {
  if (b == 0) return Error::division_by_zero;
  // -7 % 2 gives -1, and 7 % -2 gives 1.
  r = as_signed(b) == -1 ? 0 : static_cast<std::uint64_t>(as_signed(a) % as_signed(b));
  return Error::none;
}

// Comparisons are signed, so 0xFFFFFFFFFFFFFFFF < 1 gives 1. Equality below needs no sign, since
// the bits either match or not.
constexpr Error less(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = as_flag(as_signed(a) < as_signed(b)); return Error::none; }
constexpr Error greater(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = as_flag(as_signed(a) > as_signed(b)); return Error::none; }
constexpr Error less_equal(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = as_flag(as_signed(a) <= as_signed(b)); return Error::none; }
constexpr Error greater_equal(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = as_flag(as_signed(a) >= as_signed(b)); return Error::none; }
constexpr Error equal(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = as_flag(a == b); return Error::none; }
constexpr Error not_equal(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = as_flag(a != b); return Error::none; }
constexpr Error bit_and(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = a & b; return Error::none; }
constexpr Error bit_xor(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = a ^ b; return Error::none; }
constexpr Error bit_or(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = a | b; return Error::none; }
// There is no short-circuit: the parser evaluates both operands before this runs, so an error on
// the right, such as a division by zero, still ends the evaluation.
constexpr Error logical_and(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = as_flag(a != 0 && b != 0); return Error::none; }
constexpr Error logical_or(std::uint64_t a, std::uint64_t b, std::uint64_t& r) { r = as_flag(a != 0 || b != 0); return Error::none; }

constexpr Error shift_left(std::uint64_t a, std::uint64_t b, std::uint64_t& r) {
  // A shift of 64 or more would be undefined in C++, so it gives 0 here. A count of 0x140 has low
  // byte 0x40 = 64 and gives 0, while 0x101 shifts by 1.
  r = shift_count(b) >= 64 ? 0 : a << shift_count(b);
  return Error::none;
}

// Logical: the bits coming in from the top are zero whatever the sign.
constexpr Error shift_right(std::uint64_t a, std::uint64_t b, std::uint64_t& r) {
  r = shift_count(b) >= 64 ? 0 : a >> shift_count(b);
  return Error::none;
}

// Order matters. Text lookup runs from the end, so the two-character operators placed after "<",
// ">", "!", "&" and "|" are found first. Each binary code carries one level bit from
// binary_levels: 0x1000 for "*", "/" and "%", 0x0800 for additive, 0x8000 for shifts, 0x0400 for
// relations, and so on. Unary codes carry 0x4000.
constexpr std::array<OperatorRecord, 27> operator_table = {{
    {"", not_computed, token::end},
    {")", not_computed, token::closing_bracket},
    {"(", not_computed, token::opening_bracket},
    {"!", logical_not, 0x4004},
    {"~", complement, 0x4003},
    {"+", identity, 0x4001},
    {"+", add, 0x0801},
    {"+", not_computed, 0x0001},
    {"-", negate, 0x4002},
    {"-", subtract, 0x0802},
    {"-", not_computed, 0x0002},
    {"*", multiply, 0x1000},
    {"/", divide, 0x1001},
    {"%", remainder, 0x1002},
    {"<", less, 0x0400},
    {">", greater, 0x0401},
    {"&", bit_and, 0x0100},
    {"^", bit_xor, 0x0080},
    {"|", bit_or, 0x0040},
    {"<<", shift_left, 0x8001},
    {">>", shift_right, 0x8000},
    {"<=", less_equal, 0x0402},
    {">=", greater_equal, 0x0403},
    {"==", equal, 0x0200},
    {"!=", not_equal, 0x0201},
    {"&&", logical_and, 0x0020},
    {"||", logical_or, 0x0010},
}};

}  // namespace

const OperatorRecord* find_operator_text(std::string_view input) {
  // The loop stops before record 0, whose empty text would match any input. Of the three "+"
  // records, the generic one at the highest index is found first, and the same holds for "-".
  for (std::size_t index = operator_table.size() - 1; index > 0; --index) {
    if (input.starts_with(operator_table[index].text)) return &operator_table[index];
  }
  return nullptr;
}

const OperatorRecord& find_operator_code(std::uint16_t code) {
  for (const OperatorRecord& record : operator_table) {
    if (record.code == code) return record;
  }
  // An unknown code falls back to record 0, whose function reports not_computable.
  return operator_table[0];
}

}  // namespace vorn
