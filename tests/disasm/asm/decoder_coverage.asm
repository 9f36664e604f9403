; Varied x86 code for the decoder's comparison with an independent decoder: every opcode map,
; every operand method, 16-bit and 32-bit addressing. Assembled twice, with BITS=16 and BITS=32.

bits BITS

%include "coverage_shared.inc"

; ---- Operand lists ------------------------------------------------------------------------

%define MEM32_LIST [eax], [ebx+8], [ebp-4], [esi+0x1000], [eax+ecx*4], [ebx+esi*8+0x12345678], \
                   [dword 0x401000], [esp], [esp+4], [ebp], [ecx*2+5], [edi+edx-0x80]
%define MEM16_LIST [bx+si], [bx+di+8], [bp+si-2], [bp+di+0x100], [si], [di], [bp+4], [bx], [word 0x1234]

; op size mem for every memory operand of both address sizes
%macro each_mem 2-*
  %define %%op %1
  %rotate 1
  %rep %0 - 1
    %%op %1
    %rotate 1
  %endrep
%endmacro

%macro with_mems 1
  each_mem %1, MEM32_LIST
  each_mem %1, MEM16_LIST
%endmacro

; ---- General-purpose instructions ---------------------------------------------------------

%macro alu_forms 1
  %1 al, cl
  %1 ax, dx
  %1 eax, ebx
  %1 bl, 0x12
  %1 cx, 0x1234
  %1 ecx, 0x12345678
  %1 edx, -3
  %1 dx, 5
  %1 al, 0x7F
  %1 ax, 0x1234
  %1 eax, 0x12345678
  %1 byte [ebx+8], 3
  %1 word [bx+si], 0x1234
  %1 dword [ebp-4], 0x12345678
  %1 dword [esi], -1
  %1 [eax+ecx*4], dl
  %1 [bp+di+0x100], si
  %1 edi, [ebx+esi*8+0x12345678]
  %1 bh, [0x1234]
  %1 [esp+4], esi
  lock %1 [edi], eax
%endmacro

alu_forms add
alu_forms or
alu_forms adc
alu_forms sbb
alu_forms and
alu_forms sub
alu_forms xor
db 0x38, 0x0B           ; cmp [ebx], cl without lock
cmp eax, [ebx]
cmp byte [esi], 7
cmp ax, 0x1234

%macro mov_from_mem 1
  mov eax, %1
  mov %1, cx
  mov byte %1, 0x55
  mov dword %1, 0x41424344
  lea esi, %1
  test %1, bl
  inc word %1
  dec dword %1
  not byte %1
  neg dword %1
  mul byte %1
  imul word %1
  div dword %1
  idiv byte %1
  push dword %1
  pop word %1
  xchg %1, edx
%endmacro
with_mems mov_from_mem

%assign r 0
%rep 8
  inc eax
  dec cx
  push edx
  pop ebx
  xchg esi, eax
  bswap edi
  %assign r r+1
%endrep
inc ax
dec ebp
push si
pop di
xchg ax, cx
nop
pause
mov al, 0x12
mov ah, 0x34
mov bh, 0x80
mov cx, 0x1234
mov edi, 0x12345678
mov eax, 0x41424344
mov al, [dword 0x12345678]
mov eax, [dword 0x401000]
mov [dword 0x401000], al
mov [0x1234], ax
mov ax, ds
mov es, ax
mov ss, [ebx]
mov [esi], fs
mov gs, [bx+si]
mov eax, cr0
mov cr3, eax
mov cr4, edx
mov ebx, dr7
mov dr0, ecx
mov eax, tr6
mov tr7, edi
push es
push cs
push ss
push ds
push fs
push gs
pop es
pop ss
pop ds
pop fs
pop gs
push 5
push -7
push 0x1234
push dword 0x12345678
push word 0x1234
imul eax, ebx, 5
imul cx, [bx+si], 0x1234
imul edx, [ebp-4], 0x12345678
imul esi, [eax]
test al, 3
test ax, 0x1234
test eax, 0x12345678
test byte [ebx], 0x80
test dword [ebp-8], 0x10000
xchg al, [edi]
xchg [bp+si], dx

%macro shifts 1
  %1 al, 1
  %1 ax, cl
  %1 eax, 5
  %1 byte [ebx], 1
  %1 word [bp+si], cl
  %1 dword [esi+4], 7
%endmacro
shifts rol
shifts ror
shifts rcl
shifts rcr
shifts shl
shifts shr
shifts sar
db 0xD0, 0xF0           ; sal by the /6 row

shld eax, ebx, 4
shld [ebx], cx, cl
shrd edx, esi, 31
shrd [bp+di], ax, cl

%macro bit_ops 1
  %1 eax, ebx
  %1 [ebx], cx
  %1 dword [esi], 5
  %1 ax, 15
%endmacro
bit_ops bt
bit_ops bts
bit_ops btr
bit_ops btc
lock bts dword [eax], 3
lock btr [edi], edx
bsf eax, [ebx]
bsr cx, dx
popcnt eax, ebx
popcnt cx, [bx+si]
lzcnt edx, [esi]
movzx eax, byte [ebx]
movzx ecx, word [bp+si]
movzx dx, al
movsx eax, bl
movsx esi, word [edi]
movsx bx, byte [0x1234]
xadd [ebx], eax
lock xadd [esi], cl
cmpxchg [edi], ebx
lock cmpxchg [eax], dl
cmpxchg8b [ebx]
lock cmpxchg8b [esi+8]
movbe eax, [ebx]
movbe [esi], cx
crc32 eax, bl
crc32 eax, word [ebx]
crc32 edx, dword [esi]

%assign cc 0
%rep 16
  db 0x70 + cc, 0x10
  db 0x0F, 0x90 + cc, 0xC0 + cc % 8
  db 0x0F, 0x90 + cc, 0x03
  db 0x0F, 0x40 + cc, 0xC1
  db 0x0F, 0x40 + cc, 0x46, 0x08
  %assign cc cc+1
%endrep
%if BITS == 32
  %assign cc 0
  %rep 16
    db 0x0F, 0x80 + cc
    dd 0x100
    %assign cc cc+1
  %endrep
%else
  %assign cc 0
  %rep 16
    db 0x0F, 0x80 + cc
    dw 0x100
    %assign cc cc+1
  %endrep
%endif

label1:
jmp short label1
jmp label1
jmp near label2
call label2
call eax
call [ebx]
call word [bx+si]
jmp dword [esi+4]
jmp 0x1234:0x5678
call dword 0x10:0x401000
call far [ebx]
jmp far [bp+si]
loop label1
loope label1
loopne label1
jecxz label1
jcxz label1
label2:
ret
ret 8
retf
retf 0x10
int3
int 0x21
int 0x20
into
iret
iretd
db 0xF1                 ; int1
db 0xD6                 ; salc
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
cmpsb
cmpsw
cmpsd
stosb
stosw
stosd
lodsb
lodsw
lodsd
scasb
scasw
scasd
rep movsd
rep stosb
repe cmpsb
repne scasw
es movsb
fs lodsd
a16 movsb
a32 stosd
pusha
pushad
popa
popad
pushf
pushfd
popf
popfd
cbw
cwde
cwd
cdq
xlatb
a16 xlatb
a32 xlatb
aaa
aas
daa
das
aam
aam 16
aad
aad 7
bound eax, [ebx]
bound cx, [bx+si]
arpl [ebx], ax
arpl cx, dx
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
les eax, [ebx]
lds cx, [bx+si]
lss esp, [esi]
lfs edx, [edi+4]
lgs ax, [ebp-2]
cpuid
rdtsc
rdtscp
rdmsr
wrmsr
rdpmc
sysenter
sysexit
syscall
ud2
rsm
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
  lsl cx, %1
  prefetchnta %1
  prefetcht0 %1
  prefetcht1 %1
  prefetcht2 %1
  prefetch %1
  prefetchw %1
  fxsave %1
  fxrstor %1
  ldmxcsr %1
  stmxcsr %1
  xsave %1
  xrstor %1
  clflush %1
  nop dword %1
  nop word %1
  vmptrld %1
  vmptrst %1
  vmclear %1
  vmxon %1
%endmacro
with_mems system_mem
smsw eax
lmsw ax
sldt ax
str eax
lldt dx
ltr cx
lar eax, ebx
lsl edx, ecx
nop eax
nop cx
vmread [ebx], eax
vmread eax, ecx
vmwrite eax, [esi]
vmwrite ecx, edx
invept eax, [ebx]
invvpid edx, [esi+4]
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
fstcw [ebx]
fstenv [esi]
fsave [edi]
fstsw [eax]

; ---- MMX, SSE and their successors ----------------------------------------------------------

%macro mmx_and_sse 1
  %1 mm0, mm7
  %1 mm3, [ebx+8]
  %1 xmm1, xmm6
  %1 xmm2, [bx+si]
%endmacro
%macro sse_only 1
  %1 xmm0, xmm7
  %1 xmm5, [esi+ecx*2]
  %1 xmm3, [bp+4]
%endmacro

each_mem mmx_and_sse, MMX_SSE2_OPS

each_mem sse_only, SSE_OPS

%macro sse_imm 1
  %1 xmm1, xmm2, 3
  %1 xmm4, [ebx], 0x1B
%endmacro
each_mem sse_imm, SSE_IMM_OPS

pshufw mm1, mm2, 0x1B
pshufw mm3, [esi], 5
palignr mm0, mm1, 4
movd mm0, eax
movd mm1, [ebx]
movd eax, mm2
movd [esi], mm3
movd xmm0, ecx
movd xmm1, [edi]
movd edx, xmm2
movd [eax], xmm3
movq mm0, mm1
movq mm2, [ebx]
movq [esi], mm3
movq xmm0, xmm1
movq xmm2, [ebx]
movq [edi], xmm4
movdq2q mm1, xmm2
movq2dq xmm3, mm4
pmovmskb eax, mm1
pmovmskb edx, xmm2
movmskps eax, xmm1
movmskpd ecx, xmm3
maskmovq mm0, mm1
maskmovdqu xmm2, xmm3
movntq [ebx], mm0
movntdq [esi], xmm1
movntps [edi], xmm2
movntpd [eax], xmm3
movnti [ebx], eax
movntdqa xmm1, [esi]
movntsd [ebx], xmm1
movntss [esi], xmm2
lddqu xmm3, [edi]
movlps xmm0, [ebx]
movlps [esi], xmm1
movlpd xmm2, [edi]
movlpd [eax], xmm3
movhps xmm4, [ebx]
movhps [esi], xmm5
movhpd xmm6, [edi]
movhpd [eax], xmm7
movhlps xmm1, xmm2
movlhps xmm3, xmm4
cvtpi2ps xmm0, mm1
cvtpi2pd xmm2, [ebx]
cvtsi2ss xmm3, eax
cvtsi2sd xmm4, [esi]
cvttps2pi mm0, xmm1
cvttpd2pi mm2, [ebx]
cvttss2si eax, xmm3
cvttsd2si edx, [esi]
cvtps2pi mm4, xmm5
cvtpd2pi mm6, xmm7
cvtss2si ecx, [edi]
cvtsd2si ebx, xmm0
pinsrw mm1, eax, 2
pinsrw xmm2, [ebx], 5
pextrw eax, mm3, 1
pextrw edx, xmm4, 7
pextrb eax, xmm1, 3
pextrb [ebx], xmm2, 15
pextrw [esi], xmm3, 2
pextrd ecx, xmm4, 1
pextrd [edi], xmm5, 3
extractps eax, xmm6, 2
pinsrb xmm1, eax, 4
pinsrb xmm2, [ebx], 9
pinsrd xmm3, ecx, 2
pinsrd xmm4, [esi], 1
psrlw mm1, 3
psraw mm2, 4
psllw mm3, 5
psrld mm4, 6
psrad mm5, 7
pslld mm6, 8
psrlq mm7, 9
psllq mm0, 10
psrlw xmm1, 3
psraw xmm2, 4
psllw xmm3, 5
psrld xmm4, 6
psrad xmm5, 7
pslld xmm6, 8
psrlq xmm7, 9
psrldq xmm0, 10
psllq xmm1, 11
pslldq xmm2, 12
extrq xmm1, 4, 8
extrq xmm2, xmm3
pfadd mm0, mm1
pfmul mm2, [ebx]
pfsub mm3, mm4
pfcmpeq mm5, mm6
pi2fd mm7, mm0
pavgusb mm1, mm2
db 0x0F, 0x0F, 0x1E, 0xB7   ; pmulhrw mm3, [esi]
