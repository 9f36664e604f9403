// The opcode tables of the x86 decoder: 32-bit opcode descriptors for every opcode of every map,
// the redirection codes that lead from one table to the next, the operand codes (method and
// size code) and the operand-form table that descriptors refer to.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vorn {

// Opcode descriptor fields.
namespace descriptor {
inline constexpr std::uint32_t mnemonic_mask = 0x3FF;                 // bits 0-9
inline constexpr int operand_count_shift = 10;                        // bits 10-12
inline constexpr std::uint32_t operand_count_mask = 0x7;
inline constexpr int form_shift = 13;                                 // bits 13-21
inline constexpr std::uint32_t form_mask = 0x1FF;
inline constexpr std::uint32_t valid_32 = 1u << 22;                   // valid in 16/32-bit mode
inline constexpr std::uint32_t valid_64 = 1u << 23;                   // valid in 64-bit mode
inline constexpr std::uint32_t default_size_64 = 1u << 24;            // push, pop
inline constexpr std::uint32_t shows_size = 1u << 25;                 // memory operand shows its size
inline constexpr std::uint32_t forced_size_64 = 1u << 26;             // near indirect call, jump
inline constexpr std::uint32_t lockable = 1u << 27;                   // may take a LOCK prefix
inline constexpr std::uint32_t first_keeps_size = 1u << 28;           // 0x66 has no effect on operand 1
inline constexpr std::uint32_t second_keeps_size = 1u << 29;          // 0x66 has no effect on operand 2
inline constexpr std::uint32_t needs_modrm = 1u << 30;                // an operand reads the ModRM byte

constexpr int mnemonic(std::uint32_t d) { return static_cast<int>(d & mnemonic_mask); }
constexpr int operand_count(std::uint32_t d) {
  return static_cast<int>((d >> operand_count_shift) & operand_count_mask);
}
constexpr int form(std::uint32_t d) { return static_cast<int>((d >> form_shift) & form_mask); }
constexpr std::uint32_t with_mnemonic(std::uint32_t d, int index) {
  return (d & ~mnemonic_mask) | static_cast<std::uint32_t>(index);
}
}  // namespace descriptor

// Redirection codes: the mnemonic field of a descriptor that is not final.
namespace redirect {
inline constexpr int modrm_group = 728;      // group table by reg (split by mod when count is 3)
inline constexpr int variant = 729;          // operand-size, address-size or prefix variants
inline constexpr int x87_escape = 730;       // x87 table by reg and mod, sub-groups by rm
inline constexpr int fwait_pair = 731;       // no-wait form, or waiting form after an absorbed 0x9B
inline constexpr int prefix_0f = 732;        // 0x0F opcode with a mandatory prefix
inline constexpr int map_0f38 = 733;         // three-byte map 0x0F 0x38
inline constexpr int map_0f3a = 734;         // three-byte map 0x0F 0x3A
inline constexpr int prefix_by_mod = 735;    // by mod = 3 or memory, then by prefix
inline constexpr int prefix_group = 736;     // group inside a prefix table, by reg and mod
inline constexpr int first = modrm_group;
inline constexpr int last = prefix_group;
}  // namespace redirect

// Operand methods (bits 5-10 of an operand code).
enum class Method : std::uint8_t {
  none = 0,
  far_pointer = 1,         // segment:offset immediate
  control_register = 2,    // cr from reg
  debug_register = 3,      // dr from reg
  modrm = 4,               // general register (mod = 3) or memory
  general_reg = 5,         // general register from reg
  immediate = 6,           // sign-extended immediate
  unsigned_immediate = 7,  // ports, enter, int
  relative = 8,            // relative target
  memory_only = 9,         // as modrm, mod = 3 is an error
  mmx_rm = 10,             // MMX register from rm
  direct_offset = 11,      // memory offset of the address size
  mmx_reg = 12,            // MMX register from reg
  mmx_modrm = 13,          // MMX register or memory
  general_rm = 14,         // general register from rm
  segment_reg = 15,        // segment register from reg
  test_register = 16,      // tr from reg
  xmm_rm = 17,             // XMM register from rm
  xmm_reg = 18,            // XMM register from reg
  xmm_modrm = 19,          // XMM register or memory
  st0 = 20,                // st(0)
  st_rm = 21,              // st(rm)
  constant = 22,           // the size code is the value
  string = 23,             // implied string operands
  accumulator = 24,        // register 0 of the size
  ax_in_modrm = 25,        // ax, the ModRM byte being part of the opcode
  cl = 26,
  dx = 27,
  segment_in_opcode = 28,  // segment register from opcode bits 3-5
  general_in_opcode = 29,  // general register from opcode bits 0-2
  aam_base = 30,           // dropped together with an immediate of 10 before it
  vxd_service = 31,        // 0x20, service number, device number
};

// True for the methods whose operand reads the ModRM byte.
constexpr bool uses_modrm(Method method) {
  switch (method) {
    case Method::control_register: case Method::debug_register: case Method::modrm:
    case Method::general_reg: case Method::memory_only: case Method::mmx_rm: case Method::mmx_reg:
    case Method::mmx_modrm: case Method::general_rm: case Method::segment_reg:
    case Method::test_register: case Method::xmm_rm: case Method::xmm_reg: case Method::xmm_modrm:
    case Method::st_rm: case Method::ax_in_modrm:
      return true;
    default:
      return false;
  }
}

// Size codes (bits 0-4 of an operand code).
namespace size_code {
inline constexpr int none = 0;
inline constexpr int byte = 2;
inline constexpr int dword = 4;
inline constexpr int dqword = 5;
inline constexpr int far = 6;
inline constexpr int packed_single = 7;
inline constexpr int packed_double = 9;
inline constexpr int qword = 10;
inline constexpr int scalar_single = 12;
inline constexpr int scalar_double = 13;
inline constexpr int operand = 15;
inline constexpr int word = 16;
inline constexpr int word_or_dword = 17;
inline constexpr int tbyte = 18;
inline constexpr int dword_64 = 19;
inline constexpr int dword_or_qword = 20;
}  // namespace size_code

using OperandCode = std::uint16_t;  // method << 5 | size code

constexpr OperandCode operand_code(Method method, int size) {
  return static_cast<OperandCode>(static_cast<int>(method) << 5 | size);
}
constexpr Method operand_method(OperandCode code) { return static_cast<Method>(code >> 5); }
constexpr int operand_size_code(OperandCode code) { return code & 0x1F; }

// The size in bytes of a size code for an effective operand size of 2, 4 or 8 bytes.
constexpr int size_in_bytes(int code, int operand_size) {
  switch (code) {
    case size_code::byte: return 1;
    case size_code::dword: return 4;
    case size_code::dqword:
    case size_code::packed_single:
    case size_code::packed_double:
    case size_code::scalar_single:
    case size_code::scalar_double: return 12;
    case size_code::far: return operand_size == 2 ? 4 : operand_size == 8 ? 10 : 6;
    case size_code::qword: return 8;
    case size_code::operand: return operand_size;
    case size_code::word: return 2;
    case size_code::word_or_dword: return operand_size == 2 ? 2 : 4;
    case size_code::tbyte: return 10;
    case size_code::dword_64: return 4;
    case size_code::dword_or_qword: return operand_size == 8 ? 8 : 4;
    default: return 0;
  }
}

// An operand form: three operand codes, bits 0-10, 11-21 and 22-31.
constexpr OperandCode form_operand(std::uint32_t form, int position) {
  return static_cast<OperandCode>((form >> (11 * position)) & 0x7FF);
}

// The operand forms that most instructions have, each decoded on a straight path of its own;
// `general` forms go through the loop over the operands.
enum class OperandShape : std::uint8_t {
  general,
  modrm_then_reg,        // Ev,Gv: a general register or memory, then a register from reg
  reg_then_modrm,        // Gv,Ev
  reg_then_memory,       // Gv,M: lea
  modrm_then_immediate,  // Ev,Ib
  modrm_alone,           // Ev
  relative_alone,        // Jb, Jz
  opcode_reg_alone,      // push and pop of a register in the opcode
};

constexpr OperandShape shape_of_form(std::uint32_t form) {
  const Method first = operand_method(form_operand(form, 0));
  const Method second = operand_method(form_operand(form, 1));
  if (operand_method(form_operand(form, 2)) != Method::none) return OperandShape::general;
  if (second == Method::none) {
    if (first == Method::modrm) return OperandShape::modrm_alone;
    if (first == Method::relative) return OperandShape::relative_alone;
    if (first == Method::general_in_opcode) return OperandShape::opcode_reg_alone;
    return OperandShape::general;
  }
  if (first == Method::modrm && second == Method::general_reg) return OperandShape::modrm_then_reg;
  if (first == Method::general_reg && second == Method::modrm) return OperandShape::reg_then_modrm;
  if (first == Method::general_reg && second == Method::memory_only) return OperandShape::reg_then_memory;
  if (first == Method::modrm && second == Method::immediate) return OperandShape::modrm_then_immediate;
  return OperandShape::general;
}

// One record of the register-form list of 0x0F 0x01 (mod = 3).
struct RegisterForm {
  std::uint8_t variant;
  std::uint8_t opcode;
  std::uint8_t reg;
  std::uint8_t rm;
};

inline constexpr int operand_form_capacity = 512;

extern const std::array<std::uint32_t, 256> one_byte_map;
extern const std::array<std::uint32_t, 256> map_0f;
inline constexpr std::size_t group_table_size = 25 * 8;
extern const std::array<std::uint32_t, group_table_size> group_table;
extern const std::array<std::uint32_t, 200> x87_table;
extern const std::array<std::uint32_t, 1024> prefix_table_0f;
extern const std::array<std::uint32_t, 1024> table_0f38;
extern const std::array<std::uint32_t, 1024> table_0f3a;
extern const std::array<std::uint32_t, 13 * 16> prefix_group_table;
extern const std::array<std::uint32_t, 2 * 8> prefix_by_mod_table;
extern const std::array<std::uint32_t, 102> variant_table;
extern const std::array<RegisterForm, 19> register_forms_0f01;
extern const std::array<std::uint16_t, 256> suffix_3dnow;

// An operand of a form, unpacked for the decoder: its method, its size code and the size in
// bytes of that code for the operand sizes 2, 4 and 8 (indexes 0, 1, 2).
struct OperandPlan {
  Method method = Method::none;
  std::uint8_t size_code = 0;
  std::array<std::uint8_t, 3> sizes{};
};

// A form unpacked: its shape and its operands.
struct FormPlan {
  OperandShape shape = OperandShape::general;
  std::array<OperandPlan, 3> operands{};
};

constexpr FormPlan plan_of_form(std::uint32_t form) {
  FormPlan plan{shape_of_form(form)};
  for (int i = 0; i < 3; ++i) {
    const OperandCode code = form_operand(form, i);
    OperandPlan& o = plan.operands[static_cast<std::size_t>(i)];
    o.method = operand_method(code);
    o.size_code = static_cast<std::uint8_t>(operand_size_code(code));
    for (std::size_t s = 0; s < o.sizes.size(); ++s)
      o.sizes[s] = static_cast<std::uint8_t>(size_in_bytes(o.size_code, 2 << s));
  }
  return plan;
}

extern const std::array<FormPlan, operand_form_capacity> form_plans;  // by form index

// First entries of the variant groups that the decoder's variant rules choose from.
namespace variant_start {
inline constexpr int pusha = 0;  // three entries: 16-, 32-, 64-bit operand size
inline constexpr int popa = 3;
inline constexpr int ins = 6;
inline constexpr int outs = 9;
inline constexpr int cbw = 12;
inline constexpr int cwd = 15;
inline constexpr int pushf = 18;
inline constexpr int popf = 21;
inline constexpr int movs = 24;
inline constexpr int cmps = 27;
inline constexpr int stos = 30;
inline constexpr int lods = 33;
inline constexpr int scas = 36;
inline constexpr int iret = 39;
inline constexpr int jcxz = 42;   // by address size
inline constexpr int arpl = 45;   // arpl, movsxd in 64-bit mode
inline constexpr int nop = 47;    // nop, pause with 0xF3
inline constexpr int xlat = 49;   // xlatb, xlat with 0x67
inline constexpr int int_ = 51;   // int, vxdcall, vxdjmp, vmmcall, vmmjmp
inline constexpr int fstsw_ax = 56;  // FWAIT pairs: no-wait form, waiting form
inline constexpr int fclex = 58;
inline constexpr int finit = 60;
inline constexpr int fstenv = 62;
inline constexpr int fstcw = 64;
inline constexpr int fsave = 66;
inline constexpr int fstsw = 68;
inline constexpr int movd_mmx_load = 70;  // movd, movq with a 64-bit operand size
inline constexpr int movd_mmx_store = 72;
inline constexpr int movd_xmm_load = 74;
inline constexpr int movd_xmm_store = 76;
inline constexpr int cmpxchg8b = 78;
inline constexpr int pextrd = 80;
inline constexpr int pinsrd = 82;
inline constexpr int register_forms = 84;  // the 0x0F 0x01 register forms
}  // namespace variant_start

}  // namespace vorn
