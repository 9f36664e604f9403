// The mnemonic list of the decoder: 727 texts in a fixed order (three special entries, then
// ascending alphabetical order). Opcode descriptors hold an index into this list.
#pragma once

#include <cstdint>
#include <string_view>

#include "disasm/short_text.h"

namespace vorn {

// One name per mnemonic, in list order. Texts that are not identifiers get a spelled-out name:
// undefined "#UD", escape_3dnow "#3D", ice1 "#ICE1", es_prefix "es:"; keywords get a trailing _.
enum class Mnemonic : std::uint16_t {
  // Each enumerator's value is its index in the text list and in opcode descriptors, so the enum
  // and the list must keep the same order. undefined is 0, escape_3dnow 1 and ice1 2, and the
  // alphabetical run starts with aaa at 3, so a zero index names #UD.
  undefined, escape_3dnow, ice1, aaa, aad, aam, aas, adc, add, addpd, addps, addsd, addss,
  // A trailing underscore takes no part in the order. and_ stands where its text "and" sorts,
  // before andnpd, because a text that is a prefix of another sorts first.
  addsubpd, addsubps, and_, andnpd, andnps, andpd, andps, arpl, blendpd, blendps, blendvpd,
  blendvps, bound, bsf, bsr, bswap, bt, btc, btr, bts, call, callf, cbw, cdq, cdqe, clc, cld,
  clflush, clgi, cli, clts, cmc, cmova, cmovae, cmovalc, cmovb, cmovbe, cmovc, cmove, cmovg,
  cmovge, cmovl, cmovle, cmovna, cmovnae, cmovnb, cmovnbe, cmovnc, cmovne, cmovng, cmovnge, cmovnl,
  cmovnle, cmovno, cmovnp, cmovns, cmovnz, cmovo, cmovp, cmovpe, cmovpo, cmovs, cmovz, cmp,
  cmpeqpd, cmpeqps, cmpeqsd, cmpeqss, cmplepd, cmpleps, cmplesd, cmpless, cmpltpd, cmpltps,
  cmpltsd, cmpltss, cmpneqpd, cmpneqps, cmpneqsd, cmpneqss, cmpnlepd, cmpnleps, cmpnlesd, cmpnless,
  cmpnltpd, cmpnltps, cmpnltsd, cmpnltss, cmpordpd, cmpordps, cmpordsd, cmpordss, cmppd, cmpps,
  cmpsb, cmpsd, cmpsq, cmpss, cmpsw, cmpunordpd, cmpunordps, cmpunordsd, cmpunordss, cmpxchg,
  // Spelled-out texts sort by their own characters. cs_prefix is "cs:", and ':' sorts below every
  // letter, so it comes after crc32 and before cvtdq2pd.
  cmpxchg16b, cmpxchg8b, comisd, comiss, cpuid, cqo, crc32, cs_prefix, cvtdq2pd, cvtdq2ps,
  cvtpd2dq, cvtpd2pi, cvtpd2ps, cvtpi2pd, cvtpi2ps, cvtps2dq, cvtps2pd, cvtps2pi, cvtsd2si,
  cvtsd2ss, cvtsi2sd, cvtsi2ss, cvtss2sd, cvtss2si, cvttpd2dq, cvttpd2pi, cvttps2dq, cvttps2pi,
  cvttsd2si, cvttss2si, cwd, cwde, daa, das, dec, div, divpd, divps, divsd, divss, dppd, dpps,
  ds_prefix, emms, enter, es_prefix, extractps, extrq, f2xm1, fabs, fadd, faddp, fbld, fbstp, fchs,
  fclex, fcmovb, fcmovbe, fcmove, fcmovnb, fcmovnbe, fcmovne, fcmovnu, fcmovu, fcom, fcomi, fcomip,
  fcomp, fcompp, fcos, fdecstp, fdiv, fdivp, fdivr, fdivrp, femms, ffree, fiadd, ficom, ficomp,
  // The order is byte by byte, so digits come before letters. fld1 sorts after fld and before
  // fldcw, just as cmpxchg16b precedes cmpxchg8b because '1' sorts below '8'.
  fidiv, fidivr, fild, fimul, fincstp, finit, fist, fistp, fisttp, fisub, fisubr, fld, fld1, fldcw,
  fldenv, fldl2e, fldl2t, fldlg2, fldln2, fldpi, fldz, fmul, fmulp, fnclex, fninit, fnop, fnsave,
  fnstcw, fnstenv, fnstsw, fpatan, fprem, fprem1, fptan, frndint, frstor, fs_prefix, fsave, fscale,
  fsin, fsincos, fsqrt, fst, fstcw, fstenv, fstp, fstsw, fsub, fsubp, fsubr, fsubrp, ftst, fucom,
  fucomi, fucomip, fucomp, fucompp, fwait, fxam, fxch, fxrstor, fxsave, fxtract, fyl2x, fyl2xp1,
  getsec, gs_prefix, haddpd, haddps, hlt, hsubpd, hsubps, idiv, imul, in, inc, insb, insd,
  // int_ follows insw because 's' sorts below 't', and it precedes into because "int" is a prefix
  // of "into".
  insertps, insw, int_, into, invd, invept, invlpg, invlpga, invvpid, iret, iretd, iretq, ja, jae,
  // Spellings of one condition, such as jb, jc and jnae, each have their own entry, so each
  // spelling keeps its own index and text.
  jb, jbe, jc, jcxz, je, jecxz, jg, jge, jl, jle, jmp, jmpf, jmps, jna, jnae, jnb, jnbe, jnc, jne,
  jng, jnge, jnl, jnle, jno, jnp, jns, jnz, jo, jp, jpe, jpo, jrcxz, js, jz, lahf, lar, lddqu,
  ldmxcsr, lds, lea, leave, les, lfence, lfs, lgdt, lgs, lidt, lldt, lmsw, lock, lodsb, lodsd,
  lodsq, lodsw, loop, loope, loopne, loopnz, loopz, lsl, lss, ltr, lzcnt, maskmovdqu, maskmovq,
  maxpd, maxps, maxsd, maxss, mfence, minpd, minps, minsd, minss, monitor, mov, movapd, movaps,
  movbe, movd, movddup, movdq2q, movdqa, movdqu, movhlps, movhpd, movhps, movlhps, movlpd, movlps,
  movmskpd, movmskps, movntdq, movntdqa, movnti, movntpd, movntps, movntq, movntsd, movntss, movq,
  movq2dq, movsb, movsd, movshdup, movsldup, movsq, movss, movsw, movsx, movsxd, movupd, movups,
  // not_ and or_, like xor_ further on, stand for the texts "not" and "or" and sort at those
  // places.
  movzx, mpsadbw, mul, mulpd, mulps, mulsd, mulss, mwait, neg, nop, not_, or_, orpd, orps, out,
  outsb, outsd, outsw, pabsb, pabsd, pabsw, packssdw, packsswb, packusdw, packuswb, paddb, paddd,
  paddq, paddsb, paddsw, paddusb, paddusw, paddw, palignr, pand, pandn, pause, pavgb, pavgusb,
  pavgw, pblendvb, pblendw, pclmulqdq, pcmpeqb, pcmpeqd, pcmpeqq, pcmpeqw, pcmpestri, pcmpestrm,
  pcmpgtb, pcmpgtd, pcmpgtq, pcmpgtw, pcmpistri, pcmpistrm, pextrb, pextrd, pextrq, pextrw, pf2id,
  pf2iw, pfacc, pfadd, pfcmpeq, pfcmpge, pfcmpgt, pfmax, pfmin, pfmul, pfnacc, pfpnacc, pfrcp,
  pfrcpit1, pfrcpit2, pfrsqit1, pfrsqrt, pfsub, pfsubr, phaddd, phaddsw, phaddw, phminposuw,
  phsubd, phsubsw, phsubw, pi2fd, pi2fw, pinsrb, pinsrd, pinsrq, pinsrw, pmaddubsw, pmaddwd,
  pmaxsb, pmaxsd, pmaxsw, pmaxub, pmaxud, pmaxuw, pminsb, pminsd, pminsw, pminub, pminud, pminuw,
  pmovmskb, pmovsxbd, pmovsxbq, pmovsxbw, pmovsxdq, pmovsxwd, pmovsxwq, pmovzxbd, pmovzxbq,
  pmovzxbw, pmovzxdq, pmovzxwd, pmovzxwq, pmuldq, pmulhrsw, pmulhrw, pmulhuw, pmulhw, pmulld,
  pmullw, pmuludq, pop, popa, popad, popcnt, popf, popfd, popfq, por, prefetch, prefetchnta,
  prefetcht0, prefetcht1, prefetcht2, prefetchw, psadbw, pshufb, pshufd, pshufhw, pshuflw, pshufw,
  psignb, psignd, psignw, pslld, pslldq, psllq, psllw, psrad, psraw, psrld, psrldq, psrlq, psrlw,
  psubb, psubd, psubq, psubsb, psubsw, psubusb, psubusw, psubw, pswapd, ptest, punpckhbw,
  punpckhdq, punpckhqdq, punpckhwd, punpcklbw, punpckldq, punpcklqdq, punpcklwd, push, pusha,
  pushad, pushf, pushfd, pushfq, pxor, rcl, rcpps, rcpss, rcr, rdmsr, rdpmc, rdtsc, rdtscp, rep,
  repe, repne, repnz, repz, ret, retf, retn, rol, ror, roundpd, roundps, roundsd, roundss, rsm,
  rsqrtps, rsqrtss, sahf, sal, sar, sbb, scasb, scasd, scasq, scasw, seta, setae, setalc, setb,
  setbe, setc, sete, setg, setge, setl, setle, setna, setnae, setnb, setnbe, setnc, setne, setng,
  setnge, setnl, setnle, setno, setnp, setns, setnz, seto, setp, setpe, setpo, sets, setz, sfence,
  sgdt, shl, shld, shr, shrd, shufpd, shufps, sidt, skinit, sldt, smsw, sqrtpd, sqrtps, sqrtsd,
  // ss_prefix ("ss:") falls between sqrtss and stc. es_prefix, fs_prefix and gs_prefix fall among
  // their neighbours by the same rule.
  sqrtss, ss_prefix, stc, std, stgi, sti, stmxcsr, stosb, stosd, stosq, stosw, str, sub, subpd,
  subps, subsd, subss, swapgs, syscall, sysenter, sysexit, sysret, test, ucomisd, ucomiss, ud2,
  unpckhpd, unpckhps, unpcklpd, unpcklps, verr, verw, vmcall, vmclear, vmlaunch, vmload, vmmcall,
  vmmjmp, vmptrld, vmptrst, vmread, vmresume, vmrun, vmsave, vmwrite, vmxoff, vmxon, vxdcall,
  vxdjmp, wbinvd, wrmsr, xadd, xchg, xgetbv, xlat, xlatb, xor_, xorpd, xorps, xrstor, xsave,
  // xsetbv is the last entry, at index 726. A new mnemonic goes in at its sorted place in both the
  // enum and the text list, which moves every later index up by one.
  xsetbv,
};

// The length of the list, one past xsetbv. It must change with every entry added or removed,
// because mnemonic_text treats every index from this value upward as out of range.
inline constexpr int mnemonic_count = 727;

// The text of a mnemonic index; an index of 727 or more gives "<n/a>".
std::string_view mnemonic_text(int index);
// The same text as a short piece, the form a line takes it in.
const ShortText& mnemonic_piece(int index);

}  // namespace vorn
