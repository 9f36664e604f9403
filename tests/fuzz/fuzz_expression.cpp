// Feeds arbitrary text to the expression evaluator and the number readers. The first byte
// chooses how many bytes the file has at the cursor (9 and more: no file) and the radix.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <string_view>

#include "expressions/expression.h"
#include "expressions/number_reader.h"

namespace {

// Eight fixed bytes the stub reader serves as the file at the cursor; bytes_available, set per
// input, caps how many it hands out.
constexpr std::array<std::uint8_t, 8> cursor_data = {0x80, 0xFF, 0x7F, 0x81, 0x02, 0x03, 0x04, 0x85};
std::size_t bytes_available = 0;

// Copies at most bytes_available bytes, so 3 available and an 8-byte destination yield 3.
std::size_t read_cursor(std::span<std::uint8_t> destination) {
  const std::size_t count = std::min(destination.size(), bytes_available);
  std::copy_n(cursor_data.begin(), count, destination.begin());
  return count;
}

// Aborting makes the fuzzer keep the input as a crash.
void require(bool condition) {
  if (!condition) std::abort();
}

void check_evaluation(std::string_view text, vorn::CursorBytesReader reader) {
  // A distinctive start value, so any error that still changed previous is caught below.
  constexpr std::uint64_t before = 0x0123'4567'89AB'CDEF;
  std::uint64_t previous = before;
  const vorn::ExpressionResult result = vorn::evaluate_expression(text, previous, reader);
  require(result.caret <= text.size());
  require(result.error != vorn::ExpressionError::not_computable);
  require(static_cast<std::size_t>(result.error) < vorn::expression_error_texts.size());
  // On any error the previous value must be left as it was.
  if (result.error != vorn::ExpressionError::none) require(previous == before);
}

void check_number_readers(std::string_view text, unsigned radix) {
  std::uint64_t value64 = 0;
  std::uint32_t value32 = 0;
  if (const auto end = vorn::parse_number(text, value64, radix)) require(*end <= text.size());
  if (const auto end = vorn::parse_number32(text, value32, radix)) require(*end <= text.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::array<unsigned, 4> radixes = {16, 10, 8, 2};
  // Low nibble 0..15; above 8 no reader is passed. For a first byte of 0x2B: 11 bytes means no
  // file, and index 2 picks radix 8.
  bytes_available = data[0] & 0x0F;
  const unsigned radix = radixes[(data[0] >> 4) & 3];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  check_evaluation(text, bytes_available > 8 ? nullptr : read_cursor);
  check_number_readers(text, radix);
  return 0;
}
