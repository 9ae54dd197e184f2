# WRITETO.COM - run a program with its standard output on a new file.
#
#   WRITETO C:\OUT\C0001.OUT C:\BIN\PROG.COM [arguments]
#
# Creates the file (or empties it), puts it on handle 1 and runs the program
# (a full name with its extension) with EXEC, its command tail being
# everything after its name, the blank before it included, as the shell
# would give it. When the program ends (INT 21h 4Ch) its handle 1 is closed
# for it, just before DOS ends it. WRITETO ends with the program's exit code;
# when WRITETO itself fails it writes one line to handle 2 (the screen) and
# ends with exit code 254.
#
# Under DOSBox-X this takes the place of the shell's '>': DOSBox-X (the npm
# package emulators 8.4.2) often dies when DOS_Terminate closes a file the
# ending program had written to ("RuntimeError: null function or function
# signature mismatch" in DOS_CloseFile), and never when the program closed it
# before. The program sees the same standard output as with '>': a file, not
# a device.
#
# 8086 instructions only, so it runs under any CPU setting.

#include "start_program.inc"

        .code16
        .arch   i8086
        .text
        .globl  _start
_start:
        START_WITH_FILE_AND_PROGRAM

        call    take_program            # the program

        movb    $0x3c, %ah              # create, normal attributes (DX: the file)
        xorw    %cx, %cx
        int     $0x21
        movw    $msg_create, %dx
        jc      fail
        movw    %ax, %bx
        movw    $1, %cx
        movb    $0x46, %ah              # force BX onto handle 1
        int     $0x21
        movw    $msg_force, %dx
        jc      fail
        movb    $0x3e, %ah              # the first handle is not needed now
        int     $0x21

        # Our INT 21h handler in front of DOS's while the program runs.
        movw    $0x3521, %ax
        int     $0x21
        movw    %bx, old_int21
        movw    %es, old_int21 + 2
        pushw   %cs
        popw    %es
        movw    $0x2521, %ax
        movw    $int21_handler, %dx
        int     $0x21

        call    exec_program
        pushf                           # EXEC's carry
        pushw   %ds
        movw    $0x2521, %ax            # DOS's handler back
        ldsw    old_int21, %dx
        int     $0x21
        popw    %ds
        popf
        movw    $msg_exec, %dx
        jnc     ran
        jmp     fail

ran:
        movb    $0x4d, %ah              # the program's exit code, in AL
        int     $0x21
        movb    $0x4c, %ah
        int     $0x21

# INT 21h while the program runs: when it ends (4Ch), its standard output is
# closed first, as if it had closed it itself; then DOS's handler takes over.
int21_handler:
        cmpb    $0x4c, %ah
        jne     1f
        pushw   %ax
        pushw   %bx
        movb    $0x3e, %ah
        movw    $1, %bx
        pushf
        lcallw  *%cs:old_int21
        popw    %bx
        popw    %ax
1:      ljmpw   *%cs:old_int21

        START_PROGRAM_ROUTINES

        .section .rodata
msg_usage:
        .ascii  "WRITETO: usage: WRITETO FILE PROGRAM.COM [arguments]\r\n"
msg_memory:
        .ascii  "WRITETO: cannot shrink its memory block\r\n"
msg_create:
        .ascii  "WRITETO: cannot create the file\r\n"
msg_force:
        .ascii  "WRITETO: cannot put the file on standard output\r\n"
msg_exec:
        .ascii  "WRITETO: cannot run the program\r\n"

        .data
        .balign 2
old_int21:
        .word   0, 0
        START_PROGRAM_DATA
        .space  512
stack_top:
