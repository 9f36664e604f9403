/*
 * Builds one line of instruction text from a decoded record. format_instruction clears out.text,
 * writes the lock or repeat prefix and the mnemonic (or an error mark), pads to the operand column
 * and hands each present operand to OperandWriter, with commas between them. OperandWriter picks a
 * form by operand class and leaves numbers, targets and immediate comments to the record's
 * TextHooks, or to plain_text_hooks when the record has none. Annotations such as RIP targets and
 * immediate characters go to out.annotations, which only the caller empties.
 */
#include "disasm/instruction_text.h"

#include "disasm/decoder_tables.h"
#include "disasm/hex_digits.h"
#include "disasm/mnemonics.h"
#include "disasm/register_names.h"

namespace vorn {

namespace {

// Used only by the digit-at-a-time path of append_hex, near the end of a full line.
constexpr std::string_view hex_digits = "0123456789ABCDEF";
// Operands start in this column, or after one blank when the prefix and mnemonic already reach it.
constexpr std::size_t mnemonic_column = 12;

// Indexed by the rm value of 16-bit addressing, so the first four entries are base and index
// pairs.
constexpr auto base_names_16 = short_texts(std::array<std::string_view, 8>{
    "[bx][si]", "[bx][di]", "[bp][si]", "[bp][di]", "[si]", "[di]", "[bp]", "[bx]"});
constexpr auto base_names_32 = short_texts(std::array<std::string_view, 16>{
    "[eax]", "[ecx]", "[edx]", "[ebx]", "[esp]", "[ebp]", "[esi]", "[edi]",
    "[r8d]", "[r9d]", "[r10d]", "[r11d]", "[r12d]", "[r13d]", "[r14d]", "[r15d]"});
constexpr auto base_names_64 = short_texts(std::array<std::string_view, 16>{
    "[rax]", "[rcx]", "[rdx]", "[rbx]", "[rsp]", "[rbp]", "[rsi]", "[rdi]",
    "[r8]", "[r9]", "[r10]", "[r11]", "[r12]", "[r13]", "[r14]", "[r15]"});
// Entry 0 for 64-bit address size, entry 1 for 32-bit address size in 64-bit code.
constexpr auto instruction_pointer_bases = short_texts(std::array<std::string_view, 2>{"[rip]", "[eip]"});

// A base or index register in brackets, by the address size.
constexpr const ShortText& address_register(int address_size, int number) {
  // 16-bit addressing masks to 7; the others mask to 15, so REX-extended numbers 8..15 give r8d..
  // or r8...
  if (address_size == 2) return base_names_16[number & 7];
  return address_size == 8 ? base_names_64[number & 0xF] : base_names_32[number & 0xF];
}

constexpr auto segment_overrides = short_texts(std::array<std::string_view, 7>{"", "es:", "cs:", "ss:", "ds:", "fs:", "gs:"});

// Any byte that is not a segment prefix, 0 included, gives the empty text.
constexpr const ShortText& segment_override(std::uint8_t prefix) {
  switch (prefix) {
    case 0x26: return segment_overrides[1];
    case 0x2E: return segment_overrides[2];
    case 0x36: return segment_overrides[3];
    case 0x3E: return segment_overrides[4];
    case 0x64: return segment_overrides[5];
    case 0x65: return segment_overrides[6];
    default: return segment_overrides[0];
  }
}

// The size letter before a memory operand, by the operand's size in bytes.
constexpr auto size_prefixes = short_texts(std::array<std::string_view, 13>{
    "", "b,", "w,", "", "d,", "", "f,", "", "q,", "", "t,", "", "dq,"});

// Sizes past the table and sizes without a letter (3, 5, 7…) give nothing; 10 gives "t,", 16 is
// past the table.
constexpr const ShortText& size_prefix(int size) {
  return size_prefixes[static_cast<std::size_t>(size) < size_prefixes.size() ? static_cast<std::size_t>(size) : 0];
}

// The index's scale, by the scale factor (1 is not written).
constexpr auto scale_texts = short_texts(std::array<std::string_view, 9>{"", "", "*2", "", "*4", "", "", "", "*8"});

// Only 2, 4 and 8 write anything; 1 and any other value write nothing.
constexpr const ShortText& scale_text(int scale) {
  return scale_texts[static_cast<std::size_t>(scale) < scale_texts.size() ? static_cast<std::size_t>(scale) : 0];
}

// invalid_in_mode is not listed because write_mnemonic writes it with the mode; none and unknown
// codes give "".
std::string_view error_text(int error) {
  switch (error) {
    case decode_error::prefix_not_allowed: return "#UD";
    case decode_error::wrong_modrm_kind: return "#UD(mod)";
    case decode_error::invalid_segment: return "#UD(reg)";
    case decode_error::too_long: return "#GP";
    case decode_error::lock_not_allowed: return "#UD(lock)";
    default: return "";
  }
}

// Written in place, the leading digits kept when the line is full: every address and number
// of a listing passes through here. With room for sixteen digits (all but a nearly full line)
// they are stored eight at a time.
void append_hex(std::uint64_t value, int digits, TextLine& out) {
  // store_hex_digits stores eight bytes whatever the count, so two calls need sixteen bytes of
  // room; bytes past the new length are ignored. Example: 0x1234 with 4 digits is shifted to
  // 0x12340000, "12340000" is stored and the length grows by 4, giving "1234".
  if (out.length + 16 <= TextLine::capacity) {
    char* end = out.chars.data() + out.length;
    // More than eight digits: the upper half first with digits - 8 of its digits, e.g. 12 digits
    // are 4 from the upper half and 8 from the lower.
    if (digits > 8) end = store_hex_digits(static_cast<std::uint32_t>(value >> 32), digits - 8, end);
    end = store_hex_digits(static_cast<std::uint32_t>(value), std::min(digits, 8), end);
    out.length = static_cast<std::size_t>(end - out.chars.data());
    return;
  }
  // Digit i counts from the most significant one; the loop starts at the least significant, and
  // only positions below `fitting` are stored, so the leading digits survive.
  const auto fitting = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(digits), TextLine::capacity - out.length));
  for (int i = digits - 1; i >= 0; --i, value >>= 4) {
    if (i < fitting) out.chars[out.length + static_cast<std::size_t>(i)] = hex_digits[value & 0xF];
  }
  out.length += static_cast<std::size_t>(fitting);
}

// Keeps the low `size` bytes: 0x12345 at size 2 is 0x2345. Sizes of 8 or more return early, since
// a shift by 64 is not defined.
std::uint64_t truncate(std::uint64_t value, int size) {
  return size >= 8 ? value : value & ((std::uint64_t{1} << (8 * size)) - 1);
}

// Moves the top byte of the size to the top of the word and shifts back arithmetically: 0xFF at
// size 1 shifts by 56 and gives -1.
std::int64_t sign_extend(std::uint64_t value, int size) {
  if (size >= 8) return static_cast<std::int64_t>(value);
  const int shift = 64 - 8 * size;
  return static_cast<std::int64_t>(value << shift) >> shift;
}

// The register names as short pieces, row by row as register_rows holds them.
constexpr auto register_pieces = [] {
  // Built at compile time: each row of names becomes ShortText pieces, so appending one is a
  // single sixteen-byte store.
  std::array<std::array<ShortText, 16>, register_rows.size()> rows{};
  for (std::size_t row = 0; row < rows.size(); ++row) rows[row] = short_texts(*register_rows[row]);
  return rows;
}();
constexpr auto rex_byte_pieces = short_texts(rex_byte_names);
constexpr ShortText unknown_register("?");

// The rows of register_rows, in its order.
enum RegisterRow : std::size_t { segment_row, byte_row, word_row, dword_row, qword_row, x87_row, mmx_row, xmm_row, control_row, debug_row, test_row };
// Reordering register_rows without this enum fails to compile instead of printing names from the
// wrong row.
static_assert(register_rows[segment_row] == &segment_names && register_rows[byte_row] == &byte_names &&
              register_rows[word_row] == &word_names && register_rows[dword_row] == &dword_names &&
              register_rows[qword_row] == &qword_names && register_rows[x87_row] == &x87_names &&
              register_rows[mmx_row] == &mmx_names && register_rows[xmm_row] == &xmm_names &&
              register_rows[control_row] == &control_names && register_rows[debug_row] == &debug_names &&
              register_rows[test_row] == &test_names && register_rows.size() == test_row + 1);

// Rows take number & 15. A byte register numbered 16 or more uses the REX byte names, and a
// general register of a size other than 1, 2 or 8 is named from the dword row.
const ShortText& register_name(RegisterKind kind, int number, int size) {
  const int n = number & 0xF;
  switch (kind) {
    case RegisterKind::segment: return register_pieces[segment_row][n];
    case RegisterKind::general:
      if (size == 1 && number >= rex_byte_register_first) return rex_byte_pieces[(number - rex_byte_register_first) & 3];
      return size == 1   ? register_pieces[byte_row][n]
             : size == 2 ? register_pieces[word_row][n]
             : size == 8 ? register_pieces[qword_row][n]
                         : register_pieces[dword_row][n];
    case RegisterKind::x87: return register_pieces[x87_row][n];
    case RegisterKind::mmx: return register_pieces[mmx_row][n];
    case RegisterKind::xmm: return register_pieces[xmm_row][n];
    case RegisterKind::control: return register_pieces[control_row][n];
    case RegisterKind::debug: return register_pieces[debug_row][n];
    case RegisterKind::test: return register_pieces[test_row][n];
  }
  return unknown_register;
}

// Writes operands of one instruction; holds what every operand needs.
struct OperandWriter {
  const Instruction& in;
  const TextHooks& hooks;
  InstructionText& out;

  // in.display holds the caller's display options in bits 2-5, so the decode_option bits test
  // directly.
  bool option(std::uint32_t bit) const { return (in.display & bit) != 0; }

  // A number by the display options: a "-" form for negative values when allowed, a single digit
  // for short numbers, else the number formatter.
  void number(std::uint64_t value, int size, bool can_be_negative, bool is_signed, bool is_short) {
    // Truncated first so bits above the size change neither the sign nor the digits.
    value = truncate(value, size);
    const std::int64_t signed_value = sign_extend(value, size);
    if (can_be_negative && signed_value < 0 && (is_signed || (is_short && signed_value >= -9))) {
      out.text.append('-');
      value = truncate(0 - value, size);
    }
    if (is_short && value <= 9) {
      out.text.append(static_cast<char>('0' + value));
      return;
    }
    hooks.format_number(value, size, out.text);
  }

  void memory(const Operand& o) {
    // The order gives text such as "d,fs:[ebx][esi]*4[08]": size letter, segment, registers, then
    // the displacement.
    out.text.append(size_prefix(o.memory_size));
    out.text.append(segment_override(o.segment));
    const bool has_base = o.memory_flags & memory_flag::base;
    const bool has_index = o.memory_flags & memory_flag::index;
    const bool rip_relative = o.memory_flags & memory_flag::rip_relative;
    if (has_base) out.text.append(address_register(o.address_size, o.base));
    if (rip_relative) out.text.append(instruction_pointer_bases[o.address_size == 8 ? 0 : 1]);
    if (has_index) {
      out.text.append(address_register(o.address_size, o.index));
      out.text.append(scale_text(o.scale));
    }
    if ((o.memory_flags & memory_flag::displacement) == 0) return;
    out.text.append('[');
    // Without base or index the displacement is an address, never a negative number. It is
    // written with the size it has in the instruction: 1, 2 or 4 bytes.
    const bool is_address = !has_base && !has_index && !rip_relative;
    number(static_cast<std::uint64_t>(o.displacement), o.displacement_size, !is_address,
           option(decode_option::signed_displacements), true);
    out.text.append(']');
    if (rip_relative) rip_target(o);
  }

  // The address a RIP-relative operand refers to, as a comment after the instruction.
  void rip_target(const Operand& o) {
    // Counts from the end of the instruction, wrapping modulo 2^64: address 0x1000, length 7,
    // displacement 0x10 refer to 0x1017. A 32-bit address size keeps the low 32 bits.
    std::uint64_t target = in.address + in.length + static_cast<std::uint64_t>(o.displacement);
    if (o.address_size == 4) target &= 0xFFFFFFFF;
    out.annotations.append(" ;");
    hooks.format_referenced_address(target, (in.options & decode_option::address_display) != 0, out.annotations);
  }

  // The value is already sign-extended to 64 bits. With signed_immediates the size stays 4 and
  // number writes the "-" form instead.
  void immediate(const Operand& o) {
    // A negative 32-bit immediate of a 64-bit operation is the 64-bit value its sign extension
    // makes, written so unless it is written with its sign.
    const bool extended = in.operand_size == 8 && o.size == 4 && !o.is_unsigned &&
                          static_cast<std::int64_t>(o.value) < 0 && !option(decode_option::signed_immediates);
    const int size = extended ? 8 : o.size;
    number(o.value, size, !o.is_unsigned, option(decode_option::signed_immediates),
           option(decode_option::short_numbers));
    // The hook gets the value at the size it was shown with; the plain hook adds the characters
    // comment.
    hooks.immediate_written(truncate(o.value, size), size, out);
  }

  void relative(const Operand& o) {
    const std::uint64_t target = in.address + in.length + o.value;
    // In 32-bit code an operand-size prefix makes the target 16 bits wide; it is still written as
    // eight digits, bypassing format_address.
    if (in.mode == 4 && (in.prefixes & prefix_flag::operand_size)) {
      append_hex(target & 0xFFFF, 8, out.text);
      return;
    }
    hooks.format_address(target, (in.options & decode_option::address_display) != 0, out.text);
  }

  // "0", four selector digits, ":0", then four offset digits for a 4-byte pointer or eight
  // otherwise: selector 0x10, offset 0x1234, size 4 gives "00010:01234".
  void far_pointer(const Operand& o) {
    out.text.append('0');
    append_hex(o.selector, 4, out.text);
    out.text.append(":0");
    append_hex(o.value, o.size == 4 ? 4 : 8, out.text);
  }

  void direct_offset(const Operand& o) {
    out.text.append(segment_override(o.segment));
    out.text.append('[');
    hooks.format_number(o.value, o.address_size, out.text);
    out.text.append(']');
  }

  // Device and service as four digits each, "device.service", with no leading 0.
  void vxd_service(const Operand& o) {
    append_hex(o.selector, 4, out.text);
    out.text.append('.');
    append_hex(o.value, 4, out.text);
  }

  // Emptied per operand so one operand's suffix is not repeated. A positive annotator result
  // replaces the operand's text entirely, suffix included.
  void operand(const Operand& o) {
    out.operand_suffix.clear();
    if (hooks.annotate_operand != nullptr && hooks.annotate_operand(in, o, out) > 0) return;
    switch (o.operand_class) {
      case OperandClass::none: break;
      case OperandClass::memory: memory(o); break;
      case OperandClass::reg: out.text.append(register_name(o.register_kind, o.register_number, o.size)); break;
      case OperandClass::immediate: immediate(o); break;
      case OperandClass::relative: relative(o); break;
      case OperandClass::far_pointer: far_pointer(o); break;
      case OperandClass::direct_offset: direct_offset(o); break;
      case OperandClass::vxd_service: vxd_service(o); break;
    }
    if (!out.operand_suffix.empty()) out.text.append(out.operand_suffix.view());
  }
};

// lock is always shown; rep and repne only for string instructions, so F2 or F3 bytes on other
// opcodes are not shown as prefixes.
void write_prefix(const Instruction& in, TextLine& text) {
  if (in.repeat_lock == 0xF0) text.append("lock ");
  if ((in.display & display_flag::string) == 0) return;
  if (in.repeat_lock == 0xF2) text.append("repne ");
  if (in.repeat_lock == 0xF3) text.append("rep ");
}

void write_mnemonic(const Instruction& in, TextLine& text) {
  if (in.error == decode_error::none) {
    text.append(mnemonic_piece(descriptor::mnemonic(in.descriptor)));
  } else if (in.error == decode_error::invalid_in_mode) {
    text.append("#UD(");
    text.append(in.mode == 2 ? "16" : in.mode == 4 ? "32" : "64");
    text.append(')');
  } else {
    text.append(error_text(in.error));
  }
}

// An operand of class none is empty; the loop in format_instruction skips those too.
bool has_operands(const Instruction& in) {
  for (const Operand& o : in.operands)
    if (o.operand_class != OperandClass::none) return true;
  return false;
}

}  // namespace

// Sizes outside 1..8 count as 8. Size 2 with 0x1234 gives "01234"; size 8 with 0x100000000 gives
// "000000001`00000000".
void write_plain_number(std::uint64_t value, int size, TextLine& out) {
  if (size < 1 || size > 8) size = 8;
  out.append('0');
  if (size == 8 && (value >> 32) != 0) {
    append_hex(value >> 32, 8, out);
    out.append('`');
    append_hex(value, 8, out);
    return;
  }
  append_hex(truncate(value, size), 2 * size, out);
}

// address_display is not used; at least eight digits are written, and the upper group only when it
// is non-zero.
void write_plain_address(std::uint64_t value, bool /*address_display*/, TextLine& out) {
  if ((value >> 32) != 0) {
    append_hex(value >> 32, 8, out);
    out.append('`');
  }
  append_hex(value, 8, out);
}

// Printable ASCII, 0x20..0x7E; all other bytes show as '.'.
char printable_or_dot(std::uint8_t byte) { return byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.'; }

void append_immediate_characters(std::uint64_t value, int size, InstructionText& out) {
  append_immediate_characters(value, size, out, printable_or_dot);
}

void append_immediate_characters(std::uint64_t value, int size, InstructionText& out, char (*shown)(std::uint8_t byte)) {
  // At most one comment per instruction: none when an annotation such as a RIP target is already
  // there, or for values below 32.
  if (!out.annotations.empty() || value < 32) return;
  std::array<char, 8> characters{};
  bool printable_seen = false;
  // Bytes from the most significant one, at most eight: 0x41420000 at size 4 gives "AB  ".
  for (int i = 0; i < size && i < 8; ++i) {
    const auto byte = static_cast<std::uint8_t>(value >> (8 * (size - 1 - i)));
    printable_seen = printable_seen || byte > 31;
    characters[i] = byte == 0 ? ' ' : shown(byte);
  }
  if (!printable_seen) return;
  out.annotations.append(" ;'");
  out.annotations.append(std::string_view(characters.data(), static_cast<std::size_t>(size < 8 ? size : 8)));
  out.annotations.append('\'');
}

// Field order of TextHooks: no annotator, then number, target, immediate comment, and the
// referenced address written as a plain target.
const TextHooks plain_text_hooks = {nullptr, write_plain_number, write_plain_address, append_immediate_characters,
                                    write_plain_address};

std::string_view format_instruction(Instruction& in, InstructionText& out) {
  out.text.clear();
  // A failed decode writes only its error mark: no prefix, no operands.
  const bool failed = in.error != decode_error::none;
  if (!failed) write_prefix(in, out.text);
  write_mnemonic(in, out.text);
  if (!failed && has_operands(in)) {
    out.text.pad_to(mnemonic_column);
    // Hooks are chosen per record, so records from different callers may format differently with
    // the same out.
    OperandWriter writer{in, in.hooks != nullptr ? *in.hooks : plain_text_hooks, out};
    bool first = true;
    for (const Operand& o : in.operands) {
      if (o.operand_class == OperandClass::none) continue;
      if (!first) out.text.append(',');
      first = false;
      writer.operand(o);
    }
  }
  // The record's text views out.text and is valid only until out is formatted again or destroyed.
  in.text = out.text.view();
  return in.text;
}

}  // namespace vorn
