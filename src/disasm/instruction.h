// The instruction record: everything the decoder found out about one x86 instruction, and what
// the instruction text is built from.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vorn {

struct TextHooks;

// Decode options given by the caller.
namespace decode_option {
inline constexpr std::uint32_t vxd_calls = 0x01;             // int 0x20 is a VxD call
inline constexpr std::uint32_t address_display = 0x02;       // addresses, not file offsets
inline constexpr std::uint32_t short_numbers = 0x04;         // 0..9 and -9..-1 as one digit
inline constexpr std::uint32_t signed_immediates = 0x08;     // negative immediates with "-"
inline constexpr std::uint32_t signed_displacements = 0x10;  // negative displacements with "-"
inline constexpr std::uint32_t nop_runs = 0x20;              // a run of 0x90 is one instruction
inline constexpr std::uint32_t display_mask = 0x3C;          // the options copied for display
}  // namespace decode_option

// Prefix flags.
namespace prefix_flag {
inline constexpr std::uint8_t operand_size = 0x01;
inline constexpr std::uint8_t address_size = 0x02;
inline constexpr std::uint8_t has_modrm = 0x10;
inline constexpr std::uint8_t has_sib = 0x20;
inline constexpr std::uint8_t fwait_absorbed = 0x40;
}  // namespace prefix_flag

// Display flags (bits 2-5 are the caller's display options).
namespace display_flag {
inline constexpr std::uint8_t string = 0x01;
inline constexpr std::uint8_t memory_operand = 0x02;
}  // namespace display_flag

// Error codes.
namespace decode_error {
inline constexpr std::uint8_t none = 0;
inline constexpr std::uint8_t prefix_not_allowed = 1;
inline constexpr std::uint8_t invalid_in_mode = 2;
inline constexpr std::uint8_t wrong_modrm_kind = 3;
inline constexpr std::uint8_t invalid_segment = 4;
inline constexpr std::uint8_t too_long = 5;
inline constexpr std::uint8_t lock_not_allowed = 6;
}  // namespace decode_error

enum class OperandClass : std::uint8_t {
  none = 0,
  memory = 1,
  reg = 2,
  immediate = 3,
  relative = 4,
  far_pointer = 5,
  direct_offset = 6,
  vxd_service = 7,
};

enum class RegisterKind : std::uint8_t {
  segment = 0,
  general = 1,
  x87 = 4,
  mmx = 6,
  xmm = 7,
  control = 8,
  debug = 9,
  test = 10,
};

// Memory operand flags.
namespace memory_flag {
inline constexpr std::uint8_t displacement = 0x01;
inline constexpr std::uint8_t base = 0x02;
inline constexpr std::uint8_t index = 0x04;
inline constexpr std::uint8_t rip_relative = 0x08;  // 64-bit code: the displacement counts from the next instruction
}  // namespace memory_flag

// General register numbers: 0..15 as the REX prefix extends them; with a REX prefix the byte
// registers 4 to 7 are spl, bpl, sil and dil, numbered from here (ah, ch, dh and bh without it).
inline constexpr std::uint8_t rex_byte_register_first = 16;

struct Operand {
  std::uint8_t position = 0;  // 0..2
  std::uint8_t size_code = 0;
  std::uint8_t method = 0;
  OperandClass operand_class = OperandClass::none;
  RegisterKind register_kind = RegisterKind::segment;
  std::uint8_t register_number = 0;
  // Memory: base and index register numbers (16-bit addressing: base is the rm value; 64-bit
  // code: 0..15 with the REX extensions), scale
  // (1, 2, 4, 8), flags, displacement size in bytes, address size, segment prefix and the
  // operand size in bytes when it is to be shown (0 otherwise).
  std::uint8_t base = 0;
  std::uint8_t index = 0;
  std::uint8_t scale = 1;
  std::uint8_t memory_flags = 0;
  std::uint8_t displacement_size = 0;
  std::uint8_t address_size = 0;
  std::uint8_t segment = 0;
  std::uint8_t memory_size = 0;
  std::uint8_t size = 0;  // size in bytes of the operand, from the size code
  bool is_unsigned = false;
  std::uint16_t selector = 0;  // far pointer segment, or VxD device number
  std::int64_t displacement = 0;
  std::uint64_t value = 0;  // immediate, relative displacement, offset, service number
};

struct Instruction {
  std::uint64_t address = 0;         // of the first byte
  std::uint64_t opcode_address = 0;  // of the first byte after the prefixes
  std::uint32_t descriptor = 0;
  std::uint32_t options = 0;
  const std::uint8_t* bytes = nullptr;
  const std::uint8_t* opcode_bytes = nullptr;
  const TextHooks* hooks = nullptr;
  std::array<Operand, 3> operands{};
  std::uint8_t error = 0;
  std::uint8_t mode = 0;  // 2 for 16-bit, 4 for 32-bit, 8 for 64-bit
  std::uint8_t length = 0;
  std::uint8_t operand_size = 0;
  std::uint8_t address_size = 0;
  std::uint8_t prefixes = 0;
  std::uint8_t display = 0;
  std::uint8_t repeat_lock = 0;
  std::uint8_t segment = 0;
  std::uint8_t rex = 0;
  std::uint8_t opcode = 0;
  std::uint8_t map = 0;
  std::uint8_t modrm_position = 0;
  std::uint8_t mod = 0;
  std::uint8_t reg = 0;
  std::uint8_t rm = 0;
  std::uint8_t sib_scale = 0;
  std::uint8_t sib_index = 0;
  std::uint8_t sib_base = 0;
  std::string_view text;  // set by format_instruction
};

// Map selectors.
namespace map_selector {
inline constexpr std::uint8_t one_byte = 0;
inline constexpr std::uint8_t map_0f = 16;
inline constexpr std::uint8_t map_0f38 = 32;
inline constexpr std::uint8_t map_0f3a = 48;
inline constexpr std::uint8_t x87 = 0x80;
inline constexpr std::uint8_t suffix_3dnow = 0x81;
}  // namespace map_selector

}  // namespace vorn
