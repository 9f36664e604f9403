; Varied x86-64 code for the decoder's comparison with an independent decoder: every opcode map,
; every operand method that 64-bit code has, REX prefixes in every combination, the registers
; r8 to r15, RIP-relative and 32-bit addressing.

bits 64

%include "coverage_shared.inc"

; ---- Operand lists ------------------------------------------------------------------------

%define MEM64_LIST [rax], [rbx+8], [rbp-4], [rsi+0x1000], [rax+rcx*4], [rbx+rsi*8+0x12345678], \
                   [rsp], [rsp+4], [rbp], [rcx*2+5], [rdi+rdx-0x80], [r8], [r9+r10*2], [r12], \
                   [r13], [r13+r14*8-0x10], [r15+0x7FFFFFFF], [rsp+r12], [rel $+0x100], \
                   [rel $-0x1000], [dword 0x401000], [eax], [r8d+ecx*4+8], [ebp]

; op mem for every memory operand of the list
%macro each_mem 2-*
  %define %%op %1
  %rotate 1
  %rep %0 - 1
    %%op %1
    %rotate 1
  %endrep
%endmacro

%macro with_mems 1
  each_mem %1, MEM64_LIST
%endmacro

; ---- General-purpose instructions ---------------------------------------------------------

%macro alu_forms 1
  %1 al, cl
  %1 sil, dil
  %1 r8b, spl
  %1 ax, dx
  %1 r9w, r10w
  %1 eax, ebx
  %1 r11d, eax
  %1 rax, rbx
  %1 r12, r13
  %1 bl, 0x12
  %1 r14b, 0x12
  %1 cx, 0x1234
  %1 ecx, 0x12345678
  %1 rcx, 0x12345678
  %1 r15, -0x12345678
  %1 rdx, -3
  %1 al, 0x7F
  %1 ax, 0x1234
  %1 eax, 0x12345678
  %1 rax, -1
  %1 byte [rbx+8], 3
  %1 word [r8+r9], 0x1234
  %1 dword [rbp-4], 0x12345678
  %1 qword [rsi], -1
  %1 qword [rel $+0x40], 0x7F
  %1 [rax+rcx*4], dl
  %1 [r15+0x100], r10w
  %1 rdi, [rbx+rsi*8+0x12345678]
  %1 r9d, [r13]
  %1 bh, [rel $]
  %1 [rsp+4], rsi
  lock %1 [rdi], rax
  lock %1 qword [r10], 5
%endmacro

alu_forms add
alu_forms or
alu_forms adc
alu_forms sbb
alu_forms and
alu_forms sub
alu_forms xor
alu_forms cmp

%macro mov_from_mem 1
  mov eax, %1
  mov rax, %1
  mov r9, %1
  mov %1, cx
  mov %1, r11
  mov byte %1, 0x55
  mov dword %1, 0x41424344
  mov qword %1, -0x41424344
  lea rsi, %1
  lea r12d, %1
  test %1, bl
  test %1, r8
  inc word %1
  dec qword %1
  not byte %1
  neg qword %1
  mul byte %1
  imul word %1
  div qword %1
  idiv dword %1
  push qword %1
  pop qword %1
  push word %1
  xchg %1, rdx
  movsxd rax, dword %1
  call %1
  jmp %1
%endmacro
with_mems mov_from_mem

%macro register_forms 1
  push %1
  pop %1
  xchg %1, rax
  bswap %1
  mov %1, 0x1122334455667788
  mov %1, 0x12345678
%endmacro
each_mem register_forms, rax, rcx, rdx, rbx, rsp, rbp, rsi, rdi, r8, r9, r10, r11, r12, r13, r14, r15
push ax
pop r9w
xchg ax, cx
xchg r8d, eax
nop
pause
mov al, 0x12
mov ah, 0x34
mov r10b, 0x80
mov spl, 1
mov cx, 0x1234
mov edi, 0x12345678
mov r13d, 0x12345678
mov rax, 0x41424344
mov al, [qword 0x1122334455667788]
mov rax, [qword 0x1122334455667788]
mov [qword 0x401000], eax
mov [qword 0x401000], ax
a32 mov al, [0x12345678]
mov ax, ds
mov es, ax
mov ss, [rbx]
mov [rsi], fs
mov gs, [r8]
mov rax, ds
mov rax, cr0
mov cr3, rax
mov r12, cr4
mov cr8, rdx
mov rbx, dr7
mov dr0, r9
push fs
push gs
pop fs
pop gs
push 5
push -7
push 0x12345678
push word 0x1234
imul rax, rbx, 5
imul cx, [r8], 0x1234
imul rdx, [rbp-4], 0x12345678
imul r14, [rax]
test al, 3
test ax, 0x1234
test eax, 0x12345678
test rax, -0x12345678
test byte [rbx], 0x80
test qword [rbp-8], 0x10000
xchg al, [rdi]
xchg [r9], r10

%macro shifts 1
  %1 al, 1
  %1 r8b, cl
  %1 ax, cl
  %1 eax, 5
  %1 r9, 63
  %1 byte [rbx], 1
  %1 word [r12], cl
  %1 qword [rsi+4], 7
%endmacro
shifts rol
shifts ror
shifts rcl
shifts rcr
shifts shl
shifts shr
shifts sar

shld rax, rbx, 4
shld [rbx], cx, cl
shrd r8, rsi, 31
shrd [r13], eax, cl

%macro bit_ops 1
  %1 rax, rbx
  %1 [rbx], cx
  %1 qword [rsi], 5
  %1 r9d, 15
%endmacro
bit_ops bt
bit_ops bts
bit_ops btr
bit_ops btc
lock bts qword [rax], 3
lock btr [rdi], r8
bsf rax, [rbx]
bsr cx, dx
popcnt rax, r11
popcnt cx, [r8]
lzcnt rdx, [rsi]
movzx eax, byte [rbx]
movzx r8, word [r9]
movzx rdx, al
movzx eax, sil
movsx rax, bl
movsx esi, word [rdi]
movsx r15w, byte [rel $]
movsxd rcx, edx
movsxd r8, dword [rel $]
xadd [rbx], rax
lock xadd [rsi], cl
cmpxchg [rdi], rbx
lock cmpxchg [rax], r12b
cmpxchg8b [rbx]
cmpxchg16b [rsi]
lock cmpxchg16b [r8+8]
movbe rax, [rbx]
movbe [rsi], cx
movbe r9d, [r10]
crc32 eax, bl
crc32 eax, word [rbx]
crc32 edx, dword [rsi]
crc32 rax, qword [r9]
crc32 r8, r10b

%assign cc 0
%rep 16
  db 0x70 + cc, 0x10
  db 0x0F, 0x90 + cc, 0xC0 + cc % 8
  db 0x41, 0x0F, 0x90 + cc, 0xC0 + cc % 8
  db 0x0F, 0x90 + cc, 0x05, 0, 0, 0, 0
  db 0x48, 0x0F, 0x40 + cc, 0xC1
  db 0x4C, 0x0F, 0x40 + cc, 0x46, 0x08
  db 0x0F, 0x80 + cc
  dd 0x100
  %assign cc cc+1
%endrep

label1:
jmp short label1
jmp label1
jmp near label2
call label2
call rax
call r11
call [rbx]
call qword [rel label1]
jmp qword [rsi+4]
jmp r9
call far [rbx]
jmp far [r8]
call far qword [rsi]
loop label1
loope label1
loopne label1
jrcxz label1
jecxz label1
a32 loop label1
label2:
ret
ret 8
retf
retf 0x10
o64 retf
int3
int 0x21
int 0x80
iret
iretd
iretq
db 0xF1                 ; int1
enter 0x10, 0
enter 8, 1
leave
in al, 0x60
in ax, 0x60
in eax, dx
in al, dx
out 0x43, al
out dx, ax
out dx, eax
insb
insw
insd
outsb
outsw
outsd
rep insb
rep outsd
movsb
movsw
movsd
movsq
cmpsb
cmpsw
cmpsd
cmpsq
stosb
stosw
stosd
stosq
lodsb
lodsw
lodsd
lodsq
scasb
scasw
scasd
scasq
rep movsq
rep stosb
repe cmpsq
repne scasw
fs lodsq
a32 movsb
a32 stosq
pushf
pushfq
popf
popfq
cbw
cwde
cdqe
cwd
cdq
cqo
xlatb
a32 xlatb
sahf
lahf
clc
stc
cmc
cli
sti
cld
std
hlt
wait
fwait
lss rsp, [rsi]
lfs edx, [rdi+4]
lgs ax, [rbp-2]
cpuid
rdtsc
rdtscp
rdmsr
wrmsr
rdpmc
syscall
sysret
o64 sysret
sysenter
swapgs
ud2
clts
invd
wbinvd
femms
emms
getsec

; ---- System instructions ------------------------------------------------------------------

%macro system_mem 1
  sgdt %1
  sidt %1
  lgdt %1
  lidt %1
  smsw %1
  lmsw %1
  invlpg %1
  sldt %1
  str %1
  lldt %1
  ltr %1
  verr %1
  verw %1
  lar eax, %1
  lsl rcx, %1
  prefetchnta %1
  prefetcht0 %1
  prefetcht1 %1
  prefetcht2 %1
  prefetch %1
  prefetchw %1
  fxsave %1
  fxrstor %1
  fxsave64 %1
  fxrstor64 %1
  ldmxcsr %1
  stmxcsr %1
  xsave %1
  xrstor %1
  xsave64 %1
  clflush %1
  nop dword %1
  nop qword %1
  vmptrld %1
  vmptrst %1
  vmclear %1
  vmxon %1
%endmacro
with_mems system_mem
smsw rax
lmsw ax
sldt ax
str r9d
lldt dx
ltr cx
lar rax, bx
lsl edx, ecx
nop rax
nop cx
vmread [rbx], rax
vmread rax, rcx
vmwrite r8, [rsi]
vmwrite rcx, rdx
invept rax, [rbx]
invvpid rdx, [rsi+4]
vmcall
vmlaunch
vmresume
vmxoff
monitor
mwait
xgetbv
xsetbv
vmrun
vmmcall
vmload
vmsave
stgi
clgi
db 0x0F, 0x01, 0xDE     ; skinit
invlpga
lfence
mfence
sfence

; ---- x87 ----------------------------------------------------------------------------------

with_mems x87_mem

x87_without_memory
fstcw [rbx]
fstenv [rsi]
fsave [rdi]
fstsw [rax]

; ---- MMX, SSE and their successors ----------------------------------------------------------

%macro mmx_and_sse 1
  %1 mm0, mm7
  %1 mm3, [rbx+8]
  %1 mm4, [r9+r10*4]
  %1 xmm1, xmm6
  %1 xmm9, xmm14
  %1 xmm2, [rel $]
  %1 xmm15, [r12]
%endmacro
%macro sse_only 1
  %1 xmm0, xmm7
  %1 xmm8, xmm15
  %1 xmm5, [rsi+rcx*2]
  %1 xmm13, [r13+8]
  %1 xmm3, [rel $+4]
%endmacro

each_mem mmx_and_sse, MMX_SSE2_OPS

each_mem sse_only, SSE_OPS

%macro sse_imm 1
  %1 xmm1, xmm2, 3
  %1 xmm12, xmm10, 3
  %1 xmm4, [rbx], 0x1B
  %1 xmm11, [rel $], 0x1B
%endmacro
each_mem sse_imm, SSE_IMM_OPS

pshufw mm1, mm2, 0x1B
pshufw mm3, [rsi], 5
palignr mm0, mm1, 4
movd mm0, eax
movd mm1, [rbx]
movd eax, mm2
movd [rsi], mm3
movq mm0, rax
movq r9, mm1
movd xmm0, ecx
movd xmm9, r10d
movd xmm1, [rdi]
movd edx, xmm2
movd [rax], xmm3
movq xmm8, r15
movq rax, xmm12
movq mm0, mm1
movq mm2, [rbx]
movq [rsi], mm3
movq xmm0, xmm1
movq xmm10, [rbx]
movq [rdi], xmm14
movdq2q mm1, xmm2
movq2dq xmm3, mm4
pmovmskb eax, mm1
pmovmskb edx, xmm2
pmovmskb r8d, xmm10
movmskps eax, xmm1
movmskpd ecx, xmm3
maskmovq mm0, mm1
maskmovdqu xmm2, xmm3
movntq [rbx], mm0
movntdq [rsi], xmm1
movntps [rdi], xmm2
movntpd [rax], xmm3
movnti [rbx], eax
movnti [r9], r10
movntdqa xmm1, [rsi]
movntsd [rbx], xmm1
movntss [rsi], xmm2
lddqu xmm3, [rdi]
movlps xmm0, [rbx]
movlps [rsi], xmm1
movlpd xmm2, [rdi]
movlpd [rax], xmm3
movhps xmm4, [rbx]
movhps [rsi], xmm5
movhpd xmm6, [rdi]
movhpd [rax], xmm7
movhlps xmm1, xmm2
movlhps xmm3, xmm4
cvtpi2ps xmm0, mm1
cvtpi2pd xmm2, [rbx]
cvtsi2ss xmm3, eax
cvtsi2ss xmm3, rax
cvtsi2sd xmm4, qword [rsi]
cvttps2pi mm0, xmm1
cvttpd2pi mm2, [rbx]
cvttss2si eax, xmm3
cvttss2si r8, xmm3
cvttsd2si rdx, [rsi]
cvtps2pi mm4, xmm5
cvtpd2pi mm6, xmm7
cvtss2si ecx, [rdi]
cvtsd2si rbx, xmm0
pinsrw mm1, eax, 2
pinsrw xmm2, [rbx], 5
pextrw eax, mm3, 1
pextrw edx, xmm4, 7
pextrb eax, xmm1, 3
pextrb [rbx], xmm2, 15
pextrw [rsi], xmm3, 2
pextrd ecx, xmm4, 1
pextrd [rdi], xmm5, 3
pextrq rcx, xmm4, 1
pextrq [rdi], xmm13, 1
extractps eax, xmm6, 2
pinsrb xmm1, eax, 4
pinsrb xmm2, [rbx], 9
pinsrd xmm3, ecx, 2
pinsrd xmm4, [rsi], 1
pinsrq xmm11, r12, 1
pinsrq xmm4, [rsi], 0
psrlw mm1, 3
psraw mm2, 4
psllw mm3, 5
psrld mm4, 6
psrad mm5, 7
pslld mm6, 8
psrlq mm7, 9
psllq mm0, 10
psrlw xmm1, 3
psraw xmm12, 4
psllw xmm3, 5
psrld xmm4, 6
psrad xmm5, 7
pslld xmm6, 8
psrlq xmm7, 9
psrldq xmm8, 10
psllq xmm1, 11
pslldq xmm2, 12
extrq xmm1, 4, 8
extrq xmm2, xmm3
pfadd mm0, mm1
pfmul mm2, [rbx]
pfsub mm3, mm4
pfcmpeq mm5, mm6
pi2fd mm7, mm0
pavgusb mm1, mm2
db 0x0F, 0x0F, 0x1E, 0xB7   ; pmulhrw mm3, [rsi]

; ---- Prefix order: REX made void by a prefix after it, segment and size prefixes with REX ---

db 0x48, 0x66, 0x8B, 0x00       ; REX.W then 0x66: mov ax, [rax]
db 0x41, 0xF3, 0x0F, 0xB8, 0xC1 ; REX.B then 0xF3: popcnt eax, ecx
db 0x4C, 0x26, 0x01, 0x00       ; REX then es:
db 0x66, 0x48, 0x0F, 0x6E, 0xC0 ; movq xmm0, rax
db 0x48, 0x41, 0x01, 0xC0       ; two REX prefixes: the last counts
db 0x40, 0x90                   ; REX without bits on nop
db 0x41, 0x90                   ; xchg r8d, eax
db 0xF3, 0x41, 0x90             ; with 0xF3: still the exchange
db 0x67, 0x48, 0x8B, 0x05, 0x10, 0, 0, 0  ; eip-relative
db 0x44, 0x0F, 0x20, 0xC0       ; mov rax, cr8
db 0x66, 0xE8, 0x10, 0, 0, 0    ; call with 0x66
db 0x66, 0xE9, 0x10, 0, 0, 0    ; jmp with 0x66
db 0x66, 0x0F, 0x84, 0x10, 0, 0, 0 ; je with 0x66
db 0x48, 0xE8, 0x10, 0, 0, 0    ; call with REX.W
db 0x66, 0xFF, 0xD0             ; call ax
db 0x66, 0xC2, 0x08, 0x00       ; ret 8 with 0x66
db 0x48, 0x63, 0xC1             ; movsxd rax, ecx
db 0x63, 0xC1                   ; movsxd eax, ecx
db 0x66, 0x63, 0xC1             ; movsxd ax, cx

; ---- Opcodes that 64-bit code refuses -----------------------------------------------------

db 0x06, 0x07, 0x0E, 0x16, 0x17, 0x1E, 0x1F, 0x27, 0x2F, 0x37, 0x3F, 0x60, 0x61
db 0x82, 0xC0, 0x01
db 0xCE, 0xD4, 0x0A, 0xD5, 0x0A, 0xD6
db 0x62, 0x00
db 0x9A, 0, 0, 0, 0, 0, 0
db 0xEA, 0, 0, 0, 0, 0, 0
db 0x0F, 0x24, 0x0F, 0x26  ; the test-register moves
db 0x90
