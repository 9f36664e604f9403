// The error codes of the expression evaluator and the texts the calculator shows for them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vorn {

enum class ExpressionError : std::uint8_t {
  none = 0,
  syntax = 1,                  // a value missing, two values in a row, text left over
  not_computable = 2,          // a bracket or generic record reached the computing step
  invalid_operand = 3,         // a unary operator without a value after it
  invalid_operator = 4,        // a character that starts no token
  division_by_zero = 5,
  no_opening_bracket = 6,
  no_closing_bracket = 7,
  too_many_bracket_levels = 8,
  big_number = 9,              // the number reader failed
  invalid_tag = 10,
  no_value_under_cursor = 11,  // no file, or the tag's bytes run past its end
};

inline constexpr std::array<std::string_view, 12> expression_error_texts = {
    "",
    "Syntax error",
    "Err151",
    "Invalid operand",
    "Invalid operator",
    "Division by zero",
    "No opening bracket",
    "No closing bracket",
    "Too many bracket levels",
    "Big number",
    "Invalid tag",
    "No value under cursor",
};

constexpr std::string_view expression_error_text(ExpressionError error) {
  return expression_error_texts[static_cast<std::size_t>(error)];
}

}  // namespace vorn
