// Every 16-byte buffer decodes to a length of 1..15 in each mode and with any options, without
// reading past the buffer; its text is written without fault. Built twice: with all three
// modes chosen by the first byte, and with 64-bit code alone (FUZZ_MODE_BITS).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "disasm/decoder.h"
#include "disasm/instruction_text.h"

namespace {

constexpr std::array<int, 3> modes = {16, 32, 64};

int mode_of(std::uint8_t first) {
#ifdef FUZZ_MODE_BITS
  static_cast<void>(first);
  return FUZZ_MODE_BITS;
#else
  return modes[first % modes.size()];
#endif
}

// The register numbers the instruction text can name: 0..15, and 16..19 for spl..dil.
bool registers_in_range(const vorn::Instruction& record) {
  for (const vorn::Operand& o : record.operands) {
    if (o.operand_class == vorn::OperandClass::reg && o.register_number >= 20) return false;
    if (o.operand_class == vorn::OperandClass::memory && (o.base >= 16 || o.index >= 16)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int mode_bits = mode_of(data[0]);
  const auto options = static_cast<std::uint32_t>(data[0] / modes.size());
  std::array<std::uint8_t, vorn::instruction_buffer_size> buffer{};
  for (std::size_t i = 1; i < size && i <= buffer.size(); ++i) buffer[i - 1] = data[i];
  const std::uint64_t address = (data[0] & 0x80) != 0 ? 0x00007FF6'12345000 : 0x401000;

  vorn::Instruction record;
  const int length = vorn::decode_instruction(buffer, mode_bits, address, options, &vorn::plain_text_hooks, record);
  if (length < 1 || length > vorn::max_instruction_length || length != record.length) std::abort();
  if (record.mode * 8 != mode_bits || !registers_in_range(record)) std::abort();
  if (mode_bits != 64 && record.rex != 0) std::abort();
  vorn::InstructionText text;
  vorn::format_instruction(record, text);
  if (text.text.empty()) std::abort();
  return 0;
}
