/*
 * Parses spaced hexadecimal byte pairs into a fixed instruction buffer, then decodes that buffer
 * at address 0 and formats it. The result carries the record, the length, the text and the
 * annotations in one value.
 */
#include "disasm_test_support.h"

#include <charconv>

namespace vorn::testing {

std::array<std::uint8_t, instruction_buffer_size> buffer_from_hex(std::string_view hex, std::uint8_t fill) {
  std::array<std::uint8_t, instruction_buffer_size> buffer;
  buffer.fill(fill);
  std::size_t count = 0;
  // A pair needs two characters left, so a trailing lone digit is dropped, and pairs past the
  // buffer size are ignored.
  for (std::size_t i = 0; i + 1 < hex.size() && count < buffer.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    std::from_chars(hex.data() + i, hex.data() + i + 2, buffer[count++], 16);
    i += 2;
  }
  return buffer;
}

Decoded decode_hex(std::string_view hex, int mode_bits, std::uint32_t options, const TextHooks* hooks) {
  static std::array<std::uint8_t, instruction_buffer_size> buffer;
  buffer = buffer_from_hex(hex);
  Decoded result;
  result.length = decode_instruction(buffer, mode_bits, 0, options, hooks, result.record);
  InstructionText text;
  result.text = std::string(format_instruction(result.record, text));
  result.annotations = std::string(text.annotations.view());
  return result;
}

}  // namespace vorn::testing
