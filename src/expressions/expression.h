// The expression evaluator of the calculator: 64-bit two's-complement integers, hexadecimal
// numbers by default, "$" for the previous result, "@" tags for the bytes under the cursor,
// C-like operators and up to six levels of brackets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "expressions/expression_errors.h"

namespace vorn {

// Where the "@" tags read: copies the file's bytes at the cursor into `destination` (as many
// as the file has there, at most its size) and returns how many it copied. A null reader
// stands for "no file open".
using CursorBytesReader = std::size_t (*)(std::span<std::uint8_t> destination);

struct ExpressionResult {
  ExpressionError error;
  std::size_t caret;  // offset in the text of the token read last, for the error mark
};

// Evaluates `text`. `previous` is what "$" stands for; on success it becomes the result, on
// any error it is left as it was.
ExpressionResult evaluate_expression(std::string_view text, std::uint64_t& previous,
                                     CursorBytesReader cursor_bytes);

}  // namespace vorn
