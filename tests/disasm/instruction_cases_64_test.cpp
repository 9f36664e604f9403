// 64-bit code: the decoder and the instruction text together, bytes in, length, text and the
// annotations out. The forms that differ from 32-bit code: REX prefixes, the 64-bit operand
// size and its defaults, RIP-relative addresses, the registers r8 to r15 and the opcodes that
// 64-bit code refuses.
#include <gtest/gtest.h>

#include "disasm_test_support.h"

namespace vorn::testing {
namespace {

// Defaults plus signed immediates: 48 C7 C0 00 00 00 80 prints 0FFFFFFFF`80000000 by default but
// -080000000 with this set, and its annotation shortens as well.
constexpr std::uint32_t signed_imm = default_options | decode_option::signed_immediates;
// Defaults without short numbers, so the byte immediate 05 prints as 005 rather than 5.
constexpr std::uint32_t no_short = default_options & ~decode_option::short_numbers;

// One row of the table: the bytes, the expected length and the expected text. It also holds the
// annotations and the options, which default to none and to default_options when a row leaves them
// out.
struct Case {
  const char* hex;
  int length;
  const char* text;
  const char* annotations = "";
  std::uint32_t options = default_options;
};

// Every row decodes at address 0, so a relative or RIP-relative target is the length plus the
// displacement. E8 00 00 00 00 is 5 bytes with rel 0, giving 00000005. 48 8D 0D E9 FE FF FF is 7
// bytes with displacement -0x117, so 7 - 0x117 = -0x110 is annotated FFFFFFFF`FFFFFEF0. C6 05 F9
// 0F 00 00 05 gives 7 + 0xFF9 = 0x1000. A row whose length is below its byte count, such as 82 C0
// 01 giving 2 for #UD(64), expects the decoder to stop early.
constexpr Case cases[] = {
    // REX.B, REX.R, REX.X and REX.W, alone and together
    {"41 8B 00", 3, "mov         eax,[r8]"},
    {"44 8B 00", 3, "mov         r8d,[rax]"},
    {"4C 8B 00", 3, "mov         r8,[rax]"},
    {"4A 8B 04 08", 4, "mov         rax,[rax][r9]"},
    {"4F 8B 7C FD 10", 5, "mov         r15,[r13][r15]*8[010]"},
    {"45 8B C8", 3, "mov         r9d,r8d"},
    {"48 8B C1", 3, "mov         rax,rcx"},
    {"40 8B 00", 3, "mov         eax,[rax]"},
    {"4D 01 C8", 3, "add         r8,r9"},
    {"66 45 89 D1", 4, "mov         r9w,r10w"},
    {"48 89 E5", 3, "mov         rbp,rsp"},
    // A REX prefix counts only right before the opcode; REX.W outweighs 0x66
    {"48 66 8B 00", 4, "mov         ax,[rax]"},
    {"66 48 8B 00", 4, "mov         rax,[rax]"},
    {"48 F3 AB", 3, "rep stosd"},
    {"F3 48 AB", 3, "rep stosq"},
    {"41 40 8B 00", 4, "mov         eax,[rax]"},
    {"48 41 50", 3, "push        r8"},
    {"48 48 48 48 48 48 48 48 48 48 48 48 48 48 48 90", 15, "#GP"},
    {"F0 48 01 08", 4, "lock add    [rax],rcx"},
    // Byte registers: spl, bpl, sil, dil with any REX prefix, ah..bh without one
    {"40 88 F0", 3, "mov         al,sil"},
    {"88 F0", 2, "mov         al,dh"},
    {"41 88 FF", 3, "mov         r15b,dil"},
    {"40 84 E4", 3, "test        spl,spl"},
    {"88 FC", 2, "mov         ah,bh"},
    {"40 B5 07", 3, "mov         bpl,7"},
    {"41 B0 05", 3, "mov         r8b,5"},
    {"40 0F B6 C7", 4, "movzx       eax,dil"},
    // 64-bit operand size by default: push, pop, near branches
    {"41 50", 2, "push        r8"},
    {"50", 1, "push        rax"},
    {"66 50", 2, "push        ax"},
    {"41 5F", 2, "pop         r15"},
    {"FF 30", 2, "push        q,[rax]"},
    {"8F 00", 2, "pop         q,[rax]"},
    {"6A FB", 2, "push        -5", " ;'.'"},
    {"0F A0", 2, "push        fs"},
    {"FF D0", 2, "call        rax"},
    {"41 FF E3", 3, "jmp         r11"},
    {"FF 20", 2, "jmp         q,[rax]"},
    {"E8 00 00 00 00", 5, "call        00000005"},
    {"E9 FB FF FF FF", 5, "jmp         00000000"},
    {"0F 84 00 01 00 00", 6, "je          00000106"},
    {"9C", 1, "pushfq"},
    {"66 9C", 2, "pushf"},
    {"9D", 1, "popfq"},
    {"E3 FE", 2, "jrcxz       00000000"},
    {"67 E3 FD", 3, "jecxz       00000000"},
    // Operand-size variants
    {"48 98", 2, "cdqe"},
    {"98", 1, "cwde"},
    {"66 98", 2, "cbw"},
    {"48 99", 2, "cqo"},
    {"48 CF", 2, "iretq"},
    {"CF", 1, "iretd"},
    {"66 CF", 2, "iret"},
    {"48 A5", 2, "movsq"},
    {"48 AD", 2, "lodsq"},
    {"48 63 01", 3, "movsxd      rax,[rcx]"},
    {"48 63 D1", 3, "movsxd      rdx,ecx"},
    {"4C 63 C0", 3, "movsxd      r8,eax"},
    {"66 63 D9", 3, "movsxd      bx,cx"},
    {"48 0F B2 06", 4, "lss         rax,[rsi]"},
    {"48 0F 50 C4", 4, "movmskps    rax,xmm4"},
    {"66 0F 38 80 08", 5, "invept      rcx,[rax]"},
    {"49 0F C8", 3, "bswap       r8"},
    {"0F C8", 2, "bswap       eax"},
    {"41 90", 2, "xchg        r8d,eax"},
    {"49 90", 2, "xchg        r8,rax"},
    {"90", 1, "nop"},
    {"F3 90", 2, "pause"},
    {"66 4D 0F 6E CA", 5, "movq        xmm9,r10"},
    {"66 0F 6E C8", 4, "movd        xmm1,eax"},
    {"66 48 0F 3A 16 D0 01", 7, "pextrq      rax,xmm2,1"},
    {"F2 4D 0F 2A D3", 5, "cvtsi2sd    xmm10,r11"},
    {"48 0F C7 0F", 4, "cmpxchg16b  dq,[rdi]"},
    {"F2 48 0F 38 F0 02", 6, "crc32       rax,b,[rdx]"},
    {"44 0F 20 C0", 4, "mov         rax,cr8"},
    {"0F 22 D8", 3, "mov         cr3,rax"},
    {"41 0F 21 C7", 4, "mov         r15,dr0"},
    {"0F 01 F8", 3, "swapgs"},
    {"0F 05", 2, "syscall"},
    {"48 E5 60", 3, "in          eax,060", " ;'`'"},
    {"48 EF", 2, "out         dx,eax"},
    {"66 ED", 2, "in          ax,dx"},
    // 64-bit immediates and direct offsets
    {"48 B8 88 77 66 55 44 33 22 11", 10, "mov         rax,011223344`55667788", " ;'.\"3DUfw.'"},
    {"49 BF 00 00 00 00 01 00 00 00", 10, "mov         r15,000000001`00000000"},
    {"B8 78 56 34 12", 5, "mov         eax,012345678", " ;'.4Vx'"},
    {"48 C7 C0 00 00 00 80", 7, "mov         rax,0FFFFFFFF`80000000", " ;'.....   '"},
    {"48 C7 C0 00 00 00 80", 7, "mov         rax,-080000000", " ;'.   '", signed_imm},
    {"48 05 FF FF FF 7F", 6, "add         rax,07FFFFFFF", " ;'....'"},
    {"48 83 C0 FF", 4, "add         rax,-1", " ;'.'"},
    {"48 A1 88 77 66 55 44 33 22 11", 10, "mov         rax,[011223344`55667788]"},
    {"A0 10 00 00 00 00 00 00 00", 9, "mov         al,[00000000000000010]"},
    {"67 A0 10 00 00 00", 6, "mov         al,[000000010]"},
    // RIP-relative addresses: the displacement, and the target as the comment
    {"8B 05 10 00 00 00", 6, "mov         eax,[rip][000000010]", " ;00000016"},
    {"48 8D 0D F9 FF FF FF", 7, "lea         rcx,[rip][-7]", " ;00000000"},
    {"48 8D 0D E9 FE FF FF", 7, "lea         rcx,[rip][-000000117]", " ;FFFFFFFF`FFFFFEF0"},
    {"41 8B 05 10 00 00 00", 7, "mov         eax,[rip][000000010]", " ;00000017"},
    {"C6 05 F9 0F 00 00 05", 7, "mov         b,[rip][000000FF9],5", " ;00001000"},
    {"C6 05 F9 0F 00 00 05", 7, "mov         b,[rip][000000FF9],005", " ;00001000", no_short},
    {"67 8B 0D 20 00 00 00", 7, "mov         ecx,[eip][000000020]", " ;00000027"},
    {"FF 15 FA FF FF FF", 6, "call        q,[rip][-6]", " ;00000000"},
    // What is not RIP-relative: SIB without base, r13 and r12 as bases
    {"8B 04 25 78 56 34 12", 7, "mov         eax,[012345678]"},
    {"41 8B 04 25 78 56 34 12", 8, "mov         eax,[012345678]"},
    {"41 8B 45 00", 4, "mov         eax,[r13][0]"},
    {"41 8B 04 24", 4, "mov         eax,[r12]"},
    {"42 8B 04 20", 4, "mov         eax,[rax][r12]"},
    {"8B 04 20", 3, "mov         eax,[rax]"},
    {"67 41 8B 00", 4, "mov         eax,[r8d]"},
    {"65 48 8B 04 25 28 00 00 00", 9, "mov         rax,gs:[000000028]"},
    // Opcodes that 64-bit code refuses
    {"06", 1, "#UD(64)"},
    {"1F", 1, "#UD(64)"},
    {"27", 1, "#UD(64)"},
    {"37", 1, "#UD(64)"},
    {"60", 1, "#UD(64)"},
    {"61", 1, "#UD(64)"},
    {"82 C0 01", 2, "#UD(64)"},
    {"9A 00 00 00 00 00 00", 1, "#UD(64)"},
    {"CE", 1, "#UD(64)"},
    {"D4 0A", 1, "#UD(64)"},
    {"D6", 1, "#UD(64)"},
    {"EA 00 00 00 00 00 00", 1, "#UD(64)"},
    {"0F 24 C0", 2, "#UD(64)"},  // the test-register moves
    {"0F 26 C0", 2, "#UD(64)"},
    {"66 9D", 2, "popf"},
};

// gtest finds this overload by argument-dependent lookup and uses it to name each parameter, so a
// failing row shows its bytes instead of a raw dump of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.hex << " (64-bit)"; }

// The fixture adds nothing; it only binds the Case type so each table row runs as its own test.
class Instruction64Case : public ::testing::TestWithParam<Case> {};

TEST_P(Instruction64Case, DecodesToLengthTextAndAnnotations) {
  const Case& c = GetParam();
  // Decodes in 64-bit mode with the row's options; the hooks stay plain_text_hooks, the default of
  // decode_hex.
  const Decoded decoded = decode_hex(c.hex, 64, c.options);
  // The length is checked both as the return value of decode_instruction and as the copy in the
  // record, so the two must agree.
  EXPECT_EQ(decoded.length, c.length) << c.hex;
  EXPECT_EQ(decoded.record.length, c.length) << c.hex;
  EXPECT_EQ(decoded.text, c.text) << c.hex;
  // Compared exactly, so a row with no annotations fails if the decoder adds any.
  EXPECT_EQ(decoded.annotations, c.annotations) << c.hex;
}

// One test instance per row of cases, under the prefix Table.
INSTANTIATE_TEST_SUITE_P(Table, Instruction64Case, ::testing::ValuesIn(cases));

// The same bytes in the three modes: what only 64-bit code reads as a prefix or as another
// instruction.
struct ModeCase {
  const char* hex;
  // Indexed in step with the modes array of SameBytesInTheThreeModes, so both must keep the same
  // order.
  std::array<const char*, 3> texts;  // 16-, 32-, 64-bit
};

// 8B 05 10 00 00 00 shows the three readings of ModRM rm 5 with mod 0: [di] in 16-bit addressing,
// an absolute 32-bit address, and a RIP-relative one in 64-bit code. 48 is dec below 64-bit code
// and a REX.W prefix in it.
constexpr ModeCase mode_cases[] = {
    {"48 8B 00", {"dec         ax", "dec         eax", "mov         rax,[rax]"}},
    {"63 C1", {"arpl        cx,ax", "arpl        cx,ax", "movsxd      eax,ecx"}},
    {"0F 01 F8", {"#UD(16)", "#UD(32)", "swapgs"}},
    {"06", {"push        es", "push        es", "#UD(64)"}},
    {"8B 05 10 00 00 00", {"mov         ax,[di]", "mov         eax,[000000010]", "mov         eax,[rip][000000010]"}},
    {"9C", {"pushf", "pushfd", "pushfq"}},
    {"0F 26 F0", {"mov         tr6,eax", "mov         tr6,eax", "#UD(64)"}},
    {"E3 00", {"jcxz        00000002", "jecxz       00000002", "jrcxz       00000002"}},
};

// Only the text is compared here; the lengths and annotations of these rows go unchecked.
TEST(Instruction64, SameBytesInTheThreeModes) {
  constexpr std::array<int, 3> modes = {16, 32, 64};
  for (const ModeCase& c : mode_cases)
    for (std::size_t i = 0; i < modes.size(); ++i)
      EXPECT_EQ(decode_hex(c.hex, modes[i]).text, c.texts[i]) << c.hex << " in " << modes[i] << "-bit code";
}

// 66 4C 8B 04 88 is mov with REX 0x4C (W and R set) after 0x66, so REX.W outweighs 0x66 and the
// operand size is 8.
TEST(Instruction64, RecordsRexAndSizes) {
  const Decoded decoded = decode_hex("66 4C 8B 04 88", 64);
  // mode holds 8 for 64-bit decoding, the same figure as the address and operand sizes.
  EXPECT_EQ(decoded.record.mode, 8);
  EXPECT_EQ(decoded.record.rex, 0x4C);
  EXPECT_EQ(decoded.record.operand_size, 8);
  EXPECT_EQ(decoded.record.address_size, 8);
  // REX.R extends ModRM reg 0 to register 8.
  EXPECT_EQ(decoded.record.operands[0].register_number, 8);
  // SIB 0x88 splits into scale bits 10 (4), index 001 (1) and base 000 (0). REX.X and REX.B are
  // clear, so neither is extended.
  EXPECT_EQ(decoded.record.operands[1].base, 0);
  EXPECT_EQ(decoded.record.operands[1].index, 1);
  EXPECT_EQ(decoded.record.operands[1].scale, 4);
  // A REX prefix made void by a prefix after it is not kept.
  EXPECT_EQ(decode_hex("48 66 8B 00", 64).record.rex, 0);
}

}  // namespace
}  // namespace vorn::testing
