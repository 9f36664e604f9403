// Helpers of the decoder tests: byte buffers from hexadecimal text and one-call decoding.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "disasm/decoder.h"
#include "disasm/instruction_text.h"

namespace vorn::testing {

// The default Decode options: short numbers, signed displacements, NOP runs.
inline constexpr std::uint32_t default_options =
    decode_option::short_numbers | decode_option::signed_displacements | decode_option::nop_runs;

// A 16-byte buffer from hexadecimal byte pairs ("8B 45 FC"), the rest filled with fill.
std::array<std::uint8_t, instruction_buffer_size> buffer_from_hex(std::string_view hex, std::uint8_t fill = 0);

struct Decoded {
  Instruction record;
  int length = 0;
  std::string text;
  std::string annotations;
};

// Decodes and formats the instruction in hex at address 0 with the plain hooks.
Decoded decode_hex(std::string_view hex, int mode_bits = 32, std::uint32_t options = default_options,
                   const TextHooks* hooks = &plain_text_hooks);

}  // namespace vorn::testing
