// Every 16-byte buffer decodes to a length of 1..15 in both modes and with any options, without
// reading past the buffer; its text is written without fault.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "disasm/decoder.h"
#include "disasm/instruction_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int mode_bits = (data[0] & 1) != 0 ? 32 : 16;
  const auto options = static_cast<std::uint32_t>(data[0] >> 1);
  std::array<std::uint8_t, vorn::instruction_buffer_size> buffer{};
  for (std::size_t i = 1; i < size && i <= buffer.size(); ++i) buffer[i - 1] = data[i];

  vorn::Instruction record;
  const int length = vorn::decode_instruction(buffer, mode_bits, 0x401000, options, &vorn::plain_text_hooks, record);
  if (length < 1 || length > vorn::max_instruction_length || length != record.length) std::abort();
  vorn::InstructionText text;
  vorn::format_instruction(record, text);
  if (text.text.empty()) std::abort();
  return 0;
}
