// The operator table of the expression evaluator: 26 records in a fixed order (record 0 is
// empty). Token codes carry the precedence level of a binary operator as one bit.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "expressions/expression_errors.h"

namespace vorn {

namespace token {
inline constexpr std::uint16_t end = 0x0000;
inline constexpr std::uint16_t value = 0x0008;
inline constexpr std::uint16_t generic_limit = 0x0008;  // codes below are "+"/"-" not yet placed
inline constexpr std::uint16_t closing_bracket = 0x2000;
inline constexpr std::uint16_t opening_bracket = 0x2001;
inline constexpr std::uint16_t unary = 0x4000;
inline constexpr std::uint16_t binary_additive = 0x0800;
}  // namespace token

// The binary levels from the loosest to the tightest; unary operators bind tighter still.
inline constexpr std::array<std::uint16_t, 10> binary_levels = {
    0x0010, 0x0020, 0x0040, 0x0080, 0x0100, 0x0200, 0x0400, 0x8000, 0x0800, 0x1000};

// Computes one operator; unary operators ignore `right`.
using OperatorFunction = ExpressionError (*)(std::uint64_t left, std::uint64_t right, std::uint64_t& result);

struct OperatorRecord {
  std::string_view text;
  OperatorFunction compute;
  std::uint16_t code;
};

// The record whose text starts `input`, searched from the last record down so that the
// two-character operators win over their one-character prefixes; nullptr when none does.
const OperatorRecord* find_operator_text(std::string_view input);

// The record with token code `code` (for computing an operator read earlier).
const OperatorRecord& find_operator_code(std::uint16_t code);

}  // namespace vorn
