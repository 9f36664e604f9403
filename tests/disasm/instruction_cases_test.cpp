// The decoder and the instruction text together: bytes in, length and text out.
#include <gtest/gtest.h>

#include "disasm_test_support.h"

namespace vorn::testing {
namespace {

// Without NOP runs, 90 90 90 stops after one byte; with the defaults the same bytes come back as
// one 3-byte nop.
constexpr std::uint32_t no_nop_runs = default_options & ~decode_option::nop_runs;
// Adds the VxD call form: CD 20 followed by two little-endian words becomes a 6-byte vmmcall or
// vxdjmp. The second word is printed first, so 05 80 0A 00 reads 000A.8005. Without the flag the
// same bytes stop at the 2-byte int 020, and CD 21 is a plain int either way.
constexpr std::uint32_t with_vxd = default_options | decode_option::vxd_calls;
// Without short numbers, C6 00 05 prints 005 instead of 5.
constexpr std::uint32_t no_short = default_options & ~decode_option::short_numbers;
// With signed immediates, 83 C0 F0 prints -010 instead of 0F0; 83 C0 FF already prints -1 under
// the defaults.
constexpr std::uint32_t signed_imm = default_options | decode_option::signed_immediates;
// Without signed displacements, 8B 45 F0 prints [ebp][0F0] instead of [ebp][-010], yet 8B 45 FC
// still prints [ebp][-4].
constexpr std::uint32_t unsigned_disp = default_options & ~decode_option::signed_displacements;

// One row: every field is given, and unlike the 64-bit table no annotations are checked.
struct Case {
  // Spaced hexadecimal pairs; buffer_from_hex fills the rest of the buffer with zeros, so bytes a
  // row leaves out read as 00.
  const char* hex;
  // Bit width passed to decode_hex: 16 or 32 in this table.
  int mode;
  // A full option mask rather than flags added to the defaults; rows build it from the constants
  // above.
  std::uint32_t options;
  // Expected byte count. 9B 90 expects 1 because fwait is taken alone, 66 60 expects 2 because the
  // prefix counts, and 0F 71 10 05 expects only 3 for its #UD.
  int length;
  // Mnemonics are padded to a 12-character column before the operands, as in mov plus nine spaces.
  // A longer prefixed name such as lock cmpxchg8b takes one space instead, and a name with no
  // operands has no padding.
  const char* text;
};

// Relative targets are address 0 plus the length plus the displacement. 66 E8 FC FF is 4 bytes
// with rel -4, giving 00000000. In 16-bit code, E8 FA FF is 3 bytes with rel -6, giving -3 shown
// as FFFFFFFF`FFFFFFFD. Thirteen 66 prefixes before B8 34 12 make 16 bytes and reach the 15-byte
// limit as #GP, while twelve make exactly 15 and still decode as mov ax,01234. 67 8B 04 24 in
// 16-bit code takes a SIB byte, since 0x67 switches it to 32-bit addressing.
constexpr Case cases[] = {
    // Prefixes, variants, special rows
    {"90", 32, no_nop_runs, 1, "nop"},
    {"F3 90", 32, default_options, 2, "pause"},
    {"90 90 90", 32, default_options, 3, "nop"},
    {"90 90 90", 32, no_nop_runs, 1, "nop"},
    {"66 60", 32, default_options, 2, "pusha"},
    {"60", 32, default_options, 1, "pushad"},
    {"60", 16, default_options, 1, "pusha"},
    {"66 60", 16, default_options, 2, "pushad"},
    {"98", 32, default_options, 1, "cwde"},
    {"66 99", 32, default_options, 2, "cwd"},
    {"E3 00", 32, default_options, 2, "jecxz       00000002"},
    {"67 E3 00", 32, default_options, 3, "jcxz        00000003"},
    {"D7", 32, default_options, 1, "xlatb"},
    {"67 D7", 32, default_options, 2, "xlat"},
    {"48", 32, default_options, 1, "dec         eax"},
    {"F1", 32, default_options, 1, "#ICE1"},
    {"D6", 32, default_options, 1, "setalc"},
    {"0F FF", 32, default_options, 2, "#UD"},
    {"FF F8", 32, default_options, 2, "#UD"},
    {"9B DF E0", 32, default_options, 3, "fstsw       ax"},
    {"DF E0", 32, default_options, 2, "fnstsw      ax"},
    {"9B DB E3", 32, default_options, 3, "finit"},
    {"9B D9 38", 32, default_options, 3, "fstcw       w,[eax]"},
    {"9B D9 78 04", 32, default_options, 1, "fwait"},  // only mod 0 takes the wait in
    {"9B 90", 32, default_options, 1, "fwait"},
    {"CD 20 01 00 01 00", 32, with_vxd, 6, "vmmcall     0001.0001"},
    {"CD 20 05 80 0A 00", 32, with_vxd, 6, "vxdjmp      000A.8005"},
    {"CD 21", 32, with_vxd, 2, "int         021"},
    {"CD 20 01 00 01 00", 32, default_options, 2, "int         020"},
    {"CD FF", 32, default_options, 2, "int         0FF"},
    {"CC", 32, default_options, 1, "int         3"},
    {"0F 0F C1 B4", 32, default_options, 4, "pfmul       mm0,mm1"},
    {"0F 0F C1 FF", 32, default_options, 4, "#UD         mm0,mm1"},
    {"D4 0A", 32, default_options, 2, "aam"},
    {"D5 10", 32, default_options, 2, "aad         010"},
    {"0F 01 D0", 32, default_options, 3, "xgetbv"},
    {"0F 01 D5", 32, default_options, 3, "#UD"},
    {"0F 01 F9", 32, default_options, 3, "rdtscp"},
    {"0F 01 E0", 32, default_options, 3, "smsw        eax"},
    {"0F 01 10", 32, default_options, 3, "lgdt        [eax]"},
    {"0F AE E8", 32, default_options, 3, "lfence"},
    {"0F AE 38", 32, default_options, 3, "clflush     [eax]"},
    // Errors
    {"0F 01 F8", 32, default_options, 3, "#UD(32)"},
    {"66 0F AE 20", 32, default_options, 4, "#UD"},
    {"8D C0", 32, default_options, 2, "#UD(mod)"},
    {"0F 20 00", 32, default_options, 3, "#UD(mod)"},
    {"8E C8", 32, default_options, 2, "#UD(reg)"},
    {"8C F0", 32, default_options, 2, "#UD(reg)"},
    {"F0 90", 32, default_options, 2, "#UD(lock)"},
    {"F0 01 C0", 32, default_options, 2, "#UD(lock)"},
    {"F0 39 00", 32, default_options, 2, "#UD(lock)"},
    {"26 26 26 26 26 26 26 26 26 26 26 26 26 26 26 90", 32, default_options, 15, "#GP"},
    {"66 66 66 66 66 66 66 66 66 66 66 66 66 B8 34 12", 32, default_options, 15, "#GP"},
    {"66 66 66 66 66 66 66 66 66 66 66 66 B8 34 12", 32, default_options, 15, "mov         ax,01234"},
    // Prefix texts and the mnemonic column
    {"F0 01 00", 32, default_options, 3, "lock add    [eax],eax"},
    {"F0 0F C7 08", 32, default_options, 4, "lock cmpxchg8b q,[eax]"},
    {"F0 0F 20 C0", 32, default_options, 4, "mov         eax,cr8"},
    {"F3 A4", 32, default_options, 2, "rep movsb"},
    {"F2 AE", 32, default_options, 2, "repne scasb"},
    {"F3 A7", 32, default_options, 2, "rep cmpsd"},
    {"66 A5", 32, default_options, 2, "movsw"},
    {"F3 0F B8 C1", 32, default_options, 4, "popcnt      eax,ecx"},
    // Methods: far pointer, control, debug and test registers
    {"EA 00 10 40 00 1B 00", 32, default_options, 7, "jmpf        0001B:000401000"},
    {"EA 34 12 00 F0", 16, default_options, 5, "jmpf        0F000:01234"},
    {"0F 20 C8", 32, default_options, 3, "mov         eax,CR1"},
    {"0F 22 E0", 32, default_options, 3, "mov         cr4,eax"},
    {"0F 21 C7", 32, default_options, 3, "mov         edi,dr0"},
    {"0F 23 E0", 32, default_options, 3, "mov         DR4,eax"},
    {"0F 24 F0", 32, default_options, 3, "mov         eax,tr6"},
    // ModRM memory, 32-bit and 16-bit addressing
    {"8B 45 FC", 32, default_options, 3, "mov         eax,[ebp][-4]"},
    {"8B 45 F0", 32, default_options, 3, "mov         eax,[ebp][-010]"},
    {"8B 45 F0", 32, unsigned_disp, 3, "mov         eax,[ebp][0F0]"},
    {"8B 45 FC", 32, unsigned_disp, 3, "mov         eax,[ebp][-4]"},
    {"8B 44 B3 08", 32, default_options, 4, "mov         eax,[ebx][esi]*4[8]"},
    {"8B 84 B3 00 01 00 00", 32, default_options, 7, "mov         eax,[ebx][esi]*4[000000100]"},
    {"8B 04 24", 32, default_options, 3, "mov         eax,[esp]"},
    {"8B 04 25 78 56 34 12", 32, default_options, 7, "mov         eax,[012345678]"},
    {"8B 05 00 10 00 80", 32, default_options, 6, "mov         eax,[080001000]"},
    {"64 8B 03", 32, default_options, 3, "mov         eax,fs:[ebx]"},
    {"8B 40 10", 16, default_options, 3, "mov         ax,[bx][si][010]"},
    {"8B 06 34 12", 16, default_options, 4, "mov         ax,[01234]"},
    {"8B 46 FE", 16, default_options, 3, "mov         ax,[bp][-2]"},
    {"67 8B 07", 32, default_options, 3, "mov         eax,[bx]"},
    {"67 8B 04 24", 16, default_options, 4, "mov         ax,[esp]"},  // 0x67 in 16-bit code: a SIB follows
    // Memory operand sizes by size code
    {"C6 00 05", 32, default_options, 3, "mov         b,[eax],5"},
    {"C6 00 05", 32, no_short, 3, "mov         b,[eax],005"},
    {"FF 00", 32, default_options, 2, "inc         d,[eax]"},
    {"66 FF 00", 32, default_options, 3, "inc         w,[eax]"},
    {"FF 18", 32, default_options, 2, "callf       f,[eax]"},
    {"66 FF 18", 32, default_options, 3, "callf       d,[eax]"},
    {"DD 00", 32, default_options, 2, "fld         q,[eax]"},
    {"DB 28", 32, default_options, 2, "fld         t,[eax]"},
    {"DF 00", 32, default_options, 2, "fild        w,[eax]"},
    {"0F B6 00", 32, default_options, 3, "movzx       eax,b,[eax]"},
    {"0F BF C1", 32, default_options, 3, "movsx       eax,cx"},
    {"8B 00", 32, default_options, 2, "mov         eax,[eax]"},
    // Immediates, relative targets, direct offsets
    {"B8 44 43 42 41", 32, default_options, 5, "mov         eax,041424344"},
    {"83 C0 FF", 32, default_options, 3, "add         eax,-1"},
    {"83 C0 F0", 32, default_options, 3, "add         eax,0F0"},
    {"83 C0 F0", 32, signed_imm, 3, "add         eax,-010"},
    {"66 68 34 12", 32, default_options, 4, "push        01234"},
    {"68 78 56 34 12", 32, default_options, 5, "push        012345678"},
    {"C8 10 00 01", 32, default_options, 4, "enter       00010,1"},
    {"E4 60", 32, default_options, 2, "in          al,060"},
    {"C2 08 00", 32, default_options, 3, "ret         8"},
    {"EB FE", 32, default_options, 2, "jmps        00000000"},
    {"E8 00 00 00 00", 32, default_options, 5, "call        00000005"},
    {"66 E8 FC FF", 32, default_options, 4, "call        00000000"},
    {"E8 FA FF", 16, default_options, 3, "call        FFFFFFFF`FFFFFFFD"},
    {"0F 84 00 01 00 00", 32, default_options, 6, "je          00000106"},
    {"A1 30 00 00 00", 32, default_options, 5, "mov         eax,[000000030]"},
    {"64 A2 30 00", 16, default_options, 4, "mov         fs:[00030],al"},
    // Registers from opcode bits, implied registers, x87 registers, constants
    {"06", 32, default_options, 1, "push        es"},
    {"0F A8", 32, default_options, 2, "push        gs"},
    {"66 50", 32, default_options, 2, "push        ax"},
    {"B4 12", 32, default_options, 2, "mov         ah,012"},
    {"0F CB", 32, default_options, 2, "bswap       ebx"},
    {"66 05 34 12", 32, default_options, 4, "add         ax,01234"},
    {"D3 E0", 32, default_options, 2, "shl         eax,cl"},
    {"D1 E0", 32, default_options, 2, "shl         eax,1"},
    {"EF", 32, default_options, 1, "out         dx,eax"},
    {"8C D8", 32, default_options, 2, "mov         eax,ds"},
    {"8E D8", 32, default_options, 2, "mov         ds,ax"},
    {"D8 C1", 32, default_options, 2, "fadd        st(0),st(1)"},
    {"DC C1", 32, default_options, 2, "fadd        st(1),st(0)"},
    {"D9 E8", 32, default_options, 2, "fld1"},
    // MMX and SSE, three-byte maps, prefix groups and prefix-by-mod rows
    {"0F FC C1", 32, default_options, 3, "paddb       mm0,mm1"},
    {"66 0F FC C1", 32, default_options, 4, "paddb       xmm0,xmm1"},
    {"0F 6F 00", 32, default_options, 3, "movq        mm0,[eax]"},
    {"0F 71 D0 05", 32, default_options, 4, "psrlw       mm0,5"},
    {"66 0F 73 D8 04", 32, default_options, 5, "psrldq      xmm0,4"},
    {"0F 71 10 05", 32, default_options, 3, "#UD"},
    {"0F 6E C8", 32, default_options, 3, "movd        mm1,eax"},
    {"66 0F 7E C8", 32, default_options, 4, "movd        eax,xmm1"},
    {"F3 0F 10 00", 32, default_options, 4, "movss       xmm0,[eax]"},
    {"F2 66 0F 10 C1", 32, default_options, 5, "movsd       xmm0,xmm1"},
    {"0F 50 C1", 32, default_options, 3, "movmskps    eax,xmm1"},
    {"0F 12 C1", 32, default_options, 3, "movhlps     xmm0,xmm1"},
    {"0F 12 00", 32, default_options, 3, "movlps      xmm0,[eax]"},
    {"66 0F 38 00 C1", 32, default_options, 5, "pshufb      xmm0,xmm1"},
    {"0F 38 00 C1", 32, default_options, 4, "pshufb      mm0,mm1"},
    {"66 0F 3A 0F C1 08", 32, default_options, 6, "palignr     xmm0,xmm1,8"},
    {"66 0F 3A 16 C0 01", 32, default_options, 6, "pextrd      eax,xmm0,1"},
    {"F2 0F 38 F1 C1", 32, default_options, 5, "crc32       eax,ecx"},
    {"66 0F 78 C1 04 08", 32, default_options, 6, "extrq       xmm1,4,8"},
    {"0F 38 C8 C1", 32, default_options, 3, "#UD"},
};

// gtest uses this overload to name each parameter. The mode is printed as well, since rows such as
// 60 appear in both 16- and 32-bit code with different texts.
void PrintTo(const Case& c, std::ostream* out) { *out << c.hex << " (" << c.mode << "-bit)"; }

// The fixture adds nothing beyond binding Case, so each row runs as a separate test.
class InstructionCase : public ::testing::TestWithParam<Case> {};

// Each instance decodes one row at address 0 and compares the length and the text only.
TEST_P(InstructionCase, DecodesToLengthAndText) {
  const Case& c = GetParam();
  // Uses the row's own mode and options with plain_text_hooks; the annotations in the result are
  // ignored.
  const Decoded decoded = decode_hex(c.hex, c.mode, c.options);
  // Checks the returned length and the length stored in the record against the row's count, so
  // both must give the same figure.
  EXPECT_EQ(decoded.length, c.length) << c.hex;
  EXPECT_EQ(decoded.record.length, c.length) << c.hex;
  // The whole text, padding included, must match character for character.
  EXPECT_EQ(decoded.text, c.text) << c.hex;
}

// Instantiates one test per row under the prefix Table; the 64-bit table uses the same prefix with
// a separate fixture, so the names do not clash.
INSTANTIATE_TEST_SUITE_P(Table, InstructionCase, ::testing::ValuesIn(cases));

}  // namespace
}  // namespace vorn::testing
