# RUNWITH.COM - run a program with its standard output closed or read-only.
#
#   RUNWITH /C C:\BIN\PROG.COM [arguments]
#   RUNWITH /R:C:\FILE.TXT C:\BIN\PROG.COM [arguments]
#   RUNWITH C:\BIN\PROG.COM [arguments]
#
# /C closes handle 1 before the program starts; /R:FILE opens FILE for reading
# only and puts that handle on handle 1; with neither, handle 1 stays as it is.
# The program (a full name with its extension) is started with EXEC, its
# command tail being everything after its name, the blank before it included.
# RUNWITH ends with the program's exit code.  When RUNWITH itself fails it
# writes one line to handle 2 (the screen) and ends with exit code 254.
#
# 8086 instructions only, so it runs under any CPU setting.

#include "../dosmachine/start_program.inc"

        .code16
        .arch   i8086
        .text
        .globl  _start
_start:
        SHRINK_TO_OWN_BLOCK
        movw    $msg_memory, %dx
        movw    $msg_memory_end - msg_memory, %cx
        jc      fail

        cld
        movb    0x80, %bl               # the tail should end with CR; make sure
        xorb    %bh, %bh
        movb    $0x0d, 0x81(%bx)
        movw    $0x81, %si
        call    skip_blanks
        cmpb    $'/', %al
        jne     program

        movb    1(%si), %al
        orb     $0x20, %al              # lower case
        cmpb    $'c', %al
        je      option_close
        cmpb    $'r', %al
        jne     usage
        cmpb    $':', 2(%si)
        jne     usage
        addw    $3, %si
        movw    %si, %dx                # DX = the file's name
        call    word_end
        cmpw    %dx, %si
        je      usage
        cmpb    $0x0d, (%si)
        je      usage
        movb    $0, (%si)
        incw    %si

        movw    $0x3d00, %ax            # open for reading only
        int     $0x21
        movw    $msg_open, %dx
        movw    $msg_open_end - msg_open, %cx
        jc      fail
        movw    %ax, %bx
        movw    $1, %cx
        movb    $0x46, %ah              # force BX onto handle 1
        int     $0x21
        movw    $msg_force, %dx
        movw    $msg_force_end - msg_force, %cx
        jc      fail
        movb    $0x3e, %ah              # the first handle is not needed now
        int     $0x21
        jmp     program

# In the middle, where every failure reaches it with a short jump.
usage:
        movw    $msg_usage, %dx
        movw    $msg_usage_end - msg_usage, %cx
# Write CX bytes at DX to handle 2 and end with exit code 254.
fail:
        movw    $2, %bx
        movb    $0x40, %ah
        int     $0x21
        movw    $0x4cfe, %ax
        int     $0x21

option_close:
        cmpb    $' ', 2(%si)
        ja      usage
        addw    $2, %si
        movw    $1, %bx
        movb    $0x3e, %ah
        int     $0x21
        movw    $msg_close, %dx
        movw    $msg_close_end - msg_close, %cx
        jc      fail

program:
        call    take_program
        call    exec_program
        jnc     ran
        movw    $msg_exec, %dx
        movw    $msg_exec_end - msg_exec, %cx
        jmp     fail

ran:
        movb    $0x4d, %ah              # the program's exit code, in AL
        int     $0x21
        movb    $0x4c, %ah
        int     $0x21

        START_PROGRAM_ROUTINES

msg_usage:
        .ascii  "RUNWITH: usage: RUNWITH [/C | /R:FILE] PROGRAM.COM [arguments]\r\n"
msg_usage_end:
msg_memory:
        .ascii  "RUNWITH: cannot shrink its memory block\r\n"
msg_memory_end:
msg_open:
        .ascii  "RUNWITH: cannot open the file for reading\r\n"
msg_open_end:
msg_force:
        .ascii  "RUNWITH: cannot put the file on standard output\r\n"
msg_force_end:
msg_close:
        .ascii  "RUNWITH: cannot close standard output\r\n"
msg_close_end:
msg_exec:
        .ascii  "RUNWITH: cannot run the program\r\n"
msg_exec_end:

        START_PROGRAM_DATA
        .space  512
stack_top:
