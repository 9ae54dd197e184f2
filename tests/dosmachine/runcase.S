# RUNCASE.COM - run a program and keep its exit code in a file.
#
#   RUNCASE C:\OUT\C0001.RC C:\BIN\PROG.COM [arguments]
#
# Runs the program (a full name with its extension) with EXEC, its command
# tail being everything after its name, the blank before it included, as the
# shell would give it, with the same standard handles (the shell's '>' on the
# RUNCASE line is the program's). Then writes its exit code in decimal and
# CR LF to the file, as 'echo %RC%>FILE' would, and ends with that exit code.
# When RUNCASE itself fails it writes one line to handle 2 and ends with exit
# code 254, leaving no file.
#
# On a real DOS kernel this takes the place of the batch's 256-line ladder of
# 'if errorlevel N', which costs a third of a second a case there.
#
# 8086 instructions only, so it runs under any CPU setting.

#include "start_program.inc"

        .code16
        .arch   i8086
        .text
        .globl  _start
_start:
        START_WITH_FILE_AND_PROGRAM
        movw    %dx, rc_file

        call    take_program            # the program
        call    exec_program
        movw    $msg_exec, %dx
        jc      fail

        movb    $0x4d, %ah              # the program's exit code, in AL
        int     $0x21
        movb    %al, exit_code

        # Its decimal digits, then CR LF, backwards from the end of `digits`.
        movw    $digits_end, %di
        movb    $0x0a, -1(%di)
        movb    $0x0d, -2(%di)
        subw    $2, %di
        movb    exit_code, %al
        xorb    %ah, %ah
        movb    $10, %cl
3:      divb    %cl                     # AL = quotient, AH = the digit
        addb    $'0', %ah
        decw    %di
        movb    %ah, (%di)
        xorb    %ah, %ah
        testb   %al, %al
        jnz     3b

        movb    $0x3c, %ah              # create, normal attributes
        xorw    %cx, %cx
        movw    rc_file, %dx
        int     $0x21
        movw    $msg_create, %dx
        jc      fail
        movw    %ax, %bx
        movw    %di, %dx
        movw    $digits_end, %cx
        subw    %di, %cx
        movb    $0x40, %ah
        int     $0x21
        movw    $msg_write, %dx
        jc      fail
        movb    $0x3e, %ah
        int     $0x21

        movb    exit_code, %al
        movb    $0x4c, %ah
        int     $0x21

        START_PROGRAM_ROUTINES

        .section .rodata
msg_usage:
        .ascii  "RUNCASE: usage: RUNCASE FILE PROGRAM.COM [arguments]\r\n"
msg_memory:
        .ascii  "RUNCASE: cannot shrink its memory block\r\n"
msg_exec:
        .ascii  "RUNCASE: cannot run the program\r\n"
msg_create:
        .ascii  "RUNCASE: cannot create the file\r\n"
msg_write:
        .ascii  "RUNCASE: cannot write the file\r\n"

        .data
        .balign 2
rc_file:
        .word   0
exit_code:
        .byte   0
digits:
        .space  5
digits_end:
        START_PROGRAM_DATA
        .space  512
stack_top:
