// What the decoder records beyond the text, the hooks of the instruction text and its
// annotations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "disasm/decoder_tables.h"
#include "disasm/mnemonics.h"
#include "disasm_test_support.h"

namespace vorn::testing {
namespace {

TEST(InstructionRecord, KeepsPrefixesMapSelectorAndModrmFacts) {
  struct Expect {
    const char* hex;
    std::uint8_t map;
    std::uint8_t prefixes;
    std::uint8_t repeat_lock;
  };
  constexpr Expect expects[] = {
      {"9B DF E0", map_selector::x87, prefix_flag::fwait_absorbed | prefix_flag::has_modrm, 0},
      {"0F 0F C1 B4", map_selector::suffix_3dnow, prefix_flag::has_modrm, 0},
      {"66 0F 58 C1", map_selector::map_0f + 1, prefix_flag::operand_size | prefix_flag::has_modrm, 0},
      {"66 F2 0F 38 F1 C1", map_selector::map_0f38 + 2, prefix_flag::operand_size | prefix_flag::has_modrm, 0xF2},
      {"F3 0F 10 C1", map_selector::map_0f + 3, prefix_flag::has_modrm, 0xF3},
      {"8B 04 24", map_selector::one_byte, prefix_flag::has_modrm | prefix_flag::has_sib, 0},
      {"F0 0F 20 C0", map_selector::map_0f, prefix_flag::has_modrm, 0},  // the LOCK became cr8
      {"67 90", map_selector::one_byte, prefix_flag::address_size, 0},
  };
  for (const Expect& e : expects) {
    // Each line of the table is decoded on its own, and the hex text is streamed into every
    // failure so that the failing entry can be named.
    const Decoded d = decode_hex(e.hex);
    EXPECT_EQ(d.record.map, e.map) << e.hex;
    EXPECT_EQ(d.record.prefixes, e.prefixes) << e.hex;
    EXPECT_EQ(d.record.repeat_lock, e.repeat_lock) << e.hex;
  }
}

TEST(InstructionRecord, ReportsErrorCodes) {
  struct Expect {
    const char* hex;
    std::uint8_t error;
  };
  constexpr Expect expects[] = {
      {"66 0F AE 20", decode_error::prefix_not_allowed}, {"F3 0F AE 28", decode_error::prefix_not_allowed},
      {"0F 01 F8", decode_error::invalid_in_mode},       {"8D C0", decode_error::wrong_modrm_kind},
      {"0F 20 00", decode_error::wrong_modrm_kind},      {"8E C8", decode_error::invalid_segment},
      {"F0 90", decode_error::lock_not_allowed},         {"F0 01 00", decode_error::none},
      {"26 26 26 26 26 26 26 26 26 26 26 26 26 26 26 90", decode_error::too_long},
  };
  for (const Expect& e : expects) EXPECT_EQ(decode_hex(e.hex).record.error, e.error) << e.hex;
  // An opcode refused in this mode leaves the descriptor that led to it in the record.
  EXPECT_EQ(descriptor::mnemonic(decode_hex("0F 01 F8").record.descriptor), redirect::variant);
}

// SIB case: ModRM 44 has mod 1 and r/m 4, so a SIB byte follows. SIB B3 splits into scale bits 2,
// index 6 and base 3, and a one-byte displacement of 8 comes after it. The record stores scale as
// the factor 4, not as the bits 2.
TEST(InstructionRecord, DescribesOperands) {
  const Decoded sib = decode_hex("8B 44 B3 08");
  const Operand& memory = sib.record.operands[1];
  EXPECT_EQ(memory.operand_class, OperandClass::memory);
  EXPECT_EQ(memory.base, 3);
  EXPECT_EQ(memory.index, 6);
  EXPECT_EQ(memory.scale, 4);
  EXPECT_EQ(memory.memory_flags, memory_flag::base | memory_flag::index | memory_flag::displacement);
  EXPECT_EQ(memory.displacement, 8);
  EXPECT_EQ(memory.displacement_size, 1);
  EXPECT_EQ(memory.memory_size, 0);  // mov shows no size
  EXPECT_TRUE(sib.record.display & display_flag::memory_operand);

  // FF with ModRM 18 has mod 0 and reg 3. With the 0x66 prefix its memory operand is recorded as
  // four bytes.
  const Decoded far = decode_hex("66 FF 18");
  EXPECT_EQ(far.record.operands[0].memory_size, 4);  // a 16-bit far pointer

  // The encoded byte FF widens to all ones in value, while size keeps the encoded width of 1.
  const Decoded immediate = decode_hex("83 C0 FF");
  EXPECT_EQ(immediate.record.operands[1].value, ~std::uint64_t{0});  // sign-extended
  EXPECT_EQ(immediate.record.operands[1].size, 1);

  // The operand is little-endian: the offset 78 56 34 12 reads as 0x12345678, and the selector CD
  // AB that follows reads as 0xABCD.
  const Decoded pointer = decode_hex("9A 78 56 34 12 CD AB");
  EXPECT_EQ(pointer.record.operands[0].operand_class, OperandClass::far_pointer);
  EXPECT_EQ(pointer.record.operands[0].value, 0x12345678u);
  EXPECT_EQ(pointer.record.operands[0].selector, 0xABCD);

  // With LOCK in front, the reg field 0 of 0F 22 gives control register 8 instead of 0.
  const Decoded control = decode_hex("F0 0F 22 C0");
  EXPECT_EQ(control.record.operands[0].register_kind, RegisterKind::control);
  EXPECT_EQ(control.record.operands[0].register_number, 8);
}

// record.mode holds the width in bytes, so 16, 32 and 64 become 2, 4 and 8. Any other width
// returns length 0.
TEST(InstructionRecord, DecodesOnlySixteenThirtyTwoAndSixtyFourBitCode) {
  const auto buffer = buffer_from_hex("90");
  Instruction record;
  for (const int mode : {16, 32, 64}) {
    EXPECT_EQ(decode_instruction(buffer, mode, 0, 0, nullptr, record), 1) << mode;
    EXPECT_EQ(record.mode, mode / 8);
  }
  for (const int mode : {0, 8, 48, 128}) EXPECT_EQ(decode_instruction(buffer, mode, 0, 0, nullptr, record), 0) << mode;
}

TEST(InstructionRecord, NeverReadsBeyondSixteenBytes) {
  // Instructions that need more bytes than the buffer holds after the prefixes; the sanitizers
  // of the test build catch any read past the array.
  for (int prefixes = 0; prefixes < 16; ++prefixes) {
    // Every byte before the opcode is 0x66, so the test moves the opcode from offset 0 to offset
    // 15. As it moves, less and less of the ModRM-SIB-displacement-immediate tail fits in the
    // sixteen bytes.
    std::array<std::uint8_t, instruction_buffer_size> buffer;
    buffer.fill(0x66);
    buffer[prefixes] = 0x81;  // add with ModRM, SIB, disp32 and imm32 when there is room
    // ModRM 84 has mod 2 and r/m 4, which asks for a SIB byte and a four-byte displacement. When
    // the opcode sits at the last byte, nothing follows it at all.
    if (prefixes + 1 < 16) buffer[prefixes + 1] = 0x84;
    Instruction record;
    const int length = decode_instruction(buffer, 32, 0, 0, nullptr, record);
    EXPECT_GE(length, 1);
    EXPECT_LE(length, max_instruction_length);
  }
}

// Index 0 to 2 hold the entries that begin with '#'. From index 3 the texts rise strictly, and the
// loop checks each pair from (3,4) on. Index 727 already gives "<n/a>".
TEST(Mnemonics, ListHasItsFixedOrderAndAnOutOfRangeText) {
  EXPECT_EQ(mnemonic_text(0), "#UD");
  EXPECT_EQ(mnemonic_text(1), "#3D");
  EXPECT_EQ(mnemonic_text(2), "#ICE1");
  EXPECT_EQ(mnemonic_text(3), "aaa");
  EXPECT_EQ(mnemonic_text(726), "xsetbv");
  EXPECT_EQ(mnemonic_text(727), "<n/a>");
  for (int i = 4; i < mnemonic_count; ++i) EXPECT_LT(mnemonic_text(i - 1), mnemonic_text(i)) << i;
}

// The immediate is shown highest byte first, so 0x41424344 reads 'ABCD'. In 0x00004100 the zero
// bytes show as spaces. Values with no byte above 31 get no annotation, and 0xFF shows as '.'.
TEST(InstructionText, AnnotatesImmediateCharacters) {
  EXPECT_EQ(decode_hex("B8 44 43 42 41").annotations, " ;'ABCD'");
  EXPECT_EQ(decode_hex("68 00 41 00 00").annotations, " ;'  A '");
  EXPECT_EQ(decode_hex("B8 1F 00 00 00").annotations, "");  // below 32
  EXPECT_EQ(decode_hex("B8 01 01 01 01").annotations, "");  // no byte above 31
  EXPECT_EQ(decode_hex("B0 FF").annotations, " ;'.'");

  // Annotations that already hold text make append_immediate_characters do nothing.
  InstructionText out;
  out.annotations.append(" ;first");
  append_immediate_characters(0x41424344, 4, out);
  EXPECT_EQ(out.annotations.view(), " ;first");  // only the first annotation is made
}

// Numbers get a leading 0 and 2×size hex digits. The backtick splits the halves only when the high
// half is nonzero: 0x100000002 has one, 0x7F does not. Addresses are written as eight digits with
// no leading 0.
TEST(InstructionText, WritesPlainNumbersAndAddresses) {
  TextLine line;
  write_plain_number(0x1234, 2, line);
  line.append(' ');
  write_plain_number(0x100000002ull, 8, line);
  line.append(' ');
  write_plain_number(0x7F, 8, line);
  line.append(' ');
  write_plain_address(0x401000, false, line);
  EXPECT_EQ(line.view(), "01234 000000001`00000002 0000000000000007F 00401000");
}

// Pieces of every length up to 80 land whole and touch nothing past them; at the capacity the
// line keeps what fits, hexadecimal numbers their leading digits.
TEST(InstructionText, LinesTakePiecesOfAnyLengthAndCutAtTheirCapacity) {
  // The 80 printable characters from '!' are each appended after '<' at every length from 0 to 80.
  // The '#' fill shows that the byte after the piece stays untouched.
  std::string source;
  for (int i = 0; i < 80; ++i) source += static_cast<char>('!' + i);
  for (std::size_t length = 0; length <= source.size(); ++length) {
    TextLine line;
    line.chars.fill('#');
    line.append('<');
    line.append(std::string_view(source).substr(0, length));
    EXPECT_EQ(line.view(), "<" + source.substr(0, length)) << length;
    EXPECT_EQ(line.chars[length + 1], '#') << length;
  }
  // Only three places are left, so the address 12345678 keeps "123". The later "more" leaves the
  // length at capacity.
  TextLine full;
  full.append(std::string(TextLine::capacity - 3, 'x'));
  write_plain_address(0x12345678, false, full);
  EXPECT_EQ(full.view().substr(TextLine::capacity - 4), "x123");
  full.append("more");
  EXPECT_EQ(full.length, TextLine::capacity);
}

// A short piece goes in whole where the line has room and is cut like any text at its end.
TEST(InstructionText, LinesTakeShortPiecesWholeOrCutAtTheirCapacity) {
  // kept is what still fits: five characters at most, but only three when before is capacity−3.
  const ShortText piece("xmm15");
  for (const std::size_t before : {std::size_t{0}, TextLine::capacity - 16, TextLine::capacity - 5, TextLine::capacity - 3}) {
    TextLine line;
    line.append(std::string(before, 'x'));
    line.append(piece);
    const std::size_t kept = std::min<std::size_t>(5, TextLine::capacity - before);
    EXPECT_EQ(line.length, before + kept) << before;
    EXPECT_EQ(line.view().substr(before), std::string_view("xmm15").substr(0, kept)) << before;
  }
}

// Hooks that make every call visible in the text.
int annotate_immediates(const Instruction&, const Operand& operand, InstructionText& out) {
  // A nonzero return means the hook wrote the operand itself. "add eax,NAME" shows that the
  // immediate's own text is then left out; other operand classes return 0 and are written as
  // usual.
  if (operand.operand_class != OperandClass::immediate) return 0;
  out.text.append("NAME");
  return 1;
}
void bracket_number(std::uint64_t value, int size, TextLine& out) {
  out.append('<');
  write_plain_number(value, size, out);
  out.append('>');
}
void labelled_address(std::uint64_t value, bool address_display, TextLine& out) {
  out.append(address_display ? "A:" : "O:");
  write_plain_address(value, address_display, out);
}
// The annotation receives the immediate's size as a single digit, such as '1' for one byte.
void count_immediate(std::uint64_t, int size, InstructionText& out) { out.annotations.append(static_cast<char>('0' + size)); }

// The displacement 0x12345678 of size 4 is written through bracket_number as "<012345678>". The
// jmp with rel32 0 at address 0 is five bytes long, so its target is 00000005, labelled "A:"
// because address_display is set. With no operand hook, push 40 reaches count_immediate, which
// records size 1 as "1" in place of a character annotation.
TEST(InstructionText, CallsTheCallersHooks) {
  const TextHooks hooks{annotate_immediates, bracket_number, labelled_address, count_immediate, labelled_address};
  EXPECT_EQ(decode_hex("05 78 56 34 12", 32, default_options, &hooks).text, "add         eax,NAME");
  EXPECT_EQ(decode_hex("8B 80 78 56 34 12", 32, default_options, &hooks).text, "mov         eax,[eax][<012345678>]");
  EXPECT_EQ(decode_hex("E9 00 00 00 00", 32, default_options | decode_option::address_display, &hooks).text,
            "jmp         A:00000005");
  const TextHooks without_annotator{nullptr, bracket_number, labelled_address, count_immediate, labelled_address};
  const Decoded immediate = decode_hex("66 6A 40", 32, default_options, &without_annotator);
  EXPECT_EQ(immediate.text, "push        <040>");
  EXPECT_EQ(immediate.annotations, "1");
}

}  // namespace
}  // namespace vorn::testing
