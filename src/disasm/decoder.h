// The x86 instruction decoder: one instruction of 16-bit, 32-bit or 64-bit code from a buffer
// of 16 bytes into an instruction record, driven by the opcode tables. It reads nothing outside the
// buffer, keeps no state between calls and allocates nothing.
#pragma once

#include <cstdint>
#include <span>

#include "disasm/instruction.h"

namespace vorn {

inline constexpr int instruction_buffer_size = 16;
inline constexpr int max_instruction_length = 15;

// Decodes the instruction at the start of bytes in 16-bit, 32-bit or 64-bit mode (mode_bits 16,
// 32 or 64; any other value decodes nothing and returns 0). address is the caller's address of the first
// byte; options are decode_option bits; hooks are kept in the record for the instruction text.
// Returns the length, 1..15.
int decode_instruction(std::span<const std::uint8_t, instruction_buffer_size> bytes, int mode_bits,
                       std::uint64_t address, std::uint32_t options, const TextHooks* hooks,
                       Instruction& out);

}  // namespace vorn
