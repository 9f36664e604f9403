// The contents of the opcode maps, written row by row in the order of the processor manuals'
// opcode maps and compiled at build time into 32-bit descriptors and the operand-form table.
#include "disasm/decoder_tables.h"

#include <cstddef>

#include "disasm/mnemonics.h"

namespace vorn {

namespace {

namespace d = descriptor;
using M = Mnemonic;

// ---- Row notation -----------------------------------------------------------------------------

struct Op {
  OperandCode code;
};

// A marker carries bits to add and bits to remove, because some properties are expressed by taking
// away a default validity bit rather than adding a bit.
struct Flags {
  std::uint32_t set = 0;
  std::uint32_t clear = 0;
};

// Every Row starts with valid_32 | valid_64. Marking a row as not valid in 64-bit mode therefore
// means clearing valid_64, which leaves valid_32 alone.
constexpr Flags no64{0, d::valid_64};      // not valid in 64-bit mode
// Clearing valid_32 from the default leaves only valid_64. A row marked only64 keeps no other
// validity bit.
constexpr Flags only64{0, d::valid_32};    // valid only in 64-bit mode
constexpr Flags sz{d::shows_size, 0};      // a memory operand shows its size
constexpr Flags lk{d::lockable, 0};        // may take LOCK
// These four markers, and the sz and lk markers above, only add one descriptor bit each and never
// clear anything. keep1 names the first operand and keep2 the second; enter uses both at once.
constexpr Flags d64{d::default_size_64, 0};
constexpr Flags f64{d::forced_size_64, 0};
constexpr Flags keep1{d::first_keeps_size, 0};
constexpr Flags keep2{d::second_keeps_size, 0};

// Joining two markers unions their set masks and their clear masks. Because add_part applies the
// clear mask after the set mask, a bit named in both ends up cleared.
constexpr Flags operator|(Flags a, Flags b) { return {a.set | b.set, a.clear | b.clear}; }

// A table row before compilation: a mnemonic with its operands and flags, or a redirection.
struct Row {
  // compile_row treats any value at or above redirect::first as a redirection. Anything lower is
  // taken as a Mnemonic cast to int, so the two ranges must not overlap.
  int code = 0;  // mnemonic index or redirection code
  // Unused slots stay zero-initialized and are packed into the form as they are. Two rows with the
  // same used operands, such as many Vx, Wx rows, therefore share one form index.
  std::array<OperandCode, 3> operands{};
  int count = 0;  // operand count, or for a redirection the value of bits 10-12
  // Every row begins valid in both modes, and only the no64 and only64 markers take a mode away. A
  // redirection keeps these bits here, but compile_row never copies them into its descriptor.
  std::uint32_t flags = d::valid_32 | d::valid_64;
  // For a redirection, compile_row stores this value in the field where a mnemonic row keeps its
  // form index. A redirection therefore has no operand form of its own.
  int next = 0;  // for a redirection: group, sub-table or variant entry
};

// Each Op is appended at count and then count is incremented. A row holds at most three operands,
// and count equals the number of Op parts given.
constexpr void add_part(Row& row, Op op) { row.operands[row.count++] = op.code; }
// The set mask is applied first and the clear mask second. For example, sz | no64 on a default row
// leaves valid_32 | shows_size.
constexpr void add_part(Row& row, Flags flags) { row.flags = (row.flags | flags.set) & ~flags.clear; }

template <typename... Parts>
constexpr Row I(M mnemonic, Parts... parts) {
  Row row{static_cast<int>(mnemonic)};
  (add_part(row, parts), ...);
  return row;
}

// This is the undefined mnemonic with no operands and default flags. It fills holes in the
// hand-written maps, and compile_quads also writes it into every opcode and prefix slot that no
// Quad lists.
constexpr Row ud = I(M::undefined);

// A redirection reuses count for its extra bits and next for its target. Both travel into the
// descriptor through compile_row's redirection branch.
constexpr Row redirection(int code, int next, int count = 0) {
  Row row{code};
  row.next = next;
  row.count = count;
  return row;
}
// A plain group keeps count 0, so both mod forms use the same eight rows of group n.
constexpr Row group(int n) { return redirection(redirect::modrm_group, n); }
// Count 3 marks a split group. The Group enum places each register-form group directly after its
// memory group (g_0f01 and g_0f01_reg, g_0f18 and g_0f18_reg, g_0f0d and g_0f0d_reg), so n + 1
// always names the right block.
constexpr Row split_group(int n) { return redirection(redirect::modrm_group, n, 3); }  // mod = 3: n + 1
// first is a start index into variant_rows, taken from the variant_start constants. The
// static_assert after the variant table checks many of these constants against the mnemonic
// actually stored there.
constexpr Row variants(int first) { return redirection(redirect::variant, first); }
// n is an X87 value, and x87_rows is laid out in blocks of eight rows. For example, x_d9 = 2
// starts at row 16 with D9's memory forms, and x_d9_4 = 17 starts at row 136, the D9 /4 rows by
// rm.
constexpr Row x87(int n) { return redirection(redirect::x87_escape, n); }
// first names the no-wait row of a pair in the variant table. The row after it is the waiting
// form.
constexpr Row fwait_pair(int first) { return redirection(redirect::fwait_pair, first); }
// These three pass 0 as target because the table they lead to is indexed by the opcode byte, not
// by a stored number.
constexpr Row prefixed() { return redirection(redirect::prefix_0f, 0); }
constexpr Row map38() { return redirection(redirect::map_0f38, 0); }
constexpr Row map3a() { return redirection(redirect::map_0f3a, 0); }
// n selects a block of eight in prefix_by_mod_rows: four memory forms ordered none, 0x66, 0xF2,
// 0xF3, then four register forms in the same order. For example, pm_12 with mod 3 and no prefix
// gives movhlps.
constexpr Row by_mod(int n) { return redirection(redirect::prefix_by_mod, n); }
// n selects a block of sixteen in prefix_group_rows: eight memory forms by reg, then eight
// register forms by reg.
constexpr Row prefix_group(int n) { return redirection(redirect::prefix_group, n); }

// The static_assert turns a missing or extra row into a build error. Without it, a short list
// would silently leave trailing default rows and shift nothing visible.
template <std::size_t N, typename... Rows>
constexpr std::array<Row, N> exactly(Rows... rows) {
  static_assert(sizeof...(Rows) == N, "a table must list every entry");
  return {rows...};
}

// Operands in the notation of the opcode maps.
constexpr Op op(Method method, int size) { return {operand_code(method, size)}; }
namespace sc = size_code;
// Each constant pairs an addressing Method with a size code through operand_code. Rows use these
// names so that a line reads like the processor manuals' opcode maps.
constexpr Op Ap = op(Method::far_pointer, sc::far);
constexpr Op Cd = op(Method::control_register, sc::dword);
constexpr Op Dd = op(Method::debug_register, sc::dword);
constexpr Op Td = op(Method::test_register, sc::dword);
// The E, M and R families differ only in Method (modrm, memory_only, general_rm). Which forms a
// ModRM byte may take is therefore decided by the method, not by the size.
constexpr Op Eb = op(Method::modrm, sc::byte);
constexpr Op Ew = op(Method::modrm, sc::word);
constexpr Op Ed = op(Method::modrm, sc::dword);
constexpr Op Ev = op(Method::modrm, sc::operand);
// Ez is used only by movsxd in 64-bit code. Ey appears where an operand is a doubleword or
// quadword register or memory, as in cvtsi2sd and the movd/movq variants.
constexpr Op Ez = op(Method::modrm, sc::word_or_dword);
constexpr Op Ey = op(Method::modrm, sc::dword_or_qword);
constexpr Op Gb = op(Method::general_reg, sc::byte);
constexpr Op Gw = op(Method::general_reg, sc::word);
constexpr Op Gd = op(Method::general_reg, sc::dword);
constexpr Op Gv = op(Method::general_reg, sc::operand);
constexpr Op Gy = op(Method::general_reg, sc::dword_or_qword);
constexpr Op Gz = op(Method::general_reg, sc::word_or_dword);
constexpr Op Ib = op(Method::immediate, sc::byte);
// Iz and Iv differ only in size code, word_or_dword against operand. mov Zv, Iv is the
// one-byte-map row that takes Iv, while the arithmetic rows take Iz.
constexpr Op Iz = op(Method::immediate, sc::word_or_dword);
constexpr Op Iv = op(Method::immediate, sc::operand);
constexpr Op IUb = op(Method::unsigned_immediate, sc::byte);
constexpr Op IUw = op(Method::unsigned_immediate, sc::word);
constexpr Op Jb = op(Method::relative, sc::byte);
constexpr Op Jz = op(Method::relative, sc::word_or_dword);
constexpr Op Ma = op(Method::memory_only, sc::none);  // bound pair, lea, descriptor tables
constexpr Op Mb = op(Method::memory_only, sc::byte);
constexpr Op Mw = op(Method::memory_only, sc::word);
constexpr Op Md = op(Method::memory_only, sc::dword);
constexpr Op Mq = op(Method::memory_only, sc::qword);
constexpr Op Mt = op(Method::memory_only, sc::tbyte);
constexpr Op Mp = op(Method::memory_only, sc::far);
constexpr Op Mv = op(Method::memory_only, sc::operand);
constexpr Op Mx = op(Method::memory_only, sc::dqword);
constexpr Op Nq = op(Method::mmx_rm, sc::qword);
constexpr Op Ob = op(Method::direct_offset, sc::byte);
constexpr Op Ov = op(Method::direct_offset, sc::operand);
constexpr Op Pq = op(Method::mmx_reg, sc::qword);
constexpr Op Qq = op(Method::mmx_modrm, sc::qword);
constexpr Op Rd = op(Method::general_rm, sc::dword);
// Ry serves the control and debug register moves, which also carry f64. Rd serves the test
// register moves, which carry no64.
constexpr Op Ry = op(Method::general_rm, sc::dword_or_qword);
constexpr Op Sw = op(Method::segment_reg, sc::word);
constexpr Op Ux = op(Method::xmm_rm, sc::dqword);
constexpr Op Vx = op(Method::xmm_reg, sc::dqword);
constexpr Op Wx = op(Method::xmm_modrm, sc::dqword);
constexpr Op Wq = op(Method::xmm_modrm, sc::qword);
constexpr Op ST0 = op(Method::st0, sc::tbyte);
constexpr Op STi = op(Method::st_rm, sc::tbyte);
// one and three put the literal values 1 and 3 in the size slot rather than a size code. The shift
// groups g_d0 and g_d1 use one, and int 3 at 0xCC uses three.
constexpr Op one = op(Method::constant, 1);
constexpr Op three = op(Method::constant, 3);
constexpr Op STR = op(Method::string, sc::none);
constexpr Op AL = op(Method::accumulator, sc::byte);
constexpr Op eAX = op(Method::accumulator, sc::operand);
constexpr Op eAXz = op(Method::accumulator, sc::word_or_dword);  // ports: never 64 bits
// AXm appears only in the no-wait and waiting store-status-word variants that name the AX
// register.
constexpr Op AXm = op(Method::ax_in_modrm, sc::word);
constexpr Op CL = op(Method::cl, sc::byte);
constexpr Op DX = op(Method::dx, sc::word);
// Sop serves every push and pop of a segment register in both the one-byte map and the 0x0F map.
constexpr Op Sop = op(Method::segment_in_opcode, sc::word);
constexpr Op Zb = op(Method::general_in_opcode, sc::byte);
constexpr Op Zv = op(Method::general_in_opcode, sc::operand);
constexpr Op Zy = op(Method::general_in_opcode, sc::dword_or_qword);
// BASE follows IUb in aam and aad, the only rows that use it. VXD is used only by the four
// VxD-call variants of int.
constexpr Op BASE = op(Method::aam_base, sc::none);
constexpr Op VXD = op(Method::vxd_service, sc::none);

// Group numbers of the group table.
enum Group : int {
  // Each enumerator numbers a block of eight rows in group_rows, in exactly this order. Reordering
  // enumerators without reordering the blocks would send opcodes to the wrong rows. group_count
  // must end the list because the static_assert ties group_count * 8 to group_table_size.
  g_80, g_81, g_82, g_83, g_8f, g_c0, g_c1, g_d0, g_d1, g_d2, g_d3, g_c6, g_c7, g_f6, g_f7, g_fe, g_ff,
  g_0f00, g_0f01, g_0f01_reg, g_0f18, g_0f18_reg, g_0fba, g_0f0d, g_0f0d_reg, group_count,
};

// x87 groups (one per escape byte, memory forms then register forms) and sub-groups by rm.
enum X87 : int {
  // The values count blocks of eight rows. Each escape byte takes two blocks, memory forms then
  // register forms, so the escape bytes end at row 128, where x_d9_2 = 16 begins the nine by-rm
  // sub-groups. Nine sub-groups of eight plus 128 gives the 200 rows of x87_rows.
  x_d8 = 0, x_d9 = 2, x_da = 4, x_db = 6, x_dc = 8, x_dd = 10, x_de = 12, x_df = 14,
  x_d9_2 = 16, x_d9_4, x_d9_5, x_d9_6, x_d9_7, x_da_5, x_db_4, x_de_3, x_df_4,
};

// Prefix groups and prefix-by-mod groups inside the prefix tables.
enum PrefixGroup : int {
  // The thirteen values number blocks of sixteen rows in prefix_group_rows in this order, which is
  // why that table is 13 * 16 long.
  pg_71, pg_71_66, pg_72, pg_72_66, pg_73, pg_73_66, pg_c7, pg_c7_66, pg_c7_f2, pg_c7_f3, pg_78_66, pg_ae, pg_ae_prefixed,
};
// Two blocks of eight rows, matching the 2 * 8 size of prefix_by_mod_rows.
enum ByMod : int { pm_12, pm_16 };

namespace vs = variant_start;

// ---- One-byte map -----------------------------------------------------------------------------

constexpr auto one_byte_rows = exactly<256>(
    // 00-07
    I(M::add, Eb, Gb, lk), I(M::add, Ev, Gv, lk), I(M::add, Gb, Eb), I(M::add, Gv, Ev),
    I(M::add, AL, Ib), I(M::add, eAX, Iz), I(M::push, Sop, no64), I(M::pop, Sop, no64),
    // 08-0F (0x0F is the two-byte escape, taken before the lookup)
    I(M::or_, Eb, Gb, lk), I(M::or_, Ev, Gv, lk), I(M::or_, Gb, Eb), I(M::or_, Gv, Ev),
    I(M::or_, AL, Ib), I(M::or_, eAX, Iz), I(M::push, Sop, no64), ud,
    // 10-17
    I(M::adc, Eb, Gb, lk), I(M::adc, Ev, Gv, lk), I(M::adc, Gb, Eb), I(M::adc, Gv, Ev),
    I(M::adc, AL, Ib), I(M::adc, eAX, Iz), I(M::push, Sop, no64), I(M::pop, Sop, no64),
    // 18-1F
    I(M::sbb, Eb, Gb, lk), I(M::sbb, Ev, Gv, lk), I(M::sbb, Gb, Eb), I(M::sbb, Gv, Ev),
    I(M::sbb, AL, Ib), I(M::sbb, eAX, Iz), I(M::push, Sop, no64), I(M::pop, Sop, no64),
    // 20-27
    I(M::and_, Eb, Gb, lk), I(M::and_, Ev, Gv, lk), I(M::and_, Gb, Eb), I(M::and_, Gv, Ev),
    I(M::and_, AL, Ib), I(M::and_, eAX, Iz), I(M::es_prefix), I(M::daa, no64),
    // 28-2F
    I(M::sub, Eb, Gb, lk), I(M::sub, Ev, Gv, lk), I(M::sub, Gb, Eb), I(M::sub, Gv, Ev),
    I(M::sub, AL, Ib), I(M::sub, eAX, Iz), I(M::cs_prefix), I(M::das, no64),
    // 30-37
    I(M::xor_, Eb, Gb, lk), I(M::xor_, Ev, Gv, lk), I(M::xor_, Gb, Eb), I(M::xor_, Gv, Ev),
    I(M::xor_, AL, Ib), I(M::xor_, eAX, Iz), I(M::ss_prefix), I(M::aaa, no64),
    // 38-3F
    I(M::cmp, Eb, Gb), I(M::cmp, Ev, Gv), I(M::cmp, Gb, Eb), I(M::cmp, Gv, Ev),
    I(M::cmp, AL, Ib), I(M::cmp, eAX, Iz), I(M::ds_prefix), I(M::aas, no64),
    // 40-4F (REX prefixes in 64-bit mode)
    I(M::inc, Zv, no64), I(M::inc, Zv, no64), I(M::inc, Zv, no64), I(M::inc, Zv, no64),
    I(M::inc, Zv, no64), I(M::inc, Zv, no64), I(M::inc, Zv, no64), I(M::inc, Zv, no64),
    I(M::dec, Zv, no64), I(M::dec, Zv, no64), I(M::dec, Zv, no64), I(M::dec, Zv, no64),
    I(M::dec, Zv, no64), I(M::dec, Zv, no64), I(M::dec, Zv, no64), I(M::dec, Zv, no64),
    // 50-5F
    I(M::push, Zv, d64), I(M::push, Zv, d64), I(M::push, Zv, d64), I(M::push, Zv, d64),
    I(M::push, Zv, d64), I(M::push, Zv, d64), I(M::push, Zv, d64), I(M::push, Zv, d64),
    I(M::pop, Zv, d64), I(M::pop, Zv, d64), I(M::pop, Zv, d64), I(M::pop, Zv, d64),
    I(M::pop, Zv, d64), I(M::pop, Zv, d64), I(M::pop, Zv, d64), I(M::pop, Zv, d64),
    // 60-67 (0x66 and 0x67 are taken as prefixes)
    variants(vs::pusha), variants(vs::popa), I(M::bound, Gv, Ma, no64), variants(vs::arpl),
    I(M::fs_prefix), I(M::gs_prefix), ud, ud,
    // 68-6F
    I(M::push, Iz, d64), I(M::imul, Gv, Ev, Iz), I(M::push, Ib, d64), I(M::imul, Gv, Ev, Ib),
    I(M::insb, STR), variants(vs::ins), I(M::outsb, STR), variants(vs::outs),
    // 70-7F
    I(M::jo, Jb), I(M::jno, Jb), I(M::jb, Jb), I(M::jae, Jb), I(M::je, Jb), I(M::jne, Jb),
    I(M::jbe, Jb), I(M::ja, Jb), I(M::js, Jb), I(M::jns, Jb), I(M::jp, Jb), I(M::jnp, Jb),
    I(M::jl, Jb), I(M::jge, Jb), I(M::jle, Jb), I(M::jg, Jb),
    // 80-87
    group(g_80), group(g_81), group(g_82), group(g_83),
    I(M::test, Eb, Gb), I(M::test, Ev, Gv), I(M::xchg, Eb, Gb, lk), I(M::xchg, Ev, Gv, lk),
    // 88-8F
    I(M::mov, Eb, Gb), I(M::mov, Ev, Gv), I(M::mov, Gb, Eb), I(M::mov, Gv, Ev),
    I(M::mov, Ev, Sw, keep2), I(M::lea, Gv, Ma), I(M::mov, Sw, Ew, keep1), group(g_8f),
    // 90-97
    variants(vs::nop), I(M::xchg, Zv, eAX), I(M::xchg, Zv, eAX), I(M::xchg, Zv, eAX),
    I(M::xchg, Zv, eAX), I(M::xchg, Zv, eAX), I(M::xchg, Zv, eAX), I(M::xchg, Zv, eAX),
    // 98-9F
    variants(vs::cbw), variants(vs::cwd), I(M::callf, Ap, no64), I(M::fwait),
    variants(vs::pushf), variants(vs::popf), I(M::sahf), I(M::lahf),
    // A0-A7
    I(M::mov, AL, Ob), I(M::mov, eAX, Ov), I(M::mov, Ob, AL), I(M::mov, Ov, eAX),
    I(M::movsb, STR), variants(vs::movs), I(M::cmpsb, STR), variants(vs::cmps),
    // A8-AF
    I(M::test, AL, Ib), I(M::test, eAX, Iz), I(M::stosb, STR), variants(vs::stos),
    I(M::lodsb, STR), variants(vs::lods), I(M::scasb, STR), variants(vs::scas),
    // B0-BF
    I(M::mov, Zb, Ib), I(M::mov, Zb, Ib), I(M::mov, Zb, Ib), I(M::mov, Zb, Ib),
    I(M::mov, Zb, Ib), I(M::mov, Zb, Ib), I(M::mov, Zb, Ib), I(M::mov, Zb, Ib),
    I(M::mov, Zv, Iv), I(M::mov, Zv, Iv), I(M::mov, Zv, Iv), I(M::mov, Zv, Iv),
    I(M::mov, Zv, Iv), I(M::mov, Zv, Iv), I(M::mov, Zv, Iv), I(M::mov, Zv, Iv),
    // C0-C7
    group(g_c0), group(g_c1), I(M::ret, IUw), I(M::ret),
    I(M::les, Gz, Mp, no64), I(M::lds, Gz, Mp, no64), group(g_c6), group(g_c7),
    // C8-CF
    I(M::enter, IUw, IUb, keep1 | keep2), I(M::leave), I(M::retf, IUw), I(M::retf),
    I(M::int_, three), variants(vs::int_), I(M::into, no64), variants(vs::iret),
    // D0-D7
    group(g_d0), group(g_d1), group(g_d2), group(g_d3),
    I(M::aam, IUb, BASE, no64), I(M::aad, IUb, BASE, no64), I(M::setalc, no64), variants(vs::xlat),
    // D8-DF
    x87(x_d8), x87(x_d9), x87(x_da), x87(x_db), x87(x_dc), x87(x_dd), x87(x_de), x87(x_df),
    // E0-E7
    I(M::loopne, Jb), I(M::loope, Jb), I(M::loop, Jb), variants(vs::jcxz),
    I(M::in, AL, IUb, keep1), I(M::in, eAXz, IUb), I(M::out, IUb, AL, keep2), I(M::out, IUb, eAXz),
    // E8-EF
    I(M::call, Jz, f64), I(M::jmp, Jz, f64), I(M::jmpf, Ap, no64), I(M::jmps, Jb),
    I(M::in, AL, DX, keep2), I(M::in, eAXz, DX, keep2), I(M::out, DX, AL, keep1),
    I(M::out, DX, eAXz, keep1),
    // F0-F7 (0xF0, 0xF2 and 0xF3 are taken as prefixes)
    I(M::lock), I(M::ice1), I(M::repne), I(M::repe), I(M::hlt), I(M::cmc), group(g_f6), group(g_f7),
    // F8-FF
    I(M::clc), I(M::stc), I(M::cli), I(M::sti), I(M::cld), I(M::std), group(g_fe), group(g_ff));

// ---- 0x0F map ---------------------------------------------------------------------------------

constexpr auto map_0f_rows = exactly<256>(
    // 00-07
    group(g_0f00), split_group(g_0f01), I(M::lar, Gv, Ew), I(M::lsl, Gv, Ew),
    ud, I(M::syscall), I(M::clts), I(M::sysret),
    // 08-0F
    I(M::invd), I(M::wbinvd), ud, I(M::ud2), ud, split_group(g_0f0d), I(M::femms),
    I(M::escape_3dnow, Pq, Qq),
    // 10-17
    prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(),
    // 18-1F (hint space: prefetches, then reserved no-operations)
    split_group(g_0f18), I(M::nop, Ev), I(M::nop, Ev), I(M::nop, Ev), I(M::nop, Ev), I(M::nop, Ev),
    I(M::nop, Ev), I(M::nop, Ev),
    // 20-27 (the control and debug registers move 64 bits in 64-bit code; the test registers
    // are gone there)
    I(M::mov, Ry, Cd, f64), I(M::mov, Ry, Dd, f64), I(M::mov, Cd, Ry, f64), I(M::mov, Dd, Ry, f64),
    I(M::mov, Rd, Td, no64), ud, I(M::mov, Td, Rd, no64), ud,
    // 28-2F
    prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(),
    // 30-37
    I(M::wrmsr), I(M::rdtsc), I(M::rdmsr), I(M::rdpmc), I(M::sysenter), I(M::sysexit), ud,
    prefixed(),
    // 38-3F
    map38(), ud, map3a(), ud, ud, ud, ud, ud,
    // 40-4F
    I(M::cmovo, Gv, Ev), I(M::cmovno, Gv, Ev), I(M::cmovb, Gv, Ev), I(M::cmovae, Gv, Ev),
    I(M::cmove, Gv, Ev), I(M::cmovne, Gv, Ev), I(M::cmovbe, Gv, Ev), I(M::cmova, Gv, Ev),
    I(M::cmovs, Gv, Ev), I(M::cmovns, Gv, Ev), I(M::cmovp, Gv, Ev), I(M::cmovnp, Gv, Ev),
    I(M::cmovl, Gv, Ev), I(M::cmovge, Gv, Ev), I(M::cmovle, Gv, Ev), I(M::cmovg, Gv, Ev),
    // 50-7F: MMX and SSE, all by mandatory prefix
    prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(),
    prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(),
    prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(),
    prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(),
    prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(),
    prefixed(), prefixed(), ud, ud, prefixed(), prefixed(), prefixed(), prefixed(),
    // 80-8F
    I(M::jo, Jz, f64), I(M::jno, Jz, f64), I(M::jb, Jz, f64), I(M::jae, Jz, f64),
    I(M::je, Jz, f64), I(M::jne, Jz, f64), I(M::jbe, Jz, f64), I(M::ja, Jz, f64),
    I(M::js, Jz, f64), I(M::jns, Jz, f64), I(M::jp, Jz, f64), I(M::jnp, Jz, f64),
    I(M::jl, Jz, f64), I(M::jge, Jz, f64), I(M::jle, Jz, f64), I(M::jg, Jz, f64),
    // 90-9F
    I(M::seto, Eb), I(M::setno, Eb), I(M::setb, Eb), I(M::setae, Eb),
    I(M::sete, Eb), I(M::setne, Eb), I(M::setbe, Eb), I(M::seta, Eb),
    I(M::sets, Eb), I(M::setns, Eb), I(M::setp, Eb), I(M::setnp, Eb),
    I(M::setl, Eb), I(M::setge, Eb), I(M::setle, Eb), I(M::setg, Eb),
    // A0-A7
    I(M::push, Sop, d64), I(M::pop, Sop, d64), I(M::cpuid), I(M::bt, Ev, Gv),
    I(M::shld, Ev, Gv, Ib), I(M::shld, Ev, Gv, CL), ud, ud,
    // A8-AF
    I(M::push, Sop, d64), I(M::pop, Sop, d64), I(M::rsm), I(M::bts, Ev, Gv, lk),
    I(M::shrd, Ev, Gv, Ib), I(M::shrd, Ev, Gv, CL), prefixed(), I(M::imul, Gv, Ev),
    // B0-B7
    I(M::cmpxchg, Eb, Gb, lk), I(M::cmpxchg, Ev, Gv, lk), I(M::lss, Gv, Mp), I(M::btr, Ev, Gv, lk),
    I(M::lfs, Gv, Mp), I(M::lgs, Gv, Mp), I(M::movzx, Gv, Eb, sz), I(M::movzx, Gv, Ew, sz | keep2),
    // B8-BF
    prefixed(), ud, group(g_0fba), I(M::btc, Ev, Gv, lk),
    I(M::bsf, Gv, Ev), prefixed(), I(M::movsx, Gv, Eb, sz), I(M::movsx, Gv, Ew, sz | keep2),
    // C0-C7
    I(M::xadd, Eb, Gb, lk), I(M::xadd, Ev, Gv, lk), prefixed(), prefixed(),
    prefixed(), prefixed(), prefixed(), prefixed(),
    // C8-CF
    I(M::bswap, Zy), I(M::bswap, Zy), I(M::bswap, Zy), I(M::bswap, Zy),
    I(M::bswap, Zy), I(M::bswap, Zy), I(M::bswap, Zy), I(M::bswap, Zy),
    // D0-FF: MMX and SSE, all by mandatory prefix except the undefined 0xFF
    prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(),
    prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(),
    prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(),
    prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(),
    prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(),
    prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), prefixed(), ud);

// ---- Group table (by reg; a split group's register forms are in the next group) --------------

static_assert(group_count * 8 == group_table_size);

// Group g holds its eight rows at g * 8 + reg. For example, opcode 0x83 with reg 5 sits at 3 * 8 +
// 5 = 29, which is sub Ev, Ib. The g_82 block repeats g_80 with no64 added to every row.
constexpr auto group_rows = exactly<group_count * 8>(
    // g_80
    I(M::add, Eb, Ib, lk | sz), I(M::or_, Eb, Ib, lk | sz), I(M::adc, Eb, Ib, lk | sz),
    I(M::sbb, Eb, Ib, lk | sz), I(M::and_, Eb, Ib, lk | sz), I(M::sub, Eb, Ib, lk | sz),
    I(M::xor_, Eb, Ib, lk | sz), I(M::cmp, Eb, Ib, sz),
    // g_81
    I(M::add, Ev, Iz, lk | sz), I(M::or_, Ev, Iz, lk | sz), I(M::adc, Ev, Iz, lk | sz),
    I(M::sbb, Ev, Iz, lk | sz), I(M::and_, Ev, Iz, lk | sz), I(M::sub, Ev, Iz, lk | sz),
    I(M::xor_, Ev, Iz, lk | sz), I(M::cmp, Ev, Iz, sz),
    // g_82: 0x80 again, not in 64-bit code
    I(M::add, Eb, Ib, lk | sz | no64), I(M::or_, Eb, Ib, lk | sz | no64), I(M::adc, Eb, Ib, lk | sz | no64),
    I(M::sbb, Eb, Ib, lk | sz | no64), I(M::and_, Eb, Ib, lk | sz | no64), I(M::sub, Eb, Ib, lk | sz | no64),
    I(M::xor_, Eb, Ib, lk | sz | no64), I(M::cmp, Eb, Ib, sz | no64),
    // g_83
    I(M::add, Ev, Ib, lk | sz), I(M::or_, Ev, Ib, lk | sz), I(M::adc, Ev, Ib, lk | sz),
    I(M::sbb, Ev, Ib, lk | sz), I(M::and_, Ev, Ib, lk | sz), I(M::sub, Ev, Ib, lk | sz),
    I(M::xor_, Ev, Ib, lk | sz), I(M::cmp, Ev, Ib, sz),
    // g_8f
    I(M::pop, Ev, d64 | sz), ud, ud, ud, ud, ud, ud, ud,
    // g_c0
    I(M::rol, Eb, Ib, sz), I(M::ror, Eb, Ib, sz), I(M::rcl, Eb, Ib, sz), I(M::rcr, Eb, Ib, sz),
    I(M::shl, Eb, Ib, sz), I(M::shr, Eb, Ib, sz), I(M::sal, Eb, Ib, sz), I(M::sar, Eb, Ib, sz),
    // g_c1
    I(M::rol, Ev, Ib, sz), I(M::ror, Ev, Ib, sz), I(M::rcl, Ev, Ib, sz), I(M::rcr, Ev, Ib, sz),
    I(M::shl, Ev, Ib, sz), I(M::shr, Ev, Ib, sz), I(M::sal, Ev, Ib, sz), I(M::sar, Ev, Ib, sz),
    // g_d0
    I(M::rol, Eb, one, sz), I(M::ror, Eb, one, sz), I(M::rcl, Eb, one, sz), I(M::rcr, Eb, one, sz),
    I(M::shl, Eb, one, sz), I(M::shr, Eb, one, sz), I(M::sal, Eb, one, sz), I(M::sar, Eb, one, sz),
    // g_d1
    I(M::rol, Ev, one, sz), I(M::ror, Ev, one, sz), I(M::rcl, Ev, one, sz), I(M::rcr, Ev, one, sz),
    I(M::shl, Ev, one, sz), I(M::shr, Ev, one, sz), I(M::sal, Ev, one, sz), I(M::sar, Ev, one, sz),
    // g_d2
    I(M::rol, Eb, CL, sz), I(M::ror, Eb, CL, sz), I(M::rcl, Eb, CL, sz), I(M::rcr, Eb, CL, sz),
    I(M::shl, Eb, CL, sz), I(M::shr, Eb, CL, sz), I(M::sal, Eb, CL, sz), I(M::sar, Eb, CL, sz),
    // g_d3
    I(M::rol, Ev, CL, sz), I(M::ror, Ev, CL, sz), I(M::rcl, Ev, CL, sz), I(M::rcr, Ev, CL, sz),
    I(M::shl, Ev, CL, sz), I(M::shr, Ev, CL, sz), I(M::sal, Ev, CL, sz), I(M::sar, Ev, CL, sz),
    // g_c6
    I(M::mov, Eb, Ib, sz), ud, ud, ud, ud, ud, ud, ud,
    // g_c7
    I(M::mov, Ev, Iz, sz), ud, ud, ud, ud, ud, ud, ud,
    // g_f6
    I(M::test, Eb, Ib, sz), I(M::test, Eb, Ib, sz), I(M::not_, Eb, lk | sz), I(M::neg, Eb, lk | sz),
    I(M::mul, Eb, sz), I(M::imul, Eb, sz), I(M::div, Eb, sz), I(M::idiv, Eb, sz),
    // g_f7
    I(M::test, Ev, Iz, sz), I(M::test, Ev, Iz, sz), I(M::not_, Ev, lk | sz), I(M::neg, Ev, lk | sz),
    I(M::mul, Ev, sz), I(M::imul, Ev, sz), I(M::div, Ev, sz), I(M::idiv, Ev, sz),
    // g_fe
    I(M::inc, Eb, lk | sz), I(M::dec, Eb, lk | sz), ud, ud, ud, ud, ud, ud,
    // g_ff
    I(M::inc, Ev, lk | sz), I(M::dec, Ev, lk | sz), I(M::call, Ev, f64 | sz), I(M::callf, Mp, sz),
    I(M::jmp, Ev, f64 | sz), I(M::jmpf, Mp, sz), I(M::push, Ev, d64 | sz), ud,
    // g_0f00
    I(M::sldt, Ew), I(M::str, Ew), I(M::lldt, Ew), I(M::ltr, Ew), I(M::verr, Ew), I(M::verw, Ew),
    ud, ud,
    // g_0f01: memory forms
    I(M::sgdt, Ma), I(M::sidt, Ma), I(M::lgdt, Ma), I(M::lidt, Ma), I(M::smsw, Ew), ud,
    I(M::lmsw, Ew), I(M::invlpg, Mb),
    // g_0f01_reg: register forms, looked up by reg and rm in the register-form list
    variants(vs::register_forms), variants(vs::register_forms), variants(vs::register_forms),
    variants(vs::register_forms), I(M::smsw, Ev), ud, I(M::lmsw, Ew),
    variants(vs::register_forms),
    // g_0f18
    I(M::prefetchnta, Mb), I(M::prefetcht0, Mb), I(M::prefetcht1, Mb), I(M::prefetcht2, Mb),
    I(M::nop, Ev), I(M::nop, Ev), I(M::nop, Ev), I(M::nop, Ev),
    // g_0f18_reg: reserved no-operations
    I(M::nop, Ev), I(M::nop, Ev), I(M::nop, Ev), I(M::nop, Ev),
    I(M::nop, Ev), I(M::nop, Ev), I(M::nop, Ev), I(M::nop, Ev),
    // g_0fba
    ud, ud, ud, ud, I(M::bt, Ev, Ib, sz), I(M::bts, Ev, Ib, lk | sz), I(M::btr, Ev, Ib, lk | sz),
    I(M::btc, Ev, Ib, lk | sz),
    // g_0f0d
    I(M::prefetch, Mb), I(M::prefetchw, Mb), I(M::prefetch, Mb), I(M::prefetch, Mb),
    I(M::prefetch, Mb), I(M::prefetch, Mb), I(M::prefetch, Mb), I(M::prefetch, Mb),
    // g_0f0d_reg: reserved no-operations
    I(M::nop, Ev), I(M::nop, Ev), I(M::nop, Ev), I(M::nop, Ev),
    I(M::nop, Ev), I(M::nop, Ev), I(M::nop, Ev), I(M::nop, Ev));

// ---- x87 table --------------------------------------------------------------------------------
// Per escape byte: eight memory forms by reg, then eight register forms by reg; then the
// sub-groups of register forms by rm.

constexpr auto x87_rows = exactly<200>(
    // D8 memory (32-bit real)
    I(M::fadd, Md, sz), I(M::fmul, Md, sz), I(M::fcom, Md, sz), I(M::fcomp, Md, sz),
    I(M::fsub, Md, sz), I(M::fsubr, Md, sz), I(M::fdiv, Md, sz), I(M::fdivr, Md, sz),
    // D8 register
    I(M::fadd, ST0, STi), I(M::fmul, ST0, STi), I(M::fcom, STi), I(M::fcomp, STi),
    I(M::fsub, ST0, STi), I(M::fsubr, ST0, STi), I(M::fdiv, ST0, STi), I(M::fdivr, ST0, STi),
    // D9 memory
    I(M::fld, Md, sz), ud, I(M::fst, Md, sz), I(M::fstp, Md, sz),
    I(M::fldenv, Ma), I(M::fldcw, Mw, sz), fwait_pair(vs::fstenv), fwait_pair(vs::fstcw),
    // D9 register
    I(M::fld, STi), I(M::fxch, STi), x87(x_d9_2), I(M::fstp, STi),
    x87(x_d9_4), x87(x_d9_5), x87(x_d9_6), x87(x_d9_7),
    // DA memory (32-bit integer)
    I(M::fiadd, Md, sz), I(M::fimul, Md, sz), I(M::ficom, Md, sz), I(M::ficomp, Md, sz),
    I(M::fisub, Md, sz), I(M::fisubr, Md, sz), I(M::fidiv, Md, sz), I(M::fidivr, Md, sz),
    // DA register
    I(M::fcmovb, ST0, STi), I(M::fcmove, ST0, STi), I(M::fcmovbe, ST0, STi), I(M::fcmovu, ST0, STi),
    ud, x87(x_da_5), ud, ud,
    // DB memory
    I(M::fild, Md, sz), I(M::fisttp, Md, sz), I(M::fist, Md, sz), I(M::fistp, Md, sz),
    ud, I(M::fld, Mt, sz), ud, I(M::fstp, Mt, sz),
    // DB register
    I(M::fcmovnb, ST0, STi), I(M::fcmovne, ST0, STi), I(M::fcmovnbe, ST0, STi),
    I(M::fcmovnu, ST0, STi), x87(x_db_4), I(M::fucomi, ST0, STi), I(M::fcomi, ST0, STi), ud,
    // DC memory (64-bit real)
    I(M::fadd, Mq, sz), I(M::fmul, Mq, sz), I(M::fcom, Mq, sz), I(M::fcomp, Mq, sz),
    I(M::fsub, Mq, sz), I(M::fsubr, Mq, sz), I(M::fdiv, Mq, sz), I(M::fdivr, Mq, sz),
    // DC register
    I(M::fadd, STi, ST0), I(M::fmul, STi, ST0), I(M::fcom, STi), I(M::fcomp, STi),
    I(M::fsubr, STi, ST0), I(M::fsub, STi, ST0), I(M::fdivr, STi, ST0), I(M::fdiv, STi, ST0),
    // DD memory
    I(M::fld, Mq, sz), I(M::fisttp, Mq, sz), I(M::fst, Mq, sz), I(M::fstp, Mq, sz),
    I(M::frstor, Ma), ud, fwait_pair(vs::fsave), fwait_pair(vs::fstsw),
    // DD register
    I(M::ffree, STi), I(M::fxch, STi), I(M::fst, STi), I(M::fstp, STi),
    I(M::fucom, STi), I(M::fucomp, STi), ud, ud,
    // DE memory (16-bit integer)
    I(M::fiadd, Mw, sz), I(M::fimul, Mw, sz), I(M::ficom, Mw, sz), I(M::ficomp, Mw, sz),
    I(M::fisub, Mw, sz), I(M::fisubr, Mw, sz), I(M::fidiv, Mw, sz), I(M::fidivr, Mw, sz),
    // DE register
    I(M::faddp, STi, ST0), I(M::fmulp, STi, ST0), I(M::fcomp, STi), x87(x_de_3),
    I(M::fsubrp, STi, ST0), I(M::fsubp, STi, ST0), I(M::fdivrp, STi, ST0), I(M::fdivp, STi, ST0),
    // DF memory
    I(M::fild, Mw, sz), I(M::fisttp, Mw, sz), I(M::fist, Mw, sz), I(M::fistp, Mw, sz),
    I(M::fbld, Mt, sz), I(M::fild, Mq, sz), I(M::fbstp, Mt, sz), I(M::fistp, Mq, sz),
    // DF register
    I(M::ffree, STi), I(M::fxch, STi), I(M::fstp, STi), I(M::fstp, STi),
    x87(x_df_4), I(M::fucomip, ST0, STi), I(M::fcomip, ST0, STi), ud,
    // D9 /2 by rm
    I(M::fnop), ud, ud, ud, ud, ud, ud, ud,
    // D9 /4 by rm
    I(M::fchs), I(M::fabs), ud, ud, I(M::ftst), I(M::fxam), ud, ud,
    // D9 /5 by rm
    I(M::fld1), I(M::fldl2t), I(M::fldl2e), I(M::fldpi), I(M::fldlg2), I(M::fldln2), I(M::fldz), ud,
    // D9 /6 by rm
    I(M::f2xm1), I(M::fyl2x), I(M::fptan), I(M::fpatan), I(M::fxtract), I(M::fprem1),
    I(M::fdecstp), I(M::fincstp),
    // D9 /7 by rm
    I(M::fprem), I(M::fyl2xp1), I(M::fsqrt), I(M::fsincos), I(M::frndint), I(M::fscale),
    I(M::fsin), I(M::fcos),
    // DA /5 by rm
    ud, I(M::fucompp), ud, ud, ud, ud, ud, ud,
    // DB /4 by rm (the 8087 and 287 control forms execute as no-operations)
    I(M::fnop), I(M::fnop), fwait_pair(vs::fclex), fwait_pair(vs::finit), I(M::fnop), ud, ud, ud,
    // DE /3 by rm
    ud, I(M::fcompp), ud, ud, ud, ud, ud, ud,
    // DF /4 by rm
    fwait_pair(vs::fstsw_ax), ud, ud, ud, ud, ud, ud, ud);

// ---- Prefix tables: per opcode the forms without prefix, with 0x66, with 0xF2, with 0xF3 -----

struct Quad {
  // The opcode byte within its map. compile_quads stores the four rows at opcode * 4 + s, so a
  // Quad's position in its list has no effect.
  int opcode;
  // The slot order is none, 0x66, 0xF2, 0xF3. For example, 0xF3 0x0F 0x51 lands at 0x51 * 4 + 3 =
  // 327, which is sqrtss.
  std::array<Row, 4> by_prefix;
};

// This only bundles the rows. The four arguments must come in prefix-slot order, none first and
// 0xF3 last.
constexpr Quad quad(int opcode, Row none, Row p66, Row pf2, Row pf3) {
  return {opcode, {none, p66, pf2, pf3}};
}
// An MMX instruction with its SSE2 form under 0x66.
constexpr Quad mmx_sse(int opcode, M mnemonic) {
  // The no-prefix form works on MMX registers and the 0x66 form on XMM registers. 0xF2 and 0xF3
  // stay undefined.
  return quad(opcode, I(mnemonic, Pq, Qq), I(mnemonic, Vx, Wx), ud, ud);
}
// A packed-single / packed-double / scalar-double / scalar-single family.
constexpr Quad sse_family(int opcode, M ps, M pd, M sd, M ss) {
  // The parameters follow slot order: ps with no prefix, pd with 0x66, sd with 0xF2, ss with 0xF3.
  // sd therefore comes before ss. Every form takes Vx, Wx.
  return quad(opcode, I(ps, Vx, Wx), I(pd, Vx, Wx), I(sd, Vx, Wx), I(ss, Vx, Wx));
}
// An instruction that exists only with 0x66 (SSE4 and the like).
constexpr Quad only66(int opcode, Row row) { return quad(opcode, ud, row, ud, ud); }

// An opcode that map_0f sends here through prefixed() but that has no Quad stays undefined in all
// four slots. If an opcode were listed twice, compile_quads would keep the later Quad.
constexpr std::array prefix_0f_quads = {
    quad(0x10, I(M::movups, Vx, Wx), I(M::movupd, Vx, Wx), I(M::movsd, Vx, Wx), I(M::movss, Vx, Wx)),
    quad(0x11, I(M::movups, Wx, Vx), I(M::movupd, Wx, Vx), I(M::movsd, Wx, Vx), I(M::movss, Wx, Vx)),
    quad(0x12, by_mod(pm_12), by_mod(pm_12), by_mod(pm_12), by_mod(pm_12)),
    quad(0x13, I(M::movlps, Mq, Vx), I(M::movlpd, Mq, Vx), ud, ud),
    quad(0x14, I(M::unpcklps, Vx, Wx), I(M::unpcklpd, Vx, Wx), ud, ud),
    quad(0x15, I(M::unpckhps, Vx, Wx), I(M::unpckhpd, Vx, Wx), ud, ud),
    quad(0x16, by_mod(pm_16), by_mod(pm_16), by_mod(pm_16), by_mod(pm_16)),
    quad(0x17, I(M::movhps, Mq, Vx), I(M::movhpd, Mq, Vx), ud, ud),
    quad(0x28, I(M::movaps, Vx, Wx), I(M::movapd, Vx, Wx), ud, ud),
    quad(0x29, I(M::movaps, Wx, Vx), I(M::movapd, Wx, Vx), ud, ud),
    quad(0x2A, I(M::cvtpi2ps, Vx, Qq), I(M::cvtpi2pd, Vx, Qq), I(M::cvtsi2sd, Vx, Ey),
         I(M::cvtsi2ss, Vx, Ey)),
    quad(0x2B, I(M::movntps, Mx, Vx), I(M::movntpd, Mx, Vx), I(M::movntsd, Mq, Vx),
         I(M::movntss, Md, Vx)),
    quad(0x2C, I(M::cvttps2pi, Pq, Wx), I(M::cvttpd2pi, Pq, Wx), I(M::cvttsd2si, Gy, Wx),
         I(M::cvttss2si, Gy, Wx)),
    quad(0x2D, I(M::cvtps2pi, Pq, Wx), I(M::cvtpd2pi, Pq, Wx), I(M::cvtsd2si, Gy, Wx),
         I(M::cvtss2si, Gy, Wx)),
    quad(0x2E, I(M::ucomiss, Vx, Wx), I(M::ucomisd, Vx, Wx), ud, ud),
    quad(0x2F, I(M::comiss, Vx, Wx), I(M::comisd, Vx, Wx), ud, ud),
    quad(0x37, I(M::getsec), ud, ud, ud),
    quad(0x50, I(M::movmskps, Gy, Ux), I(M::movmskpd, Gy, Ux), ud, ud),
    sse_family(0x51, M::sqrtps, M::sqrtpd, M::sqrtsd, M::sqrtss),
    quad(0x52, I(M::rsqrtps, Vx, Wx), ud, ud, I(M::rsqrtss, Vx, Wx)),
    quad(0x53, I(M::rcpps, Vx, Wx), ud, ud, I(M::rcpss, Vx, Wx)),
    quad(0x54, I(M::andps, Vx, Wx), I(M::andpd, Vx, Wx), ud, ud),
    quad(0x55, I(M::andnps, Vx, Wx), I(M::andnpd, Vx, Wx), ud, ud),
    quad(0x56, I(M::orps, Vx, Wx), I(M::orpd, Vx, Wx), ud, ud),
    quad(0x57, I(M::xorps, Vx, Wx), I(M::xorpd, Vx, Wx), ud, ud),
    sse_family(0x58, M::addps, M::addpd, M::addsd, M::addss),
    sse_family(0x59, M::mulps, M::mulpd, M::mulsd, M::mulss),
    sse_family(0x5A, M::cvtps2pd, M::cvtpd2ps, M::cvtsd2ss, M::cvtss2sd),
    quad(0x5B, I(M::cvtdq2ps, Vx, Wx), I(M::cvtps2dq, Vx, Wx), ud, I(M::cvttps2dq, Vx, Wx)),
    sse_family(0x5C, M::subps, M::subpd, M::subsd, M::subss),
    sse_family(0x5D, M::minps, M::minpd, M::minsd, M::minss),
    sse_family(0x5E, M::divps, M::divpd, M::divsd, M::divss),
    sse_family(0x5F, M::maxps, M::maxpd, M::maxsd, M::maxss),
    mmx_sse(0x60, M::punpcklbw), mmx_sse(0x61, M::punpcklwd), mmx_sse(0x62, M::punpckldq),
    mmx_sse(0x63, M::packsswb), mmx_sse(0x64, M::pcmpgtb), mmx_sse(0x65, M::pcmpgtw),
    mmx_sse(0x66, M::pcmpgtd), mmx_sse(0x67, M::packuswb), mmx_sse(0x68, M::punpckhbw),
    mmx_sse(0x69, M::punpckhwd), mmx_sse(0x6A, M::punpckhdq), mmx_sse(0x6B, M::packssdw),
    only66(0x6C, I(M::punpcklqdq, Vx, Wx)), only66(0x6D, I(M::punpckhqdq, Vx, Wx)),
    quad(0x6E, variants(vs::movd_mmx_load), variants(vs::movd_xmm_load), ud, ud),
    quad(0x6F, I(M::movq, Pq, Qq), I(M::movdqa, Vx, Wx), ud, I(M::movdqu, Vx, Wx)),
    quad(0x70, I(M::pshufw, Pq, Qq, Ib), I(M::pshufd, Vx, Wx, Ib), I(M::pshuflw, Vx, Wx, Ib),
         I(M::pshufhw, Vx, Wx, Ib)),
    quad(0x71, prefix_group(pg_71), prefix_group(pg_71_66), ud, ud),
    quad(0x72, prefix_group(pg_72), prefix_group(pg_72_66), ud, ud),
    quad(0x73, prefix_group(pg_73), prefix_group(pg_73_66), ud, ud),
    mmx_sse(0x74, M::pcmpeqb), mmx_sse(0x75, M::pcmpeqw), mmx_sse(0x76, M::pcmpeqd),
    quad(0x77, I(M::emms), ud, ud, ud),
    quad(0x78, I(M::vmread, Ey, Gy, f64), prefix_group(pg_78_66), ud, ud),
    quad(0x79, I(M::vmwrite, Gy, Ey, f64), I(M::extrq, Vx, Ux), ud, ud),
    quad(0x7C, ud, I(M::haddpd, Vx, Wx), I(M::haddps, Vx, Wx), ud),
    quad(0x7D, ud, I(M::hsubpd, Vx, Wx), I(M::hsubps, Vx, Wx), ud),
    quad(0x7E, variants(vs::movd_mmx_store), variants(vs::movd_xmm_store), ud, I(M::movq, Vx, Wq)),
    quad(0x7F, I(M::movq, Qq, Pq), I(M::movdqa, Wx, Vx), ud, I(M::movdqu, Wx, Vx)),
    quad(0xAE, prefix_group(pg_ae), prefix_group(pg_ae_prefixed), prefix_group(pg_ae_prefixed),
         prefix_group(pg_ae_prefixed)),
    quad(0xB8, ud, ud, ud, I(M::popcnt, Gv, Ev)),
    quad(0xBD, I(M::bsr, Gv, Ev), I(M::bsr, Gv, Ev), I(M::bsr, Gv, Ev), I(M::lzcnt, Gv, Ev)),
    quad(0xC2, I(M::cmpps, Vx, Wx, Ib), I(M::cmppd, Vx, Wx, Ib), I(M::cmpsd, Vx, Wx, Ib),
         I(M::cmpss, Vx, Wx, Ib)),
    quad(0xC3, I(M::movnti, Md, Gy), ud, ud, ud),
    quad(0xC4, I(M::pinsrw, Pq, Ed, Ib), I(M::pinsrw, Vx, Ed, Ib), ud, ud),
    quad(0xC5, I(M::pextrw, Gd, Nq, Ib), I(M::pextrw, Gd, Ux, Ib), ud, ud),
    quad(0xC6, I(M::shufps, Vx, Wx, Ib), I(M::shufpd, Vx, Wx, Ib), ud, ud),
    quad(0xC7, prefix_group(pg_c7), prefix_group(pg_c7_66), prefix_group(pg_c7_f2),
         prefix_group(pg_c7_f3)),
    quad(0xD0, ud, I(M::addsubpd, Vx, Wx), I(M::addsubps, Vx, Wx), ud),
    mmx_sse(0xD1, M::psrlw), mmx_sse(0xD2, M::psrld), mmx_sse(0xD3, M::psrlq),
    mmx_sse(0xD4, M::paddq), mmx_sse(0xD5, M::pmullw),
    quad(0xD6, ud, I(M::movq, Wq, Vx), I(M::movdq2q, Pq, Ux), I(M::movq2dq, Vx, Nq)),
    quad(0xD7, I(M::pmovmskb, Gd, Nq), I(M::pmovmskb, Gd, Ux), ud, ud),
    mmx_sse(0xD8, M::psubusb), mmx_sse(0xD9, M::psubusw), mmx_sse(0xDA, M::pminub),
    mmx_sse(0xDB, M::pand), mmx_sse(0xDC, M::paddusb), mmx_sse(0xDD, M::paddusw),
    mmx_sse(0xDE, M::pmaxub), mmx_sse(0xDF, M::pandn),
    mmx_sse(0xE0, M::pavgb), mmx_sse(0xE1, M::psraw), mmx_sse(0xE2, M::psrad),
    mmx_sse(0xE3, M::pavgw), mmx_sse(0xE4, M::pmulhuw), mmx_sse(0xE5, M::pmulhw),
    quad(0xE6, ud, I(M::cvttpd2dq, Vx, Wx), I(M::cvtpd2dq, Vx, Wx), I(M::cvtdq2pd, Vx, Wx)),
    quad(0xE7, I(M::movntq, Mq, Pq), I(M::movntdq, Mx, Vx), ud, ud),
    mmx_sse(0xE8, M::psubsb), mmx_sse(0xE9, M::psubsw), mmx_sse(0xEA, M::pminsw),
    mmx_sse(0xEB, M::por), mmx_sse(0xEC, M::paddsb), mmx_sse(0xED, M::paddsw),
    mmx_sse(0xEE, M::pmaxsw), mmx_sse(0xEF, M::pxor),
    quad(0xF0, ud, ud, I(M::lddqu, Vx, Mx), ud),
    mmx_sse(0xF1, M::psllw), mmx_sse(0xF2, M::pslld), mmx_sse(0xF3, M::psllq),
    mmx_sse(0xF4, M::pmuludq), mmx_sse(0xF5, M::pmaddwd), mmx_sse(0xF6, M::psadbw),
    quad(0xF7, I(M::maskmovq, Pq, Nq), I(M::maskmovdqu, Vx, Ux), ud, ud),
    mmx_sse(0xF8, M::psubb), mmx_sse(0xF9, M::psubw), mmx_sse(0xFA, M::psubd),
    mmx_sse(0xFB, M::psubq), mmx_sse(0xFC, M::paddb), mmx_sse(0xFD, M::paddw),
    mmx_sse(0xFE, M::paddd),
};

// This table is indexed by the third opcode byte. At 0xF0 and 0xF1, the no-prefix and 0x66 slots
// both give movbe, while 0xF2 gives crc32 with its source size shown.
constexpr std::array table_0f38_quads = {
    mmx_sse(0x00, M::pshufb), mmx_sse(0x01, M::phaddw), mmx_sse(0x02, M::phaddd),
    mmx_sse(0x03, M::phaddsw), mmx_sse(0x04, M::pmaddubsw), mmx_sse(0x05, M::phsubw),
    mmx_sse(0x06, M::phsubd), mmx_sse(0x07, M::phsubsw), mmx_sse(0x08, M::psignb),
    mmx_sse(0x09, M::psignw), mmx_sse(0x0A, M::psignd), mmx_sse(0x0B, M::pmulhrsw),
    only66(0x10, I(M::pblendvb, Vx, Wx)), only66(0x14, I(M::blendvps, Vx, Wx)),
    only66(0x15, I(M::blendvpd, Vx, Wx)), only66(0x17, I(M::ptest, Vx, Wx)),
    mmx_sse(0x1C, M::pabsb), mmx_sse(0x1D, M::pabsw), mmx_sse(0x1E, M::pabsd),
    only66(0x20, I(M::pmovsxbw, Vx, Wx)), only66(0x21, I(M::pmovsxbd, Vx, Wx)),
    only66(0x22, I(M::pmovsxbq, Vx, Wx)), only66(0x23, I(M::pmovsxwd, Vx, Wx)),
    only66(0x24, I(M::pmovsxwq, Vx, Wx)), only66(0x25, I(M::pmovsxdq, Vx, Wx)),
    only66(0x28, I(M::pmuldq, Vx, Wx)), only66(0x29, I(M::pcmpeqq, Vx, Wx)),
    only66(0x2A, I(M::movntdqa, Vx, Mx)), only66(0x2B, I(M::packusdw, Vx, Wx)),
    only66(0x30, I(M::pmovzxbw, Vx, Wx)), only66(0x31, I(M::pmovzxbd, Vx, Wx)),
    only66(0x32, I(M::pmovzxbq, Vx, Wx)), only66(0x33, I(M::pmovzxwd, Vx, Wx)),
    only66(0x34, I(M::pmovzxwq, Vx, Wx)), only66(0x35, I(M::pmovzxdq, Vx, Wx)),
    only66(0x37, I(M::pcmpgtq, Vx, Wx)), only66(0x38, I(M::pminsb, Vx, Wx)),
    only66(0x39, I(M::pminsd, Vx, Wx)), only66(0x3A, I(M::pminuw, Vx, Wx)),
    only66(0x3B, I(M::pminud, Vx, Wx)), only66(0x3C, I(M::pmaxsb, Vx, Wx)),
    only66(0x3D, I(M::pmaxsd, Vx, Wx)), only66(0x3E, I(M::pmaxuw, Vx, Wx)),
    only66(0x3F, I(M::pmaxud, Vx, Wx)), only66(0x40, I(M::pmulld, Vx, Wx)),
    only66(0x41, I(M::phminposuw, Vx, Wx)),
    only66(0x80, I(M::invept, Gy, Mx, f64)), only66(0x81, I(M::invvpid, Gy, Mx, f64)),
    quad(0xF0, I(M::movbe, Gv, Mv), I(M::movbe, Gv, Mv), I(M::crc32, Gy, Eb, sz), ud),
    quad(0xF1, I(M::movbe, Mv, Gv), I(M::movbe, Mv, Gv), I(M::crc32, Gy, Ev, sz), ud),
};

// Every row here carries a trailing Ib immediate. Only palignr has a no-prefix MMX form;
// everything else needs 0x66.
constexpr std::array table_0f3a_quads = {
    only66(0x08, I(M::roundps, Vx, Wx, Ib)), only66(0x09, I(M::roundpd, Vx, Wx, Ib)),
    only66(0x0A, I(M::roundss, Vx, Wx, Ib)), only66(0x0B, I(M::roundsd, Vx, Wx, Ib)),
    only66(0x0C, I(M::blendps, Vx, Wx, Ib)), only66(0x0D, I(M::blendpd, Vx, Wx, Ib)),
    only66(0x0E, I(M::pblendw, Vx, Wx, Ib)),
    quad(0x0F, I(M::palignr, Pq, Qq, Ib), I(M::palignr, Vx, Wx, Ib), ud, ud),
    only66(0x14, I(M::pextrb, Ed, Vx, Ib)), only66(0x15, I(M::pextrw, Ed, Vx, Ib)),
    only66(0x16, variants(vs::pextrd)), only66(0x17, I(M::extractps, Ed, Vx, Ib)),
    only66(0x20, I(M::pinsrb, Vx, Ed, Ib)), only66(0x21, I(M::insertps, Vx, Wx, Ib)),
    only66(0x22, variants(vs::pinsrd)),
    only66(0x40, I(M::dpps, Vx, Wx, Ib)), only66(0x41, I(M::dppd, Vx, Wx, Ib)),
    only66(0x42, I(M::mpsadbw, Vx, Wx, Ib)), only66(0x44, I(M::pclmulqdq, Vx, Wx, Ib)),
    only66(0x60, I(M::pcmpestrm, Vx, Wx, Ib)), only66(0x61, I(M::pcmpestri, Vx, Wx, Ib)),
    only66(0x62, I(M::pcmpistrm, Vx, Wx, Ib)), only66(0x63, I(M::pcmpistri, Vx, Wx, Ib)),
};

// ---- Prefix groups: eight memory forms by reg, then eight register forms by reg -----------

constexpr auto prefix_group_rows = exactly<13 * 16>(
    // pg_71: 0x0F 0x71
    ud, ud, ud, ud, ud, ud, ud, ud,
    ud, ud, I(M::psrlw, Nq, Ib), ud, I(M::psraw, Nq, Ib), ud, I(M::psllw, Nq, Ib), ud,
    // pg_71_66
    ud, ud, ud, ud, ud, ud, ud, ud,
    ud, ud, I(M::psrlw, Ux, Ib), ud, I(M::psraw, Ux, Ib), ud, I(M::psllw, Ux, Ib), ud,
    // pg_72: 0x0F 0x72
    ud, ud, ud, ud, ud, ud, ud, ud,
    ud, ud, I(M::psrld, Nq, Ib), ud, I(M::psrad, Nq, Ib), ud, I(M::pslld, Nq, Ib), ud,
    // pg_72_66
    ud, ud, ud, ud, ud, ud, ud, ud,
    ud, ud, I(M::psrld, Ux, Ib), ud, I(M::psrad, Ux, Ib), ud, I(M::pslld, Ux, Ib), ud,
    // pg_73: 0x0F 0x73
    ud, ud, ud, ud, ud, ud, ud, ud,
    ud, ud, I(M::psrlq, Nq, Ib), ud, ud, ud, I(M::psllq, Nq, Ib), ud,
    // pg_73_66
    ud, ud, ud, ud, ud, ud, ud, ud,
    ud, ud, I(M::psrlq, Ux, Ib), I(M::psrldq, Ux, Ib), ud, ud, I(M::psllq, Ux, Ib),
    I(M::pslldq, Ux, Ib),
    // pg_c7: 0x0F 0xC7
    ud, variants(vs::cmpxchg8b), ud, ud, ud, ud, I(M::vmptrld, Mq), I(M::vmptrst, Mq),
    ud, ud, ud, ud, ud, ud, ud, ud,
    // pg_c7_66
    ud, variants(vs::cmpxchg8b), ud, ud, ud, ud, I(M::vmclear, Mq), ud,
    ud, ud, ud, ud, ud, ud, ud, ud,
    // pg_c7_f2
    ud, variants(vs::cmpxchg8b), ud, ud, ud, ud, ud, ud,
    ud, ud, ud, ud, ud, ud, ud, ud,
    // pg_c7_f3
    ud, variants(vs::cmpxchg8b), ud, ud, ud, ud, I(M::vmxon, Mq), ud,
    ud, ud, ud, ud, ud, ud, ud, ud,
    // pg_78_66: 0x66 0x0F 0x78
    ud, ud, ud, ud, ud, ud, ud, ud,
    I(M::extrq, Ux, Ib, Ib), ud, ud, ud, ud, ud, ud, ud,
    // pg_ae: 0x0F 0xAE
    I(M::fxsave, Ma), I(M::fxrstor, Ma), I(M::ldmxcsr, Md), I(M::stmxcsr, Md), I(M::xsave, Ma),
    I(M::xrstor, Ma), ud, I(M::clflush, Mb),
    ud, ud, ud, ud, ud, I(M::lfence), I(M::mfence), I(M::sfence),
    // pg_ae_prefixed: 0x0F 0xAE with 0x66, 0xF2 or 0xF3 (xsave and xrstor refuse the prefix)
    ud, ud, ud, ud, I(M::xsave, Ma), I(M::xrstor, Ma), ud, ud,
    ud, ud, ud, ud, ud, ud, ud, ud);

// ---- Prefix by mod: memory forms by prefix, then register forms by prefix -----------------

constexpr auto prefix_by_mod_rows = exactly<2 * 8>(
    // pm_12: 0x0F 0x12
    I(M::movlps, Vx, Mq), I(M::movlpd, Vx, Mq), I(M::movddup, Vx, Wq), I(M::movsldup, Vx, Wx),
    I(M::movhlps, Vx, Ux), ud, I(M::movddup, Vx, Wq), I(M::movsldup, Vx, Wx),
    // pm_16: 0x0F 0x16
    I(M::movhps, Vx, Mq), I(M::movhpd, Vx, Mq), ud, I(M::movshdup, Vx, Wx),
    I(M::movlhps, Vx, Ux), ud, ud, I(M::movshdup, Vx, Wx));

// ---- Variant table --------------------------------------------------------------------------

constexpr auto variant_rows = exactly<102>(
    // by operand size 16, 32, 64
    I(M::pusha, no64), I(M::pushad, no64), ud,
    I(M::popa, no64), I(M::popad, no64), ud,
    I(M::insw, STR), I(M::insd, STR), I(M::insd, STR),
    I(M::outsw, STR), I(M::outsd, STR), I(M::outsd, STR),
    I(M::cbw), I(M::cwde), I(M::cdqe, only64),
    I(M::cwd), I(M::cdq), I(M::cqo, only64),
    I(M::pushf, d64), I(M::pushfd, no64), I(M::pushfq, only64),
    I(M::popf, d64), I(M::popfd, no64), I(M::popfq, only64),
    I(M::movsw, STR), I(M::movsd, STR), I(M::movsq, STR, only64),
    I(M::cmpsw, STR), I(M::cmpsd, STR), I(M::cmpsq, STR, only64),
    I(M::stosw, STR), I(M::stosd, STR), I(M::stosq, STR, only64),
    I(M::lodsw, STR), I(M::lodsd, STR), I(M::lodsq, STR, only64),
    I(M::scasw, STR), I(M::scasd, STR), I(M::scasq, STR, only64),
    I(M::iret), I(M::iretd), I(M::iretq, only64),
    // by address size 16, 32, 64
    I(M::jcxz, Jb, no64), I(M::jecxz, Jb), I(M::jrcxz, Jb, only64),
    // by mode
    I(M::arpl, Ew, Gw, no64), I(M::movsxd, Gv, Ez, only64),
    // nop, or pause with 0xF3
    I(M::nop), I(M::pause),
    // xlatb, or xlat with the address-size prefix
    I(M::xlatb), I(M::xlat),
    // int, and the VxD calls of int 0x20
    I(M::int_, IUb), I(M::vxdcall, VXD), I(M::vxdjmp, VXD), I(M::vmmcall, VXD), I(M::vmmjmp, VXD),
    // FWAIT pairs: the no-wait form, then the waiting form after an absorbed 0x9B
    I(M::fnstsw, AXm), I(M::fstsw, AXm),
    I(M::fnclex), I(M::fclex),
    I(M::fninit), I(M::finit),
    I(M::fnstenv, Ma), I(M::fstenv, Ma),
    I(M::fnstcw, Mw, sz), I(M::fstcw, Mw, sz),
    I(M::fnsave, Ma), I(M::fsave, Ma),
    I(M::fnstsw, Mw, sz), I(M::fstsw, Mw, sz),
    // movd, or movq with a 64-bit operand size
    I(M::movd, Pq, Ey), I(M::movq, Pq, Ey),
    I(M::movd, Ey, Pq), I(M::movq, Ey, Pq),
    I(M::movd, Vx, Ey), I(M::movq, Vx, Ey),
    I(M::movd, Ey, Vx), I(M::movq, Ey, Vx),
    I(M::cmpxchg8b, Mq, lk | sz), I(M::cmpxchg16b, Mx, lk | sz),
    I(M::pextrd, Ey, Vx, Ib), I(M::pextrq, Ey, Vx, Ib),
    I(M::pinsrd, Vx, Ey, Ib), I(M::pinsrq, Vx, Ey, Ib),
    // 0x0F 0x01 register forms
    I(M::vmcall), I(M::vmlaunch), I(M::vmresume), I(M::vmxoff), I(M::monitor), I(M::mwait),
    I(M::xgetbv), I(M::xsetbv), I(M::vmrun), I(M::vmmcall), I(M::vmload), I(M::vmsave),
    I(M::stgi), I(M::clgi), I(M::skinit), I(M::invlpga), I(M::swapgs, only64), I(M::rdtscp));

}  // namespace

// Each entry gives a variant_table index, a field that is 1 in every real entry, then the reg and
// rm values of the 0x0F 0x01 register form. The list ends with the entry whose second field is
// 0xFF. The entries follow the order of the register-form rows in variant_rows, so rdtscp at
// register_forms + 17 is index 101, which the static_assert pins.
const std::array<RegisterForm, 19> register_forms_0f01 = {{
    {vs::register_forms + 0, 1, 0, 1},   // vmcall
    {vs::register_forms + 1, 1, 0, 2},   // vmlaunch
    {vs::register_forms + 2, 1, 0, 3},   // vmresume
    {vs::register_forms + 3, 1, 0, 4},   // vmxoff
    {vs::register_forms + 4, 1, 1, 0},   // monitor
    {vs::register_forms + 5, 1, 1, 1},   // mwait
    {vs::register_forms + 6, 1, 2, 0},   // xgetbv
    {vs::register_forms + 7, 1, 2, 1},   // xsetbv
    {vs::register_forms + 8, 1, 3, 0},   // vmrun
    {vs::register_forms + 9, 1, 3, 1},   // vmmcall
    {vs::register_forms + 10, 1, 3, 2},  // vmload
    {vs::register_forms + 11, 1, 3, 3},  // vmsave
    {vs::register_forms + 12, 1, 3, 4},  // stgi
    {vs::register_forms + 13, 1, 3, 5},  // clgi
    {vs::register_forms + 14, 1, 3, 6},  // skinit
    {vs::register_forms + 15, 1, 3, 7},  // invlpga
    {vs::register_forms + 16, 1, 7, 0},  // swapgs
    {vs::register_forms + 17, 1, 7, 1},  // rdtscp
    {0, 0xFF, 0, 0},
}};

namespace {

// ---- 3DNow! suffixes --------------------------------------------------------------------------

struct Suffix {
  // The byte value of a 3DNow! suffix is used directly as the index into suffix_3dnow.
  int byte;
  M mnemonic;
};

// Listed in ascending byte order for reading only; build_suffix_table indexes by byte, so order
// does not matter.
constexpr std::array suffixes = {
    Suffix{0x0C, M::pi2fw},    Suffix{0x0D, M::pi2fd},    Suffix{0x1C, M::pf2iw},
    Suffix{0x1D, M::pf2id},    Suffix{0x8A, M::pfnacc},   Suffix{0x8E, M::pfpnacc},
    Suffix{0x90, M::pfcmpge},  Suffix{0x94, M::pfmin},    Suffix{0x96, M::pfrcp},
    Suffix{0x97, M::pfrsqrt},  Suffix{0x9A, M::pfsub},    Suffix{0x9E, M::pfadd},
    Suffix{0xA0, M::pfcmpgt},  Suffix{0xA4, M::pfmax},    Suffix{0xA6, M::pfrcpit1},
    Suffix{0xA7, M::pfrsqit1}, Suffix{0xAA, M::pfsubr},   Suffix{0xAE, M::pfacc},
    Suffix{0xB0, M::pfcmpeq},  Suffix{0xB4, M::pfmul},    Suffix{0xB6, M::pfrcpit2},
    Suffix{0xB7, M::pmulhrw},  Suffix{0xBB, M::pswapd},   Suffix{0xBF, M::pavgusb},
};

// This runs at compile time. It stores each mnemonic as a 16-bit value at its suffix byte and
// leaves every unlisted byte zero.
constexpr std::array<std::uint16_t, 256> build_suffix_table() {
  std::array<std::uint16_t, 256> table{};
  for (const Suffix& suffix : suffixes) table[suffix.byte] = static_cast<std::uint16_t>(suffix.mnemonic);
  return table;
}

// ---- Compilation into descriptors ---------------------------------------------------------

struct FormSet {
  // These are the distinct packed operand triples seen across all tables, each stored once. A
  // descriptor's form field is an index into this array and into form_plans.
  std::array<std::uint32_t, operand_form_capacity> forms{};
  // forms[0] starts zero, which equals what pack_form gives for a row without operands. Such rows
  // therefore find index 0 without adding an entry.
  int count = 1;  // form 0: no operands

  // This does a linear search for an equal packed triple and appends a new one if none is found.
  // If more distinct forms are seen than operand_form_capacity, the write past the end stops
  // constant evaluation and the build fails.
  constexpr int index_of(std::uint32_t form) {
    for (int i = 0; i < count; ++i)
      if (forms[i] == form) return i;
    forms[count] = form;
    return count++;
  }
};

// The three operand codes are placed at bits 0, 11 and 22. A row with one operand has zeros from
// bit 11 up, so the slot count alone never separates two forms.
constexpr std::uint32_t pack_form(const Row& row) {
  return static_cast<std::uint32_t>(row.operands[0]) | static_cast<std::uint32_t>(row.operands[1]) << 11 |
         static_cast<std::uint32_t>(row.operands[2]) << 22;
}

// This returns needs_modrm if any used operand's method needs a ModRM byte according to
// uses_modrm. Only the first count operands are inspected, so zero-filled slots never add the
// flag.
constexpr std::uint32_t modrm_flag(const Row& row) {
  for (int i = 0; i < row.count; ++i)
    if (uses_modrm(operand_method(row.operands[i]))) return d::needs_modrm;
  return 0;
}

// A redirection keeps its code, its count and its target in the form field, with no flags and no
// ModRM bit. A mnemonic row gets its form index, its flags and the ModRM bit. Looking up the form
// also registers it, so compile order decides form numbering.
constexpr std::uint32_t compile_row(const Row& row, FormSet& forms) {
  if (row.code >= redirect::first)
    return static_cast<std::uint32_t>(row.code) | static_cast<std::uint32_t>(row.count) << d::operand_count_shift |
           static_cast<std::uint32_t>(row.next) << d::form_shift;
  return static_cast<std::uint32_t>(row.code) | static_cast<std::uint32_t>(row.count) << d::operand_count_shift |
         static_cast<std::uint32_t>(forms.index_of(pack_form(row))) << d::form_shift | row.flags | modrm_flag(row);
}

// Entry i of the result is row i compiled, so the position of a row in its hand-written list is
// its table index.
template <std::size_t N>
constexpr std::array<std::uint32_t, N> compile_rows(const std::array<Row, N>& rows, FormSet& forms) {
  std::array<std::uint32_t, N> table{};
  for (std::size_t i = 0; i < N; ++i) table[i] = compile_row(rows[i], forms);
  return table;
}

template <std::size_t N>
constexpr std::array<std::uint32_t, 1024> compile_quads(const std::array<Quad, N>& quads, FormSet& forms) {
  // There are 256 opcodes times four prefix slots. Every slot is filled first with the compiled
  // undefined row, so unlisted slots hold a valid descriptor.
  std::array<std::uint32_t, 1024> table{};
  const std::uint32_t undefined = compile_row(ud, forms);
  for (std::uint32_t& entry : table) entry = undefined;
  for (const Quad& q : quads)
    for (int s = 0; s < 4; ++s) table[q.opcode * 4 + s] = compile_row(q.by_prefix[s], forms);
  return table;
}

// All tables share one FormSet. A form index taken from any table therefore refers to the same
// forms array and the same form_plans entry.
struct CompiledTables {
  std::array<std::uint32_t, 256> one_byte;
  std::array<std::uint32_t, 256> map_0f;
  std::array<std::uint32_t, group_table_size> groups;
  std::array<std::uint32_t, 200> x87;
  std::array<std::uint32_t, 1024> prefix_0f;
  std::array<std::uint32_t, 1024> map_0f38;
  std::array<std::uint32_t, 1024> map_0f3a;
  std::array<std::uint32_t, 13 * 16> prefix_groups;
  std::array<std::uint32_t, 2 * 8> prefix_by_mod;
  std::array<std::uint32_t, 102> variants;
  FormSet forms;
};

// The order of these calls fixes which index each form gets. Reordering them renumbers forms
// consistently across all tables, because everything is rebuilt in the same evaluation.
constexpr CompiledTables compile_tables() {
  CompiledTables c{};
  c.one_byte = compile_rows(one_byte_rows, c.forms);
  c.map_0f = compile_rows(map_0f_rows, c.forms);
  c.groups = compile_rows(group_rows, c.forms);
  c.x87 = compile_rows(x87_rows, c.forms);
  c.prefix_0f = compile_quads(prefix_0f_quads, c.forms);
  c.map_0f38 = compile_quads(table_0f38_quads, c.forms);
  c.map_0f3a = compile_quads(table_0f3a_quads, c.forms);
  c.prefix_groups = compile_rows(prefix_group_rows, c.forms);
  c.prefix_by_mod = compile_rows(prefix_by_mod_rows, c.forms);
  c.variants = compile_rows(variant_rows, c.forms);
  return c;
}

// This is evaluated once at compile time. Every exported table and the form plans below are read
// from this single result.
constexpr CompiledTables compiled = compile_tables();

// This walks the full capacity, not only count, so slots past the last used form are planned from
// their zero-initialized value. Plan i matches form i.
constexpr std::array<FormPlan, operand_form_capacity> plans_of_forms() {
  std::array<FormPlan, operand_form_capacity> plans{};
  for (std::size_t i = 0; i < plans.size(); ++i) plans[i] = plan_of_form(compiled.forms.forms[i]);
  return plans;
}

// The variant groups start where the decoder's rules expect them.
constexpr bool variant_at(int index, M mnemonic) {
  // This reads the mnemonic field back out of the compiled descriptor through d::mnemonic, so it
  // checks the table exactly as the decoder will see it.
  return d::mnemonic(compiled.variants[index]) == static_cast<int>(mnemonic);
}
// A row inserted or removed ahead of a checked group shifts every later index and fails here at
// build time. The final check on index 101 catches any shift in the last block. Not every
// variant_start constant appears in this list.
static_assert(variant_at(vs::popa, M::popa) && variant_at(vs::iret, M::iret) &&
              variant_at(vs::jcxz, M::jcxz) && variant_at(vs::arpl, M::arpl) &&
              variant_at(vs::nop, M::nop) && variant_at(vs::xlat, M::xlatb) &&
              variant_at(vs::int_, M::int_) && variant_at(vs::fstsw_ax, M::fnstsw) &&
              variant_at(vs::fstsw, M::fnstsw) && variant_at(vs::movd_mmx_load, M::movd) &&
              variant_at(vs::movd_xmm_store, M::movd) && variant_at(vs::cmpxchg8b, M::cmpxchg8b) &&
              variant_at(vs::pextrd, M::pextrd) && variant_at(vs::pinsrd, M::pinsrd) &&
              variant_at(vs::register_forms, M::vmcall) && variant_at(101, M::rdtscp));

}  // namespace

// These namespace-scope arrays are initialized from the compile-time result, so the tables hold
// fixed data before any decode runs.
const std::array<std::uint32_t, 256> one_byte_map = compiled.one_byte;
const std::array<std::uint32_t, 256> map_0f = compiled.map_0f;
const std::array<std::uint32_t, group_table_size> group_table = compiled.groups;
const std::array<std::uint32_t, 200> x87_table = compiled.x87;
const std::array<std::uint32_t, 1024> prefix_table_0f = compiled.prefix_0f;
const std::array<std::uint32_t, 1024> table_0f38 = compiled.map_0f38;
const std::array<std::uint32_t, 1024> table_0f3a = compiled.map_0f3a;
const std::array<std::uint32_t, 13 * 16> prefix_group_table = compiled.prefix_groups;
const std::array<std::uint32_t, 2 * 8> prefix_by_mod_table = compiled.prefix_by_mod;
const std::array<std::uint32_t, 102> variant_table = compiled.variants;
// The 3DNow! suffix table is built on its own and does not touch the shared FormSet, so suffix
// entries hold plain mnemonic values rather than descriptors.
const std::array<std::uint16_t, 256> suffix_3dnow = build_suffix_table();
// This is indexed by the same form number that compile_row places in a descriptor's form field.
const std::array<FormPlan, operand_form_capacity> form_plans = plans_of_forms();

}  // namespace vorn
