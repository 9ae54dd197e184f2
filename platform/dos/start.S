# Start-up of a .COM program. MS-DOS enters at 100h with CS = DS = ES = SS =
# the program segment prefix and the largest free block given to the program.
#
# Before anything is written, the block must hold code, data and stack;
# otherwise the program says how much memory it needs, in one line on the
# standard error handle (the screen, even when standard output is redirected),
# and ends with exit code 8, MS-DOS's "insufficient memory", having changed
# nothing.
#
# The compiled code's register model (msp430_abi.S) wants ES = DS = SS and the
# direction flag clear whenever it runs.
#include "dos_registers_layout.h"
    .code16
    .arch i8086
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
    # The word at offset 2 of the program segment prefix is the segment just
    # past the block MS-DOS gave; it must hold ProgramParagraphs, and the
    # block is then cut down to exactly that (ES is the prefix's segment).
    movw %cs, %ax
    movw 2, %dx
    subw %ax, %dx
    cmpw $ProgramParagraphs, %dx
    jb NeedsMemory
    movw $ProgramParagraphs, %bx
    # A block one paragraph over is kept whole: the paragraph left would be a
    # memory control block of no size, and FreeDOS hangs once it has made one.
    movw %dx, %ax
    subw %bx, %ax
    decw %ax
    jnz 2f
    movw %dx, %bx
2:  movb $0x4A, %ah
    int $0x21
    jc NeedsMemory

    movw $StackTop, %sp

    movw $BssStart, %di             # zero the uninitialised data
    movw $BssEnd, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb

    # MS-DOS lets a critical-error handler fail the request from 3.10 on.
    movb $0x30, %ah
    int $0x21
    xchgb %al, %ah                  # AH major, AL minor (MS-DOS 1 gives major 0)
    cmpw $0x030A, %ax
    jb 2f
    movb $1, FailAllowed
2:
    movw $0x2523, %ax               # Ctrl-C / Ctrl-Break: flush, end with exit code 255
    movw $CtrlBreakHandler, %dx
    int $0x21
    movw $0x2524, %ax               # critical errors: fail the request, never prompt
    movw $CriticalErrorHandler, %dx
    int $0x21

    call DosStart                   # never returns
    hlt

# The memory needed is the block's size in KiB, two digits worked out by the
# linker script.
NeedsMemory:
    movw $ProgramName, %dx
    call WriteToStandardError
    movw $MemoryRefusal, %dx
    call WriteToStandardError
    movw $0x4C08, %ax
    int $0x21

# Writes the zero-terminated text at DX on handle 2.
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

# MS-DOS calls it on the program's stack, with the registers of the request
# during which it saw the key: the compiled code gets its segment and the
# direction it needs, and ends the run there (HaltOnBreak: the streams' waiting
# bytes first, then exit code 255). The break's own requests may see another
# key (console writes always look, the others with BREAK ON): that one's IRET
# lets MS-DOS go on with the request, so the break path runs once.
CtrlBreakHandler:
    cmpb $0, %cs:BreakTaken
    je 1f
    iret
1:  movb $1, %cs:BreakTaken
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    cld
    call CtrlBreak                  # never returns

# The failed request reports 150 plus the critical-error code (DI's low byte),
# which the handler records for DosCall and the output check, instead of
# MS-DOS's generic error. Where MS-DOS allows it (3.10 or later, and AH bit 3
# set for this error), the answer is Fail. Elsewhere Fail is not
# an answer DOS knows, and Ignore would report a failure as success: the
# handler then goes back to the program itself, as MS-DOS documents for its
# versions before 3.10, with MS-DOS's registers as they were at the INT 21h,
# the carry set and AX the code. The program's next request above 0Ch (its
# report, on handle 2 or 1) sets MS-DOS's own state right again.
CriticalErrorHandler:
    pushw %ax
    movw %di, %ax
    movb $0, %ah
    addw $150, %ax
    movw %ax, %cs:CriticalError
    popw %ax
    cmpb $0, %cs:FailAllowed
    je 1f
    testb $0x08, %ah
    jz 1f
    movb $3, %al
    iret
1:  addw $6, %sp                    # MS-DOS's own return into itself
    popw %ax                        # the program's registers at its INT 21h
    popw %bx
    popw %cx
    popw %dx
    popw %si
    popw %di
    popw %bp
    popw %ds
    popw %es
    pushw %bp
    movw %sp, %bp
    orb $1, 6(%bp)                  # the carry in the flags its IRET restores
    popw %bp
    movw %cs:CriticalError, %ax
    subw $150 - 19, %ax             # MS-DOS's error number of a critical error
    iret

    .section .rodata.startup, "a"
MemoryRefusal:
    .ascii " needs "
    .byte ProgramKiBTens, ProgramKiBUnits
    .asciz " KiB of memory\r\n"

    .section .data
    .globl CriticalError
CriticalError:                      # 150 + the code, for the request under way; 0: none
    .word 0
FailAllowed:
    .byte 0
BreakTaken:
    .byte 0
