// An independent decoder (Zydis) to check this program's decoder against: per instruction the
// same validity, and the same length for a valid one, within the families this decoder knows;
// in 64-bit code also the same general, MMX and XMM registers.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "disasm/decoder.h"

namespace vorn::testing {

struct Comparison {
  bool compared = false;  // false when a stated rule excludes the instruction
  bool agrees = true;
  int our_length = 0;
  int reference_length = 0;  // 0 when the reference finds no valid instruction
  std::string description;   // both decoders' view, for a failure message
  std::string opcode_key;    // map, opcode, prefix selector, mod and reg: one kind of difference
};

// Decodes one instruction with both decoders (NOP runs off) and compares them.
Comparison compare_with_reference(std::span<const std::uint8_t, instruction_buffer_size> bytes, int mode_bits);

}  // namespace vorn::testing
