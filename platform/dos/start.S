# Start-up of a .COM program. MS-DOS enters at 100h with CS = DS = ES = SS =
# the program segment prefix and the largest free block given to the program.
#
# The compiled code is 386 code, so the first instructions here are 8086
# instructions only: they make sure the processor is a 386 or later and that
# the block holds code, data and stack before anything is written or any 386
# instruction runs. Otherwise the program says what it needs, in one line on
# standard error (the screen, even when standard output is redirected), and
# ends with an MS-DOS error number as its exit code, having changed nothing.
#include "dos_registers_layout.h"
    .code16
    .section .startup, "ax"
    .globl _start
_start:
    cld
    # The stack MS-DOS gave may lie past a block under 64 KiB (DOSBox starts
    # every .COM with SP at FFFEh): it is moved to the block's top first, as
    # MS-DOS itself places it, so that not even the checks write outside.
    movw 2, %ax
    movw %cs, %dx
    subw %dx, %ax                   # paragraphs in the block
    cmpw $0x1000, %ax
    jae 1f
    movb $4, %cl
    shlw %cl, %ax
    movw %ax, %sp
1:
    # FLAGS bits 12-15 cannot be cleared on an 8086, 8088, V20 or 80186, and
    # cannot be set on a 286 in real mode; a 386 lets at least one of them
    # change (NT does even in virtual-8086 mode).
    pushfw
    popw %bx                        # the flags as MS-DOS left them
    movw %bx, %ax
    andb $0x0F, %ah
    pushw %ax
    popfw
    pushfw
    popw %ax                        # bits 12-15 after clearing them
    movw %bx, %cx
    orb $0xF0, %ch
    pushw %cx
    popfw
    pushfw
    popw %cx                        # bits 12-15 after setting them
    pushw %bx
    popfw
    andb $0xF0, %ah
    cmpb $0xF0, %ah
    je NeedsA386
    testb $0xF0, %ch
    jz NeedsA386

    # The word at offset 2 of the program segment prefix is the segment just
    # past the block MS-DOS gave; it must hold ProgramParagraphs, and the
    # block is then cut down to exactly that (ES is the prefix's segment).
    movw %cs, %ax
    movw 2, %dx
    subw %ax, %dx
    cmpw $ProgramParagraphs, %dx
    jb NeedsMemory
    movw $ProgramParagraphs, %bx
    movb $0x4A, %ah
    int $0x21
    jc NeedsMemory

    movl $StackTop, %esp            # the compiled code addresses with ESP: clear its top half

    movw $BssStart, %di             # zero the uninitialised data
    movw $BssEnd, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb

    movw $0x2523, %ax               # Ctrl-C / Ctrl-Break: end with exit code 255
    movw $CtrlBreakHandler, %dx
    int $0x21
    movw $0x2524, %ax               # critical errors: fail the request, never prompt
    movw $CriticalErrorHandler, %dx
    int $0x21

    calll DosStart                  # never returns
    hlt

NeedsA386:
    movw $ProcessorRefusal, %si
    jmp Refuse
NeedsMemory:
    movw $MemoryRefusal, %si
# SI: the exit code, then the rest of the line behind the program's name.
Refuse:
    movw $ProgramName, %dx
    call WriteToStandardError
    leaw 1(%si), %dx
    call WriteToStandardError
    movb (%si), %al
    movb $0x4C, %ah
    int $0x21

# Writes the zero-terminated text at DX on handle 2 (8086 instructions only).
WriteToStandardError:
    movw %dx, %di
1:  cmpb $0, (%di)
    je 2f
    incw %di
    jmp 1b
2:  movw %di, %cx
    subw %dx, %cx
    movw $2, %bx
    movb $0x40, %ah
    int $0x21
    ret

CtrlBreakHandler:
    movw $0x4CFF, %ax
    int $0x21

# DI low byte holds the critical-error code; remembered so that the failed
# request can report 150 plus that code instead of the generic "fail" error.
CriticalErrorHandler:
    movw %di, %cs:CriticalErrorCode
    movb $1, %cs:CriticalErrorPending
    movb $3, %al
    iret

# The refusals: exit code, then the text. 11 is MS-DOS's "invalid format"
# (the program's code is not for this processor), 8 its "insufficient memory".
# The memory needed is the block's size in KiB, two digits worked out by the
# linker script.
    .section .rodata.startup, "a"
ProcessorRefusal:
    .byte 11
    .asciz " needs an 80386 or later processor\r\n"
MemoryRefusal:
    .byte 8
    .ascii " needs "
    .byte ProgramKiBTens, ProgramKiBUnits
    .asciz " KiB of memory\r\n"

    .section .data
    .globl CriticalErrorCode, CriticalErrorPending
CriticalErrorCode:
    .word 0
CriticalErrorPending:
    .byte 0
# Int21(regs): INT 21h with every register of the record loaded, every
# register and the flags stored back. The record's address arrives in EAX.
    .text
    .globl Int21
Int21:
    pushl %ebp
    pushl %esi
    pushl %edi
    pushl %ebx
    movl %eax, %esi                 # the record (near: our segment)
    pushw %ds
    pushw %si
    movw DOS_REGS_BX(%si), %bx
    movw DOS_REGS_CX(%si), %cx
    movw DOS_REGS_DX(%si), %dx
    movw DOS_REGS_BP(%si), %bp
    movw DOS_REGS_DI(%si), %di
    movw DOS_REGS_ES(%si), %es
    movw DOS_REGS_AX(%si), %ax
    pushw DOS_REGS_DS(%si)
    pushw DOS_REGS_SI(%si)
    popw %si
    popw %ds
    int $0x21
    pushfw
    pushw %ds
    pushw %si
    pushw %ss                       # SS is our segment in a .COM
    popw %ds
    movw %sp, %si
    movw 6(%si), %si                # the record again
    movw %ax, DOS_REGS_AX(%si)
    movw %bx, DOS_REGS_BX(%si)
    movw %cx, DOS_REGS_CX(%si)
    movw %dx, DOS_REGS_DX(%si)
    movw %bp, DOS_REGS_BP(%si)
    movw %di, DOS_REGS_DI(%si)
    movw %es, DOS_REGS_ES(%si)
    popw DOS_REGS_SI(%si)
    popw DOS_REGS_DS(%si)
    popw DOS_REGS_FLAGS(%si)
    addw $2, %sp
    popw %ds
    pushw %ds                       # the compiled code takes ES = DS
    popw %es
    cld
    popl %ebx
    popl %edi
    popl %esi
    popl %ebp
    retl
