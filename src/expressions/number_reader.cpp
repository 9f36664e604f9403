#include "expressions/number_reader.h"

#include <limits>

namespace vorn {
namespace {

constexpr unsigned no_digit = 99;

constexpr unsigned digit_value(char c) {
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'a' && c <= 'z') return static_cast<unsigned>(c - 'a' + 10);
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A' + 10);
  return no_digit;
}

constexpr bool starts_with_hex_prefix(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X');
}

// Characters between double quotes, shifted in from the right one byte each; a backslash
// takes the next character literally. `text` starts at the opening quote.
template <typename Unsigned>
std::optional<std::size_t> read_character_constant(std::string_view text, Unsigned& value) {
  Unsigned result = 0;
  std::size_t count = 0;
  std::size_t at = 1;
  for (;; ++at) {
    if (at >= text.size()) return std::nullopt;
    if (text[at] == '"') break;
    if (text[at] == '\\' && ++at >= text.size()) return std::nullopt;
    if (++count > sizeof(Unsigned)) return std::nullopt;
    result = static_cast<Unsigned>(result << 8) | static_cast<unsigned char>(text[at]);
  }
  value = result;
  return at + 1;
}

// The radix that a suffix letter selects, 0 for any other character.
constexpr unsigned suffix_radix(char c) {
  switch (c) {
    case 'h': case 'H': return 16;
    case 'i': case 'I': return 2;
    case 'o': case 'O': return 8;
    case 't': case 'T': return 10;
    default: return 0;
  }
}

// The suffix of the number starting at `at`: past one sign and all hexadecimal digits and
// backticks (the digits of every radix the suffix may choose), or 0 when there is none.
constexpr char find_suffix(std::string_view text, std::size_t at) {
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  while (at < text.size() && (is_hex_digit(text[at]) || text[at] == '`')) ++at;
  return at < text.size() && suffix_radix(text[at]) != 0 ? text[at] : '\0';
}

// Unsigned digits of `radix` from `at` on; nothing when they do not fit in `Unsigned`.
// `at` is left on the first character that is not a digit.
template <typename Unsigned>
std::optional<Unsigned> read_digits(std::string_view text, std::size_t& at, unsigned radix) {
  constexpr Unsigned largest = std::numeric_limits<Unsigned>::max();
  Unsigned result = 0;
  for (; at < text.size(); ++at) {
    const unsigned digit = digit_value(text[at]);
    if (digit >= radix) break;
    if (result > (largest - digit) / radix) return std::nullopt;
    result = static_cast<Unsigned>(result * radix + digit);
  }
  return result;
}

// The low half after a backtick; `value` holds the high half and must fit in 32 bits.
std::optional<std::uint64_t> join_halves(std::string_view text, std::size_t& at, std::uint64_t high) {
  if (high > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  ++at;
  const std::optional<std::uint32_t> low = read_digits<std::uint32_t>(text, at, 16);
  if (!low) return std::nullopt;
  return high << 32 | *low;
}

template <typename Unsigned>
std::optional<std::size_t> read_number(std::string_view text, Unsigned& value, unsigned radix) {
  if (!text.empty() && text.front() == '"') return read_character_constant(text, value);

  std::size_t at = 0;
  if (starts_with_hex_prefix(text, at)) {
    radix = 16;
    at = 2;
  }
  const char suffix = find_suffix(text, at);
  if (suffix != '\0') radix = suffix_radix(suffix);

  while (at < text.size() && is_blank(text[at])) ++at;
  const bool negative = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  if (radix == 16 && starts_with_hex_prefix(text, at)) at += 2;

  const std::size_t digits_start = at;
  std::optional<Unsigned> magnitude = read_digits<Unsigned>(text, at, radix);
  if (!magnitude) return std::nullopt;
  if (at == digits_start) {
    value = 0;
    return 0;
  }
  Unsigned result = negative ? static_cast<Unsigned>(Unsigned{0} - *magnitude) : *magnitude;
  if constexpr (sizeof(Unsigned) == 8) {
    if (radix == 16 && at < text.size() && text[at] == '`') {
      const std::optional<std::uint64_t> joined = join_halves(text, at, result);
      if (!joined) return std::nullopt;
      result = *joined;
    }
  }
  if (suffix != '\0' && at < text.size() && text[at] == suffix) ++at;
  value = result;
  return at;
}

}  // namespace

std::optional<std::size_t> parse_number(std::string_view text, std::uint64_t& value, unsigned radix) {
  return read_number(text, value, radix);
}

std::optional<std::size_t> parse_number32(std::string_view text, std::uint32_t& value, unsigned radix) {
  return read_number(text, value, radix);
}

}  // namespace vorn
