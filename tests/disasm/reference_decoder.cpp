#include "reference_decoder.h"

#include <Zydis/Zydis.h>

#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "disasm/decoder_tables.h"
#include "disasm/instruction_text.h"
#include "disasm/mnemonics.h"

namespace vorn::testing {

namespace {

// The instruction-set extensions this decoder knows; anything newer (AVX and the VEX, EVEX and
// XOP encodings, AES, SHA, BMI, CET, MPX, RDRAND and so on) is outside its families.
bool is_known_extension(ZydisISAExt extension) {
  switch (extension) {
    case ZYDIS_ISA_EXT_BASE: case ZYDIS_ISA_EXT_X87: case ZYDIS_ISA_EXT_MMX:
    case ZYDIS_ISA_EXT_AMD3DNOW: case ZYDIS_ISA_EXT_AMD3DNOW_PREFETCH: case ZYDIS_ISA_EXT_SSE:
    case ZYDIS_ISA_EXT_SSE2: case ZYDIS_ISA_EXT_SSE3: case ZYDIS_ISA_EXT_SSSE3: case ZYDIS_ISA_EXT_SSE4:
    case ZYDIS_ISA_EXT_SSE4A: case ZYDIS_ISA_EXT_MONITOR: case ZYDIS_ISA_EXT_PAUSE:
    case ZYDIS_ISA_EXT_CLFSH: case ZYDIS_ISA_EXT_RDTSCP: case ZYDIS_ISA_EXT_MOVBE:
    case ZYDIS_ISA_EXT_LZCNT: case ZYDIS_ISA_EXT_PCLMULQDQ: case ZYDIS_ISA_EXT_VTX:
    case ZYDIS_ISA_EXT_SVM: case ZYDIS_ISA_EXT_SMX: case ZYDIS_ISA_EXT_XSAVE:
    case ZYDIS_ISA_EXT_LONGMODE:
      return true;
    default:
      return false;
  }
}

bool is_known_family(const ZydisDecodedInstruction& instruction) {
  const bool legacy = instruction.encoding == ZYDIS_INSTRUCTION_ENCODING_LEGACY ||
                      instruction.encoding == ZYDIS_INSTRUCTION_ENCODING_3DNOW;
  return legacy && is_known_extension(instruction.meta.isa_ext);
}

struct Reference {
  ZydisDecoder decoder16;
  ZydisDecoder decoder32;
  ZydisDecoder decoder64;
  Reference() {
    ZydisDecoderInit(&decoder16, ZYDIS_MACHINE_MODE_LEGACY_16, ZYDIS_STACK_WIDTH_16);
    ZydisDecoderInit(&decoder32, ZYDIS_MACHINE_MODE_LEGACY_32, ZYDIS_STACK_WIDTH_32);
    ZydisDecoderInit(&decoder64, ZYDIS_MACHINE_MODE_LONG_64, ZYDIS_STACK_WIDTH_64);
  }
  const ZydisDecoder& for_mode(int mode_bits) const {
    return mode_bits == 16 ? decoder16 : mode_bits == 32 ? decoder32 : decoder64;
  }
};

const Reference& reference() {
  static const Reference instance;
  return instance;
}

std::string hex_bytes(std::span<const std::uint8_t, instruction_buffer_size> bytes) {
  std::string text;
  std::array<char, 4> cell{};
  for (std::uint8_t b : bytes) {
    std::snprintf(cell.data(), cell.size(), "%02X ", b);
    text += cell.data();
  }
  return text;
}

bool has_overridden_lock(const Instruction& in) {
  const auto prefix_count = static_cast<std::size_t>(in.opcode_bytes - in.bytes);
  for (std::size_t i = 0; i < prefix_count; ++i)
    if (in.bytes[i] == 0xF0 && in.repeat_lock != 0xF0) return true;
  return false;
}

// Control, debug and test registers: the register operand must have mod = 3, and the registers
// that do not exist are decoded and written in upper case.
bool shows_special_register_rule(const Instruction& in) {
  for (const Operand& o : in.operands) {
    const auto method = static_cast<Method>(o.method);
    if (method == Method::control_register || method == Method::debug_register || method == Method::test_register)
      return true;
  }
  return false;
}

// Instructions of the known extensions that the mnemonic list leaves out: undefined here.
bool is_unlisted(ZydisMnemonic mnemonic) {
  return mnemonic == ZYDIS_MNEMONIC_UD0 || mnemonic == ZYDIS_MNEMONIC_UD1 || mnemonic == ZYDIS_MNEMONIC_INSERTQ;
}

// 0x0F 0x1A and 0x0F 0x1B: the bound-register instructions of a later extension.
bool is_mpx_opcode(const Instruction& in) {
  return (in.map & 0xF0) == map_selector::map_0f && (in.opcode == 0x1A || in.opcode == 0x1B);
}

// The text of a register as this program writes it, when it is of a kind both name alike:
// general, MMX and XMM registers.
std::string shared_register_name(ZydisRegister reg) {
  switch (ZydisRegisterGetClass(reg)) {
    case ZYDIS_REGCLASS_GPR8: case ZYDIS_REGCLASS_GPR16: case ZYDIS_REGCLASS_GPR32: case ZYDIS_REGCLASS_GPR64:
    case ZYDIS_REGCLASS_MMX: case ZYDIS_REGCLASS_XMM: case ZYDIS_REGCLASS_IP:
      return ZydisRegisterGetString(reg);
    default:
      return {};
  }
}

// True when the text holds the name as a whole word of an operand.
bool contains_word(std::string_view text, std::string_view name) {
  constexpr std::string_view boundaries = " ,[]*:";
  for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    const bool starts = at == 0 || boundaries.find(text[at - 1]) != std::string_view::npos || name.front() == '[';
    const bool ends = end == text.size() || boundaries.find(text[end]) != std::string_view::npos || name.back() == ']';
    if (starts && ends) return true;
  }
  return false;
}

// 64-bit code: the first register that the reference names in an explicit operand (as the
// register, or as the base or index of a memory operand) and the text does not; empty when all
// are there. This is what REX prefixes decide.
// A SIB byte with base 5 and mod 0 has no base, whatever REX.B says; the reference still names
// r13 there.
bool has_sib_without_base(const Instruction& in) {
  return (in.prefixes & prefix_flag::has_sib) != 0 && in.mod == 0 && in.sib_base == 5;
}

// Register forms that the two write differently by choice: the hint no-operations (the
// reference also names the reg field), the word operand of lar, lsl, sldt and str in its register
// form (the reference widens it to the operand size), and bswap with 0x66 (undefined).
bool has_register_choice(ZydisMnemonic mnemonic) {
  switch (mnemonic) {
    case ZYDIS_MNEMONIC_NOP: case ZYDIS_MNEMONIC_LAR: case ZYDIS_MNEMONIC_LSL: case ZYDIS_MNEMONIC_SLDT:
    case ZYDIS_MNEMONIC_STR: case ZYDIS_MNEMONIC_BSWAP:
      return true;
    default:
      return false;
  }
}

std::string register_missing_from(const Instruction& ours, std::string_view text, const ZydisDecodedOperand* operands,
                                  int count) {
  for (int i = 0; i < count; ++i) {
    const ZydisDecodedOperand& o = operands[i];
    if (o.visibility != ZYDIS_OPERAND_VISIBILITY_EXPLICIT) continue;
    std::vector<std::string> wanted;
    if (o.type == ZYDIS_OPERAND_TYPE_REGISTER) {
      wanted.push_back(shared_register_name(o.reg.value));
    } else if (o.type == ZYDIS_OPERAND_TYPE_MEMORY) {
      const ZydisRegister base = has_sib_without_base(ours) ? ZYDIS_REGISTER_NONE : o.mem.base;
      for (ZydisRegister reg : {base, o.mem.index}) {
        const std::string name = shared_register_name(reg);
        if (!name.empty()) wanted.push_back("[" + name + "]");
      }
    }
    for (const std::string& name : wanted)
      if (!name.empty() && !contains_word(text, name)) return name;
  }
  return {};
}

}  // namespace

Comparison compare_with_reference(std::span<const std::uint8_t, instruction_buffer_size> bytes, int mode_bits) {
  Comparison result;
  Instruction ours;
  const std::uint32_t options = decode_option::short_numbers | decode_option::signed_displacements;
  result.our_length = decode_instruction(bytes, mode_bits, 0, options, &plain_text_hooks, ours);
  InstructionText text;
  format_instruction(ours, text);

  const ZydisDecoder& decoder = reference().for_mode(mode_bits);
  ZydisDecodedInstruction theirs;
  std::array<ZydisDecodedOperand, ZYDIS_MAX_OPERAND_COUNT> operands{};
  const bool their_valid =
      ZYAN_SUCCESS(ZydisDecoderDecodeFull(&decoder, bytes.data(), bytes.size(), &theirs, operands.data()));
  if (their_valid) result.reference_length = theirs.length;

  const char* their_name = their_valid ? ZydisMnemonicGetString(theirs.mnemonic) : "invalid";
  const char* their_extension = their_valid ? ZydisISAExtGetString(theirs.meta.isa_ext) : "";
  result.description = hex_bytes(bytes) + "(" + std::to_string(mode_bits) + "-bit): ours " +
                       std::string(text.text.view()) + " length " + std::to_string(result.our_length) +
                       ", reference " + their_name + " " + their_extension + " length " +
                       std::to_string(result.reference_length);

  result.opcode_key = "map " + std::to_string(ours.map) + " op " + std::to_string(ours.opcode) +
                      (ours.mod == 3 ? " reg-form /" : " mem-form /") + std::to_string(ours.reg);

  // Stated rules: an absorbed FWAIT is one instruction here and two there; of 0xF0, 0xF2 and
  // 0xF3 only the last counts, so a LOCK followed by 0xF2 or 0xF3 is not seen; instructions
  // of later extensions and encodings are not known here.
  if ((ours.prefixes & prefix_flag::fwait_absorbed) != 0) return result;
  if (has_overridden_lock(ours)) return result;
  if (shows_special_register_rule(ours)) return result;
  if (their_valid && is_unlisted(theirs.mnemonic)) return result;
  if (is_mpx_opcode(ours)) return result;
  if (their_valid && !is_known_family(theirs)) return result;
  result.compared = true;
  const bool our_valid = ours.error == decode_error::none && descriptor::mnemonic(ours.descriptor) != 0;
  result.agrees = our_valid == their_valid && (!our_valid || result.our_length == result.reference_length);
  if (result.agrees && our_valid && mode_bits == 64 && !has_register_choice(theirs.mnemonic)) {
    const std::string missing = register_missing_from(ours, text.text.view(), operands.data(), theirs.operand_count);
    result.agrees = missing.empty();
    if (!missing.empty()) result.description += ": the text lacks " + missing;
  }
  return result;
}

}  // namespace vorn::testing
