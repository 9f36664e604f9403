; A small Windows image laid out by hand: headers, a code section and a read-only data section
; with an import directory (KERNEL32.dll by name, USER32.dll by name and by ordinal) and an
; export directory (names, an export by ordinal only, a forwarder). WIDTH 32 gives a PE32 image
; for the i386, WIDTH 64 a PE32+ image for the AMD64; IMAGE_BASE may lie above 4 GiB.
;   nasm -f bin -DWIDTH=64 -DIMAGE_BASE=0x140000000 -o image.exe pe_image.asm

%ifndef WIDTH
  %define WIDTH 32
%endif
%ifndef IMAGE_BASE
  %define IMAGE_BASE 0x400000
%endif

%if WIDTH == 64
  %define MAGIC 0x20B
  %define MACHINE 0x8664
  %define ORDINAL_FLAG 0x8000000000000000
  %define CHARACTERISTICS 0x0022
%else
  %define MAGIC 0x10B
  %define MACHINE 0x014C
  %define ORDINAL_FLAG 0x80000000
  %define CHARACTERISTICS 0x0102
%endif

%define RVA(label) ((label) - IMAGE_BASE)

SECTION_ALIGNMENT equ 0x1000
FILE_ALIGNMENT equ 0x200
TEXT_RVA equ 0x1000
RDATA_RVA equ 0x2000

; An address slot of the image: a doubleword in PE32, a quadword in PE32+.
%macro slot 1
  %if WIDTH == 64
    dq %1
  %else
    dd %1
  %endif
%endmacro

section headers start=0 vstart=IMAGE_BASE
dos_header:
    db 'MZ'
    dw 0x80, 1, 0, 4, 0x10, 0xFFFF, 0, 0xB8, 0, 0, 0, 0x40
    times 0x3C - ($ - $$) db 0
    dd pe_signature - dos_header
    times 0x80 - ($ - $$) db 0

pe_signature:
    db 'PE', 0, 0
    dw MACHINE
    dw 2                                ; sections
    dd 0x5F000000                       ; time stamp
    dd 0, 0                             ; no COFF symbols
    dw optional_header_end - optional_header
    dw CHARACTERISTICS

optional_header:
    dw MAGIC
    db 14, 0                            ; linker version
    dd FILE_ALIGNMENT                   ; size of code
    dd FILE_ALIGNMENT                   ; size of initialised data
    dd 0
    dd RVA(start)
    dd TEXT_RVA
%if WIDTH == 64
    dq IMAGE_BASE
%else
    dd RDATA_RVA
    dd IMAGE_BASE
%endif
    dd SECTION_ALIGNMENT, FILE_ALIGNMENT
    dw 6, 0, 0, 0, 6, 0                 ; system, image and subsystem versions
    dd 0
    dd 0x3000                           ; size of image
    dd 0x200                            ; size of headers
    dd 0                                ; checksum
    dw 3                                ; console subsystem
    dw 0
    slot 0x100000                       ; stack reserve
    slot 0x1000                         ; stack commit
    slot 0x100000                       ; heap reserve
    slot 0x1000                         ; heap commit
    dd 0                                ; loader flags
    dd 16                               ; data directories
    dd RVA(export_directory), export_directory_end - export_directory
    dd RVA(import_directory), import_directory_end - import_directory
    times 10 dd 0, 0
    dd RVA(import_address_table), import_address_table_end - import_address_table
    times 3 dd 0, 0
optional_header_end:

section_table:
    db '.text', 0, 0, 0
    dd text_end - text_start, TEXT_RVA, FILE_ALIGNMENT, 0x200
    dd 0, 0
    dw 0, 0
    dd 0x60000020
    db '.rdata', 0, 0
    dd rdata_end - rdata_start, RDATA_RVA, FILE_ALIGNMENT, 0x400
    dd 0, 0
    dw 0, 0
    dd 0x40000040
    times 0x200 - ($ - $$) db 0

section .text start=0x200 vstart=IMAGE_BASE+TEXT_RVA
%if WIDTH == 64
bits 64
text_start:
start:
    sub rsp, 40
    mov ecx, 3
    call fixture_add
    mov ecx, eax
    lea rdx, [rel greeting]
    call [rel iat_exit_process]
    add rsp, 40
    ret
fixture_add:
    lea eax, [rcx + 1]
    ret
first_of_table:                         ; through a quadword that holds a named address
    mov rax, [rel pointer_to_table]
    mov eax, [rax]
    ret
%else
bits 32
text_start:
start:
    push 3
    call fixture_add
    push eax
    call [iat_exit_process]
    ret
fixture_add:
    mov eax, [esp + 4]
    inc eax
    ret
%endif
text_end:
    times 0x200 - ($ - $$) db 0

section .rdata start=0x400 vstart=IMAGE_BASE+RDATA_RVA
rdata_start:
import_directory:
    dd RVA(lookup_kernel32), 0, 0, RVA(name_kernel32), RVA(iat_kernel32)
    dd RVA(lookup_user32), 0, 0, RVA(name_user32), RVA(iat_user32)
    dd 0, 0, 0, 0, 0
import_directory_end:
    align 8, db 0

lookup_kernel32:
    slot RVA(hint_exit_process)
    slot RVA(hint_get_std_handle)
    slot 0
lookup_user32:
    slot ORDINAL_FLAG | 0x1E
    slot RVA(hint_message_box)
    slot 0

import_address_table:
iat_kernel32:
iat_exit_process:
    slot RVA(hint_exit_process)
iat_get_std_handle:
    slot RVA(hint_get_std_handle)
    slot 0
iat_user32:
    slot ORDINAL_FLAG | 0x1E
iat_message_box:
    slot RVA(hint_message_box)
    slot 0
import_address_table_end:

hint_exit_process:
    dw 0x167
    db 'ExitProcess', 0
    align 2, db 0
hint_get_std_handle:
    dw 0x2D5
    db 'GetStdHandle', 0
    align 2, db 0
hint_message_box:
    dw 0x285
    db 'MessageBoxA', 0
name_kernel32:
    db 'KERNEL32.dll', 0
name_user32:
    db 'USER32.dll', 0
    align 4, db 0

; Ordinals 5 to 8: two named functions, one export by ordinal only and a named forwarder.
export_directory:
    dd 0, 0x5F000000
    dw 0, 0
    dd RVA(dll_name)
    dd 5                                ; ordinal base
    dd 4                                ; functions
    dd 3                                ; names
    dd RVA(export_addresses), RVA(export_names), RVA(export_name_ordinals)
export_addresses:
    dd RVA(fixture_add), RVA(fixture_table), RVA(start), RVA(forwarder_text)
export_names:
    dd RVA(name_add), RVA(name_forward), RVA(name_table)
export_name_ordinals:
    dw 0, 3, 1
dll_name:
    db 'fixture.dll', 0
name_add:
    db 'fixture_add', 0
name_forward:
    db 'fixture_forward', 0
name_table:
    db 'fixture_table', 0
forwarder_text:
    db 'KERNEL32.ExitProcess', 0
export_directory_end:
    align 4, db 0
fixture_table:
    dd 1, 2, 3, 4
pointer_to_table:
    slot fixture_table
greeting:
    db 'Hello from the fixture', 0
rdata_end:
    times 0x200 - ($ - $$) db 0
