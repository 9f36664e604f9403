#include "disasm/decoder.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "disasm/decoder_tables.h"
#include "disasm/mnemonics.h"

namespace vorn {

namespace {

namespace d = descriptor;

constexpr int buffer_end = instruction_buffer_size;
constexpr std::uint32_t undefined_descriptor = d::valid_32 | d::valid_64;

// What each byte is as a prefix: one table lookup ends the prefixes at the opcode.
enum class PrefixKind : std::uint8_t { none, segment, operand_size, address_size, repeat_lock, fwait, rex };

constexpr std::array<PrefixKind, 256> prefix_kinds = [] {
  std::array<PrefixKind, 256> kinds{};
  for (const int b : {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65}) kinds[b] = PrefixKind::segment;
  for (int b = 0x40; b <= 0x4F; ++b) kinds[b] = PrefixKind::rex;
  kinds[0x66] = PrefixKind::operand_size;
  kinds[0x67] = PrefixKind::address_size;
  for (const int b : {0xF0, 0xF2, 0xF3}) kinds[b] = PrefixKind::repeat_lock;
  kinds[0x9B] = PrefixKind::fwait;
  return kinds;
}();

// 0x9B is taken into the FPU instruction after it only when that instruction has a no-wait form.
bool fwait_absorbed(const std::uint8_t* bytes, int pos) {
  if (pos + 2 >= buffer_end) return false;
  const std::uint8_t next = bytes[pos + 1];
  const std::uint8_t after = bytes[pos + 2];
  if (next == 0xDF) return after == 0xE0;
  if (next == 0xDB) return after == 0xE2 || after == 0xE3;
  if (next == 0xD9 || next == 0xDD) {
    const int reg = (after >> 3) & 7;
    return (after >> 6) == 0 && (reg == 6 || reg == 7);
  }
  return false;
}

// The decoder is compiled once for each mode, named as in the record's mode field (2, 4 or 8
// bytes), so that asking for the mode costs nothing where it matters.
constexpr int mode_64 = 8;

// Reads the prefixes from pos on, every kind in any order; returns the position of the first
// byte after them. In 64-bit code a REX prefix counts only as the last prefix before the
// opcode: a prefix after it makes it void.
template <int Mode>
int read_any_prefixes(const std::uint8_t* bytes, int pos, Instruction& in) {
  for (; pos < buffer_end; ++pos) {
    const std::uint8_t b = bytes[pos];
    switch (prefix_kinds[b]) {
      case PrefixKind::none: return pos;
      case PrefixKind::rex:
        if (Mode != mode_64) return pos;
        in.rex = b;
        continue;
      case PrefixKind::segment: in.segment = b; break;
      case PrefixKind::operand_size: in.prefixes |= prefix_flag::operand_size; break;
      case PrefixKind::address_size: in.prefixes |= prefix_flag::address_size; break;
      case PrefixKind::repeat_lock: in.repeat_lock = b; break;
      case PrefixKind::fwait:
        if (!fwait_absorbed(bytes, pos)) return pos;
        in.prefixes |= prefix_flag::fwait_absorbed;
        break;
    }
    in.rex = 0;
  }
  return pos;
}

// Reads the prefixes; returns the position of the first byte after them. Most instructions have
// none, or in 64-bit code a REX prefix alone: that case is read without a jump that the
// processor could mispredict, everything else by the general loop.
template <int Mode>
int read_prefixes(const std::uint8_t* bytes, Instruction& in) {
  const std::uint8_t first = bytes[0];
  const int rex = Mode == mode_64 ? static_cast<int>((first & 0xF0) == 0x40) : 0;  // 0x40..0x4F
  in.rex = static_cast<std::uint8_t>(first & -rex);
  const int pos = rex;
  if (prefix_kinds[bytes[pos]] == PrefixKind::none) return pos;
  in.rex = 0;
  return read_any_prefixes<Mode>(bytes, 0, in);
}

// The REX extensions of the ModRM reg field, the SIB index and the rm field or SIB base.
int rex_r(const Instruction& in) { return (in.rex & 0x04) << 1; }
int rex_x(const Instruction& in) { return (in.rex & 0x02) << 2; }
int rex_b(const Instruction& in) { return (in.rex & 0x01) << 3; }
bool rex_w(const Instruction& in) { return (in.rex & 0x08) != 0; }

// The two-bit prefix selector of the prefix tables.
int prefix_selector(const Instruction& in) {
  if (in.repeat_lock == 0xF2) return 2;
  if (in.repeat_lock == 0xF3) return 3;
  return (in.prefixes & prefix_flag::operand_size) ? 1 : 0;
}

// The instruction bytes with eight zero bytes after them, so that a number of up to eight
// bytes at any position of the sixteen is read with one load, without a loop or a branch.
using PaddedBytes = std::array<std::uint8_t, instruction_buffer_size + 8>;
static_assert(std::endian::native == std::endian::little, "numbers are read as little-endian words");

constexpr std::array<std::uint64_t, 9> low_bytes_mask = {
    0, 0xFF, 0xFFFF, 0xFF'FFFF, 0xFFFF'FFFF, 0xFF'FFFF'FFFF, 0xFFFF'FFFF'FFFF, 0xFF'FFFF'FFFF'FFFF, ~std::uint64_t{0}};

// Reads a number of 1 to 8 bytes.
std::uint64_t read_unsigned(const std::uint8_t* bytes, int pos, int size) {
  std::uint64_t value;
  std::memcpy(&value, bytes + pos, sizeof value);
  return value & low_bytes_mask[static_cast<std::size_t>(size)];
}

// Sign-extends a number of 0 to 8 bytes (a number of no bytes is 0).
std::int64_t sign_extend(std::uint64_t value, int size) {
  constexpr std::array<int, 9> shifts = {0, 56, 48, 40, 32, 24, 16, 8, 0};
  const int shift = shifts[static_cast<std::size_t>(size)];
  return static_cast<std::int64_t>(value << shift) >> shift;
}

constexpr bool fits(int pos, int size) { return pos + size <= buffer_end; }

int size_index(int size) { return size == 2 ? 0 : size == 4 ? 1 : 2; }

// The register forms of 0x0F 0x01: those of reg 0 to 2 (VMX, monitor, mwait, the XCR moves)
// refuse 0x66, 0xF2 and 0xF3; the others ignore them.
std::uint32_t register_form_0f01(const Instruction& in) {
  if ((in.map & 3) != 0 && in.reg <= 2) return undefined_descriptor;
  for (const RegisterForm& form : register_forms_0f01) {
    if (form.opcode == 0xFF) break;
    if (form.reg == in.reg && form.rm == in.rm) return variant_table[form.variant];
  }
  return undefined_descriptor;
}

// int 0x20 as a VxD call: vmm when the device is 1, jmp when bit 15 of the service is set.
int vxd_variant(const std::uint8_t* bytes, int pos) {
  if (!fits(pos, 5) || bytes[pos] != 0x20) return 0;
  const auto service = read_unsigned(bytes, pos + 1, 2);
  const auto device = read_unsigned(bytes, pos + 3, 2);
  return 1 + (device == 1 ? 2 : 0) + ((service & 0x8000) ? 1 : 0);
}

std::uint32_t one_byte_variant(const Instruction& in, const std::uint8_t* bytes, int first) {
  switch (in.opcode) {
    case 0x60: case 0x61: case 0x6D: case 0x6F: case 0x98: case 0x99:
    case 0xA5: case 0xA7: case 0xAB: case 0xAD: case 0xAF: case 0xCF:
      return variant_table[first + size_index(in.operand_size)];
    case 0x9C: case 0x9D:  // pushf and popf move 64 bits in 64-bit code unless 0x66 asks for 16
      return variant_table[first + (in.mode == 8 && in.operand_size != 2 ? 2 : size_index(in.operand_size))];
    case 0xE3: return variant_table[first + size_index(in.address_size)];
    case 0x63: return variant_table[first + (in.mode == 8 ? 1 : 0)];
    case 0x90:  // with REX.B the exchange of r8 and the accumulator
      if (rex_b(in) != 0) return one_byte_map[0x91];
      return variant_table[first + (in.repeat_lock == 0xF3 ? 1 : 0)];
    case 0xD7: return variant_table[first + ((in.prefixes & prefix_flag::address_size) ? 1 : 0)];
    case 0xCD:
      return variant_table[first + ((in.options & decode_option::vxd_calls) ? vxd_variant(bytes, in.modrm_position) : 0)];
    default: return undefined_descriptor;
  }
}

// Variant rules (code 729), by map and opcode.
std::uint32_t choose_variant(const Instruction& in, const std::uint8_t* bytes, std::uint32_t desc) {
  const int first = d::form(desc);
  const int w_bit = rex_w(in) ? 1 : 0;
  if (in.map == map_selector::one_byte) return one_byte_variant(in, bytes, first);
  const int map = in.map & 0xF0;
  if (map == map_selector::map_0f) {
    if (in.opcode == 0x01) return register_form_0f01(in);
    if (in.opcode == 0x6E || in.opcode == 0x7E || in.opcode == 0xC7) return variant_table[first + w_bit];
  }
  if (map == map_selector::map_0f3a && (in.opcode == 0x16 || in.opcode == 0x22))
    return variant_table[first + w_bit];
  return undefined_descriptor;
}

bool is_code(std::uint32_t desc, int code) { return d::mnemonic(desc) == code; }

// Follows the redirections in their fixed order, each at most once. The record keeps the
// descriptor that led to the last lookup, which stays there when the final one is refused.
std::uint32_t resolve(Instruction& in, const std::uint8_t* bytes, std::uint32_t desc) {
  if (d::mnemonic(desc) < redirect::first) return desc;
  const bool register_form = in.mod == 3;
  const int s = in.map & 3;
  if (is_code(desc, redirect::modrm_group)) {
    in.descriptor = desc;
    in.prefixes |= prefix_flag::has_modrm;
    const int split = (d::operand_count(desc) == 3 && register_form) ? 8 : 0;
    desc = group_table[d::form(desc) * 8 + in.reg + split];
  }
  if (is_code(desc, redirect::x87_escape)) {
    in.descriptor = desc;
    in.map = map_selector::x87;
    in.prefixes |= prefix_flag::has_modrm;
    desc = x87_table[d::form(desc) * 8 + in.reg + (register_form ? 8 : 0)];
    if (is_code(desc, redirect::x87_escape)) desc = x87_table[d::form(desc) * 8 + in.rm];
    if (is_code(desc, redirect::fwait_pair))
      desc = variant_table[d::form(desc) + ((in.prefixes & prefix_flag::fwait_absorbed) ? 1 : 0)];
  }
  if (is_code(desc, redirect::prefix_0f) || is_code(desc, redirect::map_0f38) || is_code(desc, redirect::map_0f3a)) {
    in.descriptor = desc;
    const std::array<std::uint32_t, 1024>& table = is_code(desc, redirect::prefix_0f) ? prefix_table_0f
                                                   : is_code(desc, redirect::map_0f38) ? table_0f38
                                                                                       : table_0f3a;
    desc = table[in.opcode * 4 + s];
  }
  if (is_code(desc, redirect::prefix_group)) {
    in.descriptor = desc;
    in.prefixes |= prefix_flag::has_modrm;
    desc = prefix_group_table[d::form(desc) * 16 + in.reg + (register_form ? 8 : 0)];
  } else if (is_code(desc, redirect::prefix_by_mod)) {
    in.descriptor = desc;
    in.prefixes |= prefix_flag::has_modrm;
    desc = prefix_by_mod_table[d::form(desc) * 8 + (register_form ? 4 : 0) + s];
  }
  if (is_code(desc, redirect::variant)) {
    in.descriptor = desc;
    desc = choose_variant(in, bytes, desc);
  }
  if (d::mnemonic(desc) >= redirect::first) desc = undefined_descriptor;
  return desc;
}

// The fields of a ModRM byte and of a SIB byte are both a 2-bit field and two 3-bit fields,
// kept side by side in the record (mod, reg, rm, then scale, index, base): one lookup in this
// table splits either into the three bytes of the record, stored at once.
constexpr auto split_fields = [] {
  std::array<std::uint32_t, 256> split{};
  for (std::uint32_t b = 0; b < 256; ++b) split[b] = (b >> 6) | ((b >> 3) & 7) << 8 | (b & 7) << 16;
  return split;
}();
static_assert(offsetof(Instruction, reg) == offsetof(Instruction, mod) + 1 &&
              offsetof(Instruction, rm) == offsetof(Instruction, mod) + 2 &&
              offsetof(Instruction, sib_scale) == offsetof(Instruction, mod) + 3 &&
              offsetof(Instruction, sib_index) == offsetof(Instruction, mod) + 4 &&
              offsetof(Instruction, sib_base) == offsetof(Instruction, mod) + 5,
              "the ModRM and SIB fields are six bytes side by side");

// Splits the ModRM byte and the byte after it (read as SIB fields). Past the sixteen bytes they
// come from the zero padding and are all 0.
void read_modrm_fields(Instruction& in, const std::uint8_t* bytes) {
  const std::uint64_t fields =
      split_fields[bytes[in.modrm_position]] | std::uint64_t{split_fields[bytes[in.modrm_position + 1]]} << 24;
  std::memcpy(reinterpret_cast<unsigned char*>(&in) + offsetof(Instruction, mod), &fields, 6);
}

constexpr int overrun = -1;

void set_register(Operand& o, RegisterKind kind, int number) {
  o.operand_class = OperandClass::reg;
  o.register_kind = kind;
  o.register_number = static_cast<std::uint8_t>(number);
}

// A general register; with a REX prefix the byte registers 4 to 7 are spl, bpl, sil and dil.
void set_general(const Instruction& in, Operand& o, int number) {
  const bool rex_byte = (o.size == 1) & (in.rex != 0) & ((number & ~3) == 4);
  set_register(o, RegisterKind::general, number + static_cast<int>(rex_byte) * (rex_byte_register_first - 4));
}

// A register of the given kind from a ModRM field and its REX extension; the MMX and x87
// registers have no extension.
void set_extended(const Instruction& in, Operand& o, RegisterKind kind, int field, int extension) {
  if (kind == RegisterKind::general) set_general(in, o, field + extension);
  else set_register(o, kind, kind == RegisterKind::xmm ? field + extension : field);
}

// The displacement size of 32-bit and 64-bit addressing by mod, where a base register is used.
constexpr std::array<int, 4> displacement_by_mod = {0, 1, 4, 0};

// A memory operand from ModRM, SIB and displacement at pos; returns the bytes consumed.
int decode_memory(Instruction& in, const std::uint8_t* bytes, int pos, Operand& o) {
  o.operand_class = OperandClass::memory;
  o.address_size = in.address_size;
  o.segment = in.segment;
  in.display |= display_flag::memory_operand;
  o.memory_size = (in.descriptor & d::shows_size) != 0 ? o.size : 0;
  int used = 1;
  int displacement_size = 0;
  if (in.address_size == 2) {
    if (in.mod == 0 && in.rm == 6) {
      displacement_size = 2;
    } else {
      o.base = in.rm;
      o.memory_flags |= memory_flag::base;
      displacement_size = in.mod == 1 ? 1 : in.mod == 2 ? 2 : 0;
    }
  } else {
    int base = in.rm;
    if (in.rm == 4) {
      if (!fits(pos, 2)) return overrun;
      in.prefixes |= prefix_flag::has_sib;
      used = 2;
      base = in.sib_base;
      o.scale = static_cast<std::uint8_t>(1 << in.sib_scale);
      const int index = in.sib_index + rex_x(in);
      if (index != 4) {
        o.index = static_cast<std::uint8_t>(index);
        o.memory_flags |= memory_flag::index;
      }
    }
    if (in.mod == 0 && base == 5) {
      displacement_size = 4;
      if (in.mode == 8 && in.rm == 5) o.memory_flags |= memory_flag::rip_relative;
    } else {
      o.base = static_cast<std::uint8_t>(base + rex_b(in));
      o.memory_flags |= memory_flag::base;
      displacement_size = displacement_by_mod[in.mod];
    }
  }
  // Read even when there is none (as 0): the padded buffer allows it, and a branch on the
  // displacement would often be mispredicted.
  if (!fits(pos + used, displacement_size)) return overrun;
  o.memory_flags |= displacement_size != 0 ? memory_flag::displacement : 0;
  o.displacement_size = static_cast<std::uint8_t>(displacement_size);
  o.displacement = sign_extend(read_unsigned(bytes, pos + used, displacement_size), displacement_size);
  return used + displacement_size;
}

// A ModRM operand: a register of the given kind when mod = 3, else memory.
int decode_modrm_operand(Instruction& in, const std::uint8_t* bytes, int pos, Operand& o, RegisterKind kind) {
  if (in.mod != 3) return decode_memory(in, bytes, pos, o);
  set_extended(in, o, kind, in.rm, rex_b(in));
  return 1;
}

// Memory from ModRM; a register is an error.
int decode_memory_only(Instruction& in, const std::uint8_t* bytes, int pos, Operand& o) {
  if (in.mod != 3) return decode_memory(in, bytes, pos, o);
  in.error = decode_error::wrong_modrm_kind;
  set_general(in, o, in.rm + rex_b(in));
  return 1;
}

// A register from the rm field; memory is an error.
int decode_rm_register(Instruction& in, Operand& o, RegisterKind kind) {
  if (in.mod != 3) in.error = decode_error::wrong_modrm_kind;
  set_extended(in, o, kind, in.rm, rex_b(in));
  return 1;
}

// A special register from the reg field; mod must be 3.
int decode_special_register(Instruction& in, Operand& o, RegisterKind kind, int number) {
  if (in.mod != 3) in.error = decode_error::wrong_modrm_kind;
  set_register(o, kind, number);
  return 0;
}

int decode_number(const std::uint8_t* bytes, int pos, Operand& o, OperandClass kind) {
  if (!fits(pos, o.size)) return overrun;
  o.operand_class = kind;
  o.value = static_cast<std::uint64_t>(sign_extend(read_unsigned(bytes, pos, o.size), o.size));
  return o.size;
}

int decode_far_pointer(const std::uint8_t* bytes, int pos, Operand& o) {
  const int offset_size = o.size - 2;
  if (!fits(pos, o.size)) return overrun;
  o.operand_class = OperandClass::far_pointer;
  o.value = read_unsigned(bytes, pos, offset_size);
  o.selector = static_cast<std::uint16_t>(read_unsigned(bytes, pos + offset_size, 2));
  return o.size;
}

int decode_direct_offset(const Instruction& in, const std::uint8_t* bytes, int pos, Operand& o) {
  if (!fits(pos, in.address_size)) return overrun;
  o.operand_class = OperandClass::direct_offset;
  o.segment = in.segment;
  o.address_size = in.address_size;
  o.value = read_unsigned(bytes, pos, in.address_size);
  return in.address_size;
}

int decode_vxd_service(const std::uint8_t* bytes, int pos, Operand& o) {
  if (!fits(pos, 5)) return overrun;
  o.operand_class = OperandClass::vxd_service;
  o.value = read_unsigned(bytes, pos + 1, 2);
  o.selector = static_cast<std::uint16_t>(read_unsigned(bytes, pos + 3, 2));
  return 5;
}

int decode_segment_register(Instruction& in, Operand& o) {
  if (in.reg > 5 || (o.position == 0 && in.reg == 1)) in.error = decode_error::invalid_segment;
  set_register(o, RegisterKind::segment, in.reg);
  return 0;
}

// The aam/aad base: the immediate before it is dropped when it is the usual base 10.
int decode_aam_base(Instruction& in, const Operand& o) {
  if (o.position == 0) return 0;
  Operand& before = in.operands[o.position - 1];
  if (before.operand_class == OperandClass::immediate && before.value == 10)
    before.operand_class = OperandClass::none;
  return 0;
}

int decode_control_register(Instruction& in, Operand& o) {
  int number = in.reg + rex_r(in);
  if (in.repeat_lock == 0xF0) {  // LOCK selects cr8..cr15, as REX.R does, and is not a prefix of its own here
    number |= 8;
    in.repeat_lock = 0;
  }
  return decode_special_register(in, o, RegisterKind::control, number);
}

// Decodes one operand at pos; returns the bytes it consumes, or overrun.
int decode_operand(Instruction& in, const std::uint8_t* bytes, int pos, Operand& o) {
  switch (static_cast<Method>(o.method)) {
    case Method::none: return 0;
    case Method::far_pointer: return decode_far_pointer(bytes, pos, o);
    case Method::control_register: return decode_control_register(in, o);
    case Method::debug_register: return decode_special_register(in, o, RegisterKind::debug, in.reg + rex_r(in));
    case Method::test_register: return decode_special_register(in, o, RegisterKind::test, in.reg);
    case Method::modrm: return decode_modrm_operand(in, bytes, pos, o, RegisterKind::general);
    case Method::mmx_modrm: return decode_modrm_operand(in, bytes, pos, o, RegisterKind::mmx);
    case Method::xmm_modrm: return decode_modrm_operand(in, bytes, pos, o, RegisterKind::xmm);
    case Method::memory_only: return decode_memory_only(in, bytes, pos, o);
    case Method::general_reg: set_general(in, o, in.reg + rex_r(in)); return 0;
    case Method::mmx_reg: set_register(o, RegisterKind::mmx, in.reg); return 0;
    case Method::xmm_reg: set_register(o, RegisterKind::xmm, in.reg + rex_r(in)); return 0;
    case Method::general_rm: return decode_rm_register(in, o, RegisterKind::general);
    case Method::mmx_rm: return decode_rm_register(in, o, RegisterKind::mmx);
    case Method::xmm_rm: return decode_rm_register(in, o, RegisterKind::xmm);
    case Method::unsigned_immediate: o.is_unsigned = true; return decode_number(bytes, pos, o, OperandClass::immediate);
    case Method::immediate: return decode_number(bytes, pos, o, OperandClass::immediate);
    case Method::relative: return decode_number(bytes, pos, o, OperandClass::relative);
    case Method::direct_offset: return decode_direct_offset(in, bytes, pos, o);
    case Method::segment_reg: return decode_segment_register(in, o);
    case Method::st0: set_register(o, RegisterKind::x87, 0); return 0;
    case Method::st_rm: set_register(o, RegisterKind::x87, in.rm); return 1;
    case Method::constant:
      o.operand_class = OperandClass::immediate;
      o.is_unsigned = true;
      o.value = o.size_code;
      o.size = 1;
      return 0;
    case Method::string: in.display |= display_flag::string; return 0;
    case Method::accumulator: set_register(o, RegisterKind::general, 0); return 0;
    case Method::ax_in_modrm: set_register(o, RegisterKind::general, 0); return 1;
    case Method::cl: set_register(o, RegisterKind::general, 1); return 0;
    case Method::dx: set_register(o, RegisterKind::general, 2); return 0;
    case Method::segment_in_opcode: set_register(o, RegisterKind::segment, (in.opcode >> 3) & 7); return 0;
    case Method::general_in_opcode: set_general(in, o, (in.opcode & 7) + rex_b(in)); return 0;
    case Method::aam_base: return decode_aam_base(in, o);
    case Method::vxd_service: return decode_vxd_service(bytes, pos, o);
  }
  return 0;
}

int fail_too_long(Instruction& in) {
  // It may end before the opcode's descriptor was taken: none stays from the last instruction.
  in.descriptor = 0;
  in.error = decode_error::too_long;
  in.length = max_instruction_length;
  return in.length;
}

// Fills the fields that every operand has from the form's plan and returns the operand.
Operand& start_operand(Instruction& in, const FormPlan& plan, int i) {
  Operand& o = in.operands[i];
  const OperandPlan& p = plan.operands[i];
  o.position = static_cast<std::uint8_t>(i);
  o.method = static_cast<std::uint8_t>(p.method);
  o.size_code = p.size_code;
  o.size = p.sizes[in.operand_size >> 2];
  return o;
}

// Decodes the operands of any form from pos on; returns the position after them, or overrun.
int decode_any_operands(Instruction& in, const std::uint8_t* bytes, int pos, const FormPlan& form) {
  const int count = d::operand_count(in.descriptor);
  for (int i = 0; i < count; ++i) {
    const int used = decode_operand(in, bytes, pos, start_operand(in, form, i));
    if (used == overrun) return overrun;
    pos += used;
  }
  return pos;
}

// The position after an operand of `used` bytes at pos, or overrun.
int after(int pos, int used) { return used == overrun ? overrun : pos + used; }

// Decodes the operands from pos on; returns the position after them, or overrun. The common
// forms take a path of their own: one jump by the form instead of one by each operand's method.
int decode_operands(Instruction& in, const std::uint8_t* bytes, int pos) {
  const FormPlan& form = form_plans[d::form(in.descriptor)];
  switch (form.shape) {
    case OperandShape::general: break;
    case OperandShape::modrm_then_reg: {
      const int used = decode_modrm_operand(in, bytes, pos, start_operand(in, form, 0), RegisterKind::general);
      if (used == overrun) return overrun;
      set_general(in, start_operand(in, form, 1), in.reg + rex_r(in));
      return pos + used;
    }
    case OperandShape::reg_then_modrm:
      set_general(in, start_operand(in, form, 0), in.reg + rex_r(in));
      return after(pos, decode_modrm_operand(in, bytes, pos, start_operand(in, form, 1), RegisterKind::general));
    case OperandShape::reg_then_memory:
      set_general(in, start_operand(in, form, 0), in.reg + rex_r(in));
      return after(pos, decode_memory_only(in, bytes, pos, start_operand(in, form, 1)));
    case OperandShape::modrm_then_immediate: {
      const int used = decode_modrm_operand(in, bytes, pos, start_operand(in, form, 0), RegisterKind::general);
      if (used == overrun) return overrun;
      return after(pos + used, decode_number(bytes, pos + used, start_operand(in, form, 1), OperandClass::immediate));
    }
    case OperandShape::modrm_alone:
      return after(pos, decode_modrm_operand(in, bytes, pos, start_operand(in, form, 0), RegisterKind::general));
    case OperandShape::relative_alone:
      return after(pos, decode_number(bytes, pos, start_operand(in, form, 0), OperandClass::relative));
    case OperandShape::opcode_reg_alone:
      set_general(in, start_operand(in, form, 0), (in.opcode & 7) + rex_b(in));
      return pos;
  }
  return decode_any_operands(in, bytes, pos, form);
}

// Picks the opcode map and reads the opcode bytes; returns the opcode descriptor before
// redirections, or sets error 5 when the opcode runs past the buffer.
std::uint32_t read_opcode(Instruction& in, const std::uint8_t* bytes, int pos) {
  const int s = prefix_selector(in);
  in.opcode = bytes[pos];
  in.modrm_position = static_cast<std::uint8_t>(pos + 1);
  if (in.opcode != 0x0F) return one_byte_map[in.opcode];
  in.opcode = bytes[++pos];
  in.map = static_cast<std::uint8_t>(map_selector::map_0f + s);
  in.modrm_position = static_cast<std::uint8_t>(pos + 1);
  std::uint32_t desc = map_0f[in.opcode];
  if (is_code(desc, redirect::map_0f38) || is_code(desc, redirect::map_0f3a)) {
    if (pos + 1 >= buffer_end) {
      in.error = decode_error::too_long;
      return desc;
    }
    in.map = static_cast<std::uint8_t>((is_code(desc, redirect::map_0f38) ? map_selector::map_0f38 : map_selector::map_0f3a) + s);
    in.opcode = bytes[++pos];
    in.modrm_position = static_cast<std::uint8_t>(pos + 1);
  }
  return desc;
}

bool is_xsave_family(int mnemonic) {
  return mnemonic == static_cast<int>(Mnemonic::xsave) || mnemonic == static_cast<int>(Mnemonic::xrstor);
}

// The checks after the operands: prefixes the instruction does not allow. Most instructions
// have none of those prefixes.
void check_prefixes(Instruction& in) {
  if (in.repeat_lock == 0 && (in.prefixes & prefix_flag::operand_size) == 0) return;
  const int mnemonic = d::mnemonic(in.descriptor);
  if (is_xsave_family(mnemonic) && ((in.prefixes & prefix_flag::operand_size) || in.repeat_lock != 0))
    in.error = decode_error::prefix_not_allowed;
  if (in.repeat_lock == 0xF0 &&
      ((in.descriptor & d::lockable) == 0 || (in.display & display_flag::memory_operand) == 0)) {
    in.error = decode_error::lock_not_allowed;
    in.length = in.modrm_position;
  }
}

void take_nop_run(Instruction& in, const std::uint8_t* bytes) {
  if (d::mnemonic(in.descriptor) != static_cast<int>(Mnemonic::nop)) return;
  if ((in.display & decode_option::nop_runs) == 0 || in.error != 0) return;
  while (in.length < max_instruction_length && bytes[in.length] == 0x90) ++in.length;
}

// Clears the record field by field: value-initialising the whole record at once compiles to a
// string store that costs more than decoding a typical instruction. The fields that every
// decode sets (sizes, opcode, ModRM fields, descriptor, length) are left to it.
void start_record(Instruction& in, const std::uint8_t* bytes, int mode, std::uint64_t address,
                  std::uint32_t options, const TextHooks* hooks) {
  for (Operand& o : in.operands) o = Operand{};
  in.address = address;
  in.options = options;
  in.bytes = bytes;
  in.hooks = hooks;
  in.error = decode_error::none;
  in.mode = static_cast<std::uint8_t>(mode);
  in.prefixes = 0;
  in.display = static_cast<std::uint8_t>(options & decode_option::display_mask);
  in.repeat_lock = 0;
  in.segment = 0;
  in.map = map_selector::one_byte;
  in.text = {};
}

// The record of prefixes that fill the whole instruction: no opcode, ModRM or sizes.
int fail_in_prefixes(Instruction& in) {
  in.opcode_bytes = in.bytes;
  in.opcode_address = in.address;
  in.descriptor = 0;
  in.operand_size = 0;
  in.address_size = 0;
  in.opcode = 0;
  in.modrm_position = 0;
  in.mod = in.reg = in.rm = 0;
  in.sib_scale = in.sib_index = in.sib_base = 0;
  return fail_too_long(in);
}

// The operand and address sizes from the mode and the prefixes, without a branch. In 16-bit
// and 32-bit code a size prefix switches between 2 and 4 (an exclusive or with 6). In 64-bit
// code the operand size is 4, 2 with 0x66 and 8 with REX.W (which outweighs 0x66); the address
// size is 8, or 4 with 0x67.
template <int Mode>
void set_sizes(Instruction& in) {
  const int operand_prefix = in.prefixes & prefix_flag::operand_size;
  const int address_prefix = (in.prefixes & prefix_flag::address_size) >> 1;
  if constexpr (Mode == mode_64) {
    constexpr std::array<std::uint8_t, 4> by_prefix_and_w = {4, 2, 8, 8};
    in.operand_size = by_prefix_and_w[static_cast<std::size_t>(operand_prefix | (in.rex & 0x08) >> 2)];
    in.address_size = static_cast<std::uint8_t>(8 >> address_prefix);
  } else {
    in.operand_size = static_cast<std::uint8_t>(Mode ^ operand_prefix * 6);
    in.address_size = static_cast<std::uint8_t>(Mode ^ address_prefix * 6);
  }
}

// 64-bit code: near branches always, and stack operations unless 0x66 asks for 16 bits, have
// a 64-bit operand size. By the two flags (default, forced) and the operand size 2, 4 or 8.
constexpr std::array<std::array<std::uint8_t, 3>, 4> sizes_64 = {{{2, 4, 8}, {2, 8, 8}, {8, 8, 8}, {8, 8, 8}}};
static_assert(d::default_size_64 == 1u << 24 && d::forced_size_64 == 1u << 26);

void set_size_64(Instruction& in, std::uint32_t desc) {
  const std::size_t flags = ((desc >> 24) & 1) | ((desc >> 25) & 2);
  in.operand_size = sizes_64[flags][in.operand_size >> 2];
}

// The shift that moves the descriptor's ModRM flag onto the record's has_modrm prefix flag.
constexpr int needs_modrm_to_flag = std::countr_zero(d::needs_modrm) - std::countr_zero(prefix_flag::has_modrm);
static_assert(d::needs_modrm >> needs_modrm_to_flag == prefix_flag::has_modrm);

constexpr std::uint32_t validity_bit(int mode) { return mode == mode_64 ? d::valid_64 : d::valid_32; }

int finish_3dnow(Instruction& in, const std::uint8_t* bytes, int pos) {
  if (pos >= buffer_end) return overrun;
  in.descriptor = d::with_mnemonic(in.descriptor, suffix_3dnow[bytes[pos]]);
  in.map = map_selector::suffix_3dnow;
  return pos + 1;
}

// Decodes in one mode. Everything it calls is compiled into it: for most instructions a call
// would cost more than the work the called function does.
template <int Mode>
[[gnu::flatten]] int decode_in_mode(std::span<const std::uint8_t, instruction_buffer_size> buffer,
                                    std::uint64_t address, std::uint32_t options, const TextHooks* hooks,
                                    Instruction& in) {
  PaddedBytes padded{};
  std::memcpy(padded.data(), buffer.data(), instruction_buffer_size);
  const std::uint8_t* bytes = padded.data();
  start_record(in, buffer.data(), Mode, address, options, hooks);

  const int opcode_position = read_prefixes<Mode>(bytes, in);
  if (opcode_position >= max_instruction_length) return fail_in_prefixes(in);
  set_sizes<Mode>(in);
  in.opcode_bytes = buffer.data() + opcode_position;
  in.opcode_address = address + opcode_position;

  std::uint32_t desc = read_opcode(in, bytes, opcode_position);
  read_modrm_fields(in, bytes);
  if (in.error != 0) return fail_too_long(in);
  in.descriptor = desc;
  desc = resolve(in, bytes, desc);
  const bool defined = d::mnemonic(desc) != 0;
  const bool refused_in_mode = (desc & validity_bit(Mode)) == 0;
  if (defined & refused_in_mode) {
    const int end = in.modrm_position + ((in.prefixes & prefix_flag::has_modrm) ? 1 : 0);
    if (end > max_instruction_length) return fail_too_long(in);
    in.error = decode_error::invalid_in_mode;
    in.length = static_cast<std::uint8_t>(end);
    return in.length;
  }
  in.descriptor = desc;
  if constexpr (Mode == mode_64) set_size_64(in, desc);
  in.prefixes |= static_cast<std::uint8_t>((desc & d::needs_modrm) >> needs_modrm_to_flag);
  const bool has_modrm = (in.prefixes & prefix_flag::has_modrm) != 0;
  if (has_modrm & (in.modrm_position >= buffer_end)) return fail_too_long(in);

  int end = in.modrm_position;
  if (d::operand_count(desc) == 0) end += static_cast<int>(has_modrm);
  else end = decode_operands(in, bytes, end);
  const bool is_3dnow = d::mnemonic(desc) == static_cast<int>(Mnemonic::escape_3dnow);
  if ((end != overrun) & is_3dnow)
    end = finish_3dnow(in, bytes, end);
  // overrun (-1) is the largest unsigned number: one comparison refuses it and a long instruction
  if (static_cast<unsigned>(end) > max_instruction_length) return fail_too_long(in);
  in.length = static_cast<std::uint8_t>(end);
  check_prefixes(in);
  take_nop_run(in, bytes);
  return in.length;
}

}  // namespace

int decode_instruction(std::span<const std::uint8_t, instruction_buffer_size> buffer, int mode_bits,
                       std::uint64_t address, std::uint32_t options, const TextHooks* hooks,
                       Instruction& in) {
  switch (mode_bits) {
    case 16: return decode_in_mode<2>(buffer, address, options, hooks, in);
    case 32: return decode_in_mode<4>(buffer, address, options, hooks, in);
    case 64: return decode_in_mode<mode_64>(buffer, address, options, hooks, in);
    default: return 0;
  }
}

}  // namespace vorn
