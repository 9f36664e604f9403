#include "expressions/expression.h"

#include <array>

#include "records/settings.h"
#include "expressions/expression_operators.h"
#include "expressions/number_reader.h"

namespace vorn {
namespace {

using Error = ExpressionError;

constexpr int max_bracket_depth = 6;

// The state of one evaluation; nothing of it outlives the call.
struct Evaluation {
  std::string_view text;
  std::uint64_t previous = 0;
  CursorBytesReader cursor_bytes = nullptr;
  std::size_t position = 0;     // next character to read
  std::size_t token_start = 0;  // start of the token read last
  std::uint16_t token = token::end;
  std::uint64_t value = 0;      // the value of the last value token or finished operand
  int depth = 0;
};

struct Tag {
  char letter;
  std::uint8_t size;
  bool sign_extended;
};

constexpr std::array<Tag, 8> tags = {{
    {'b', 1, true}, {'w', 2, true}, {'d', 4, true}, {'q', 8, false},
    {'B', 1, false}, {'W', 2, false}, {'D', 4, false}, {'Q', 8, false},
}};

constexpr const Tag* find_tag(std::string_view text, std::size_t at) {
  if (at >= text.size()) return nullptr;
  for (const Tag& tag : tags) {
    if (tag.letter == text[at]) return &tag;
  }
  return nullptr;
}

// The little-endian value of the tag's bytes at the cursor.
Error read_tag_value(const Evaluation& s, const Tag& tag, std::uint64_t& value) {
  std::array<std::uint8_t, 8> bytes{};
  const std::span<std::uint8_t> wanted(bytes.data(), tag.size);
  if (s.cursor_bytes == nullptr || s.cursor_bytes(wanted) < tag.size) return Error::no_value_under_cursor;
  std::uint64_t result = 0;
  for (std::size_t i = tag.size; i-- > 0;) result = result << 8 | bytes[i];
  const unsigned unused_bits = 64 - 8 * tag.size;
  if (tag.sign_extended) {
    result = static_cast<std::uint64_t>(static_cast<std::int64_t>(result << unused_bits) >> unused_bits);
  }
  value = result;
  return Error::none;
}

Error read_number_token(Evaluation& s) {
  const std::optional<std::size_t> length =
      parse_number(s.text.substr(s.position), s.value, settings.default_radix);
  if (!length) return Error::big_number;
  s.position += *length;
  s.token = token::value;
  return Error::none;
}

Error read_tag_token(Evaluation& s) {
  const Tag* tag = find_tag(s.text, s.position + 1);
  if (tag == nullptr) return Error::invalid_tag;
  if (Error e = read_tag_value(s, *tag, s.value); e != Error::none) return e;
  s.position += 2;
  s.token = token::value;
  return Error::none;
}

// An operator; the generic "+" and "-" become unary where a value is expected and binary
// where an operator is.
Error read_operator_token(Evaluation& s, bool operand_position) {
  const OperatorRecord* record = find_operator_text(s.text.substr(s.position));
  if (record == nullptr) return Error::invalid_operator;
  if (record->code == token::closing_bracket && s.depth == 0) return Error::no_opening_bracket;
  s.position += record->text.size();
  s.token = record->code;
  if (s.token < token::generic_limit) {
    s.token = static_cast<std::uint16_t>(s.token + (operand_position ? token::unary : token::binary_additive));
  }
  return Error::none;
}

Error read_token(Evaluation& s, bool operand_position) {
  while (s.position < s.text.size() && is_blank(s.text[s.position])) ++s.position;
  s.token_start = s.position;
  if (s.position == s.text.size()) {
    s.token = token::end;
    return Error::none;
  }
  const char c = s.text[s.position];
  if (is_hex_digit(c) || c == '"') return read_number_token(s);
  if (c == '$') {
    ++s.position;
    s.value = s.previous;
    s.token = token::value;
    return Error::none;
  }
  if (c == '@') return read_tag_token(s);
  return read_operator_token(s, operand_position);
}

Error compute(std::uint16_t code, std::uint64_t left, std::uint64_t right, std::uint64_t& result) {
  return find_operator_code(code).compute(left, right, result);
}

Error parse_level(Evaluation& s, std::size_t level);

Error parse_bracket_group(Evaluation& s) {
  if (++s.depth > max_bracket_depth) return Error::too_many_bracket_levels;
  if (Error e = parse_level(s, 0); e != Error::none) return e;
  if (s.token != token::closing_bracket) return Error::no_closing_bracket;
  --s.depth;
  s.token = token::value;
  return Error::none;
}

// A value, a bracket group or unary operators before one; leaves the token on what it read.
Error parse_primary(Evaluation& s) {
  if (Error e = read_token(s, true); e != Error::none) return e;
  if (s.token == token::opening_bracket) return parse_bracket_group(s);
  if ((s.token & token::unary) == 0) return Error::none;
  const std::uint16_t unary = s.token;
  if (Error e = parse_primary(s); e != Error::none) return e;
  if (s.token != token::value) return Error::invalid_operand;
  return compute(unary, s.value, 0, s.value);
}

// The tightest level: one value, then the token after it, which must not be a value.
Error parse_operand(Evaluation& s) {
  if (Error e = parse_primary(s); e != Error::none) return e;
  if (s.token != token::value) return Error::syntax;
  if (Error e = read_token(s, false); e != Error::none) return e;
  return s.token == token::value ? Error::syntax : Error::none;
}

// One binary level, left-associative: operands of the next tighter level joined by the
// operators whose code has this level's bit.
Error parse_level(Evaluation& s, std::size_t level) {
  if (level == binary_levels.size()) return parse_operand(s);
  if (Error e = parse_level(s, level + 1); e != Error::none) return e;
  while ((s.token & binary_levels[level]) != 0) {
    const std::uint16_t binary = s.token;
    const std::uint64_t left = s.value;
    if (Error e = parse_level(s, level + 1); e != Error::none) return e;
    if (Error e = compute(binary, left, s.value, s.value); e != Error::none) return e;
  }
  return Error::none;
}

}  // namespace

ExpressionResult evaluate_expression(std::string_view text, std::uint64_t& previous,
                                     CursorBytesReader cursor_bytes) {
  Evaluation s{.text = text, .previous = previous, .cursor_bytes = cursor_bytes};
  Error error = parse_level(s, 0);
  if (error == Error::none && s.token != token::end) error = Error::syntax;
  if (error == Error::none) previous = s.value;
  return {error, s.token_start};
}

}  // namespace vorn
