# Start-up of a .COM program. MS-DOS enters at 100h with CS = DS = ES = SS =
# the program segment prefix and all memory given to the program.
#include "dos_registers_layout.h"
    .code16
    .section .startup, "ax"
    .globl _start
_start:
    cld
    movl $StackTop, %esp            # the compiled code addresses with ESP: clear its top half

    movw $BssStart, %di             # zero the uninitialised data
    movw $BssEnd, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb

    movw $ProgramParagraphs, %bx    # give back all memory past the stack
    movb $0x4A, %ah
    int $0x21

    movw $0x2523, %ax               # Ctrl-C / Ctrl-Break: end with exit code 255
    movw $CtrlBreakHandler, %dx
    int $0x21
    movw $0x2524, %ax               # critical errors: fail the request, never prompt
    movw $CriticalErrorHandler, %dx
    int $0x21

    calll DosStart                  # never returns
    hlt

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
