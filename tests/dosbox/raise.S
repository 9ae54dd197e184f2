# RAISE.COM - run a program under a model of what MS-DOS does on Ctrl-C and
# on a critical error, which neither DOSBox nor DOSBox-X ever raises.
#
#   RAISE [/V:MAJOR,MINOR] [/F:FUNCTION[,BX]] [/C:K [/K] | /E:K,AX,DI [/S]] [/Z] C:\BIN\PROG.COM [arguments]
#
# Every number is hexadecimal. RAISE hooks INT 21h for the program and counts
# its requests: all of them, or with /F those of function FUNCTION alone (and
# with that BX, when given); an end of the program (00h, 4Ch) is never one.
#
#   /C:K  At the start of the K-th counted request, before anything of it is
#         done, the program's INT 23h vector is called as MS-DOS calls it on
#         Ctrl-C: on the program's stack, with the request's registers. An
#         IRET, or a RETF with carry clear, and the request goes on; a RETF
#         with carry set ends the program (RAISE then ends with 252).
#   /K    Before that, "^C" and CR LF go to the program's handle 1, as MS-DOS
#         4.0 echoes the key into a standard output that is a file.
#   /E:K,AX,DI  From the K-th counted request on, each counted request raises a
#         critical error instead of being done (a drive that stays not ready):
#         the program's INT 24h vector is called with AH = the kind of error and
#         the actions allowed, AL = the drive, DI = the error code, BP:SI = a
#         block device's header, and MS-DOS's frame on the program's stack: the
#         request's AX, BX, CX, DX, SI, DI, BP, DS, ES and its INT 21h return
#         under the handler's own. What the handler answers, as MS-DOS takes it:
#           3 Fail    the request fails, carry set and AX = 53h ("fail on INT
#                     24h"), where the DOS the program sees is 3.10 or later
#                     and AH bit 3 allows it; elsewhere Fail means Abort;
#           0 Ignore, 1 Retry   the request is done after all; on 3.10 and later
#                     only where AH bit 5 (Ignore) or 4 (Retry) allows it, and
#                     otherwise taken as Fail;
#           2 Abort, or any other answer   the program is ended (RAISE then
#                     ends with 253).
#         A handler may also go back to the program itself, past MS-DOS, as
#         MS-DOS documents for its versions before 3.10; RAISE never sees it.
#   /S    A write (40h) that the handler fails comes back as FreeDOS gives it:
#         carry clear and AX = 0, a count short of the one asked for.
#   /V:MAJOR,MINOR  The program's requests 30h get this version (AL major, AH
#         minor), which also chooses the rules above; else DOS's own.
#   /Z    The program starts with no environment: 0 at PSP:2Ch. For its run the
#         first bytes of segment 0 (the first interrupt vectors) hold the
#         entry "OS=Windows_NT", so that a program that reads segment 0 anyway
#         is seen to.
#
# The program (a .COM, its full name) is loaded with INT 21h 4B01h and started
# by RAISE, so that its prefix can be set up first; its command tail is the
# rest of RAISE's, the blank before it included. RAISE ends with the program's
# exit code, or 252 or 253 as above; when RAISE itself fails it writes one line
# to handle 2 (the screen) and ends with exit code 254.
#
# 8086 instructions only, so it runs under any CPU setting.

#include "../dosmachine/start_program.inc"

        .code16
        .arch   i8086
        .text
        .globl  _start

        .equ    MODE_NONE, 0
        .equ    MODE_BREAK, 1
        .equ    MODE_CRITICAL, 2

.macro  unless condition, target
        j\condition .Lskip\@
        jmp     \target
.Lskip\@:
.endm

_start:
        SHRINK_TO_OWN_BLOCK
        movw    $msg_memory, %dx
        unless  nc, fail

        cld
        movb    0x80, %bl               # the tail should end with CR; make sure
        xorb    %bh, %bh
        movb    $0x0d, 0x81(%bx)
        movw    $0x81, %si

options:
        call    skip_blanks
        cmpb    $'/', %al
        unless  e, program
        movb    1(%si), %al
        orb     $0x20, %al              # lower case
        cmpb    $'z', %al
        je      option_z
        cmpb    $'s', %al
        je      option_s
        cmpb    $'k', %al
        je      option_k
        cmpb    $':', 2(%si)
        unless  e, usage
        addw    $3, %si
        cmpb    $'v', %al
        je      option_v
        cmpb    $'f', %al
        je      option_f
        cmpb    $'c', %al
        je      option_c
        cmpb    $'e', %al
        je      option_e
        jmp     usage

option_z:
        addw    $2, %si
        movb    $1, no_environment
        jmp     option_end
option_s:
        addw    $2, %si
        movb    $1, short_fail
        jmp     option_end
option_k:
        addw    $2, %si
        movb    $1, echo_break
        jmp     option_end
option_v:
        call    hex
        movb    %al, version
        call    comma_hex
        movb    %al, version + 1
        movb    $1, version_given
        jmp     option_end
option_f:
        call    hex
        movb    %al, only_function
        movb    $1, function_given
        cmpb    $',', (%si)
        jne     option_end
        call    comma_hex
        movw    %ax, only_bx
        movb    $1, bx_given
        jmp     option_end
option_c:
        call    hex
        movw    %ax, at_request
        movb    $MODE_BREAK, mode
        jmp     option_end
option_e:
        call    hex
        movw    %ax, at_request
        call    comma_hex
        movw    %ax, error_ax
        call    comma_hex
        movw    %ax, error_di
        movb    $MODE_CRITICAL, mode
option_end:
        cmpb    $' ', (%si)
        unless  be, usage
        jmp     options

program:
        call    take_program

        # The rules are those of the version the program is told.
        cmpb    $0, version_given
        jne     1f
        movb    $0x30, %ah
        int     $0x21
        movw    %ax, version
1:      movw    version, %ax
        xchgb   %al, %ah                # AH major, AL minor
        cmpw    $0x030a, %ax
        jb      2f
        movb    $1, new_rules
2:
        # Load the program, not yet run.
        movw    %cs, %ax
        movw    %ax, load_block + 4
        movw    %ax, load_block + 8
        movw    %ax, load_block + 12
        movw    %sp, saved_sp
        movw    %ss, saved_ss
        movw    program_name, %dx
        movw    $load_block, %bx
        movw    $0x4b01, %ax
        int     $0x21
        cli
        movw    %cs:saved_ss, %ss
        movw    %cs:saved_sp, %sp
        sti
        pushw   %cs
        popw    %ds
        pushw   %cs
        popw    %es
        movw    $msg_exec, %dx
        unless  nc, fail

        # Its prefix (a .COM's code segment): it ends into RAISE, and /Z
        # takes its environment away.
        movw    load_block + 20, %es
        movw    $after_program, %es:0x0a
        movw    %cs, %es:0x0c
        cmpb    $0, no_environment
        je      3f
        movw    $0, %es:0x2c
        xorw    %ax, %ax
        movw    $saved_vectors, %di     # segment 0's first bytes, kept ...
        pushw   %ds
        movw    %ax, %ds
        xorw    %si, %si
        pushw   %cs
        popw    %es
        movw    $8, %cx
        cli
        rep movsw
        popw    %ds
        movw    %ax, %es                # ... and made an environment
        xorw    %di, %di
        movw    $planted, %si
        movw    $8, %cx
        rep movsw
        sti
        pushw   %cs
        popw    %es
3:
        # The hook; RAISE's own requests from here on go to DOS directly.
        movw    $0x3521, %ax
        int     $0x21
        movw    %bx, old_int21
        movw    %es, old_int21 + 2
        pushw   %cs
        popw    %es
        movw    $0x2521, %ax
        movw    $hook, %dx
        int     $0x21

        # Off it goes: its stack, DS = ES = its prefix, AX as DOS left it on
        # top of that stack, a far return to its first instruction.
        movw    %sp, saved_sp
        movw    load_block + 20, %bx
        cli
        movw    load_block + 16, %ss
        movw    load_block + 14, %sp
        sti
        popw    %ax
        pushw   %bx
        pushw   %cs:load_block + 18
        movw    %bx, %ds
        movw    %bx, %es
        lret

# MS-DOS comes back here when the program has ended, with nothing but CS:IP
# to go by.
after_program:
        cli
        movw    %cs:saved_ss, %ss
        movw    %cs:saved_sp, %sp
        sti
        pushw   %cs
        popw    %ds
        pushw   %cs
        popw    %es
        cld
        movw    $0x2521, %ax            # INT 21h as it was
        pushw   %ds
        lds     old_int21, %dx
        pushf
        lcall   *%cs:old_int21
        popw    %ds
        cmpb    $0, no_environment
        je      4f
        xorw    %di, %di                # segment 0 as it was
        movw    %di, %es
        movw    $saved_vectors, %si
        movw    $8, %cx
        cli
        rep movsw
        sti
        pushw   %cs
        popw    %es
4:      movb    $0x4d, %ah              # the program's exit code, in AL
        int     $0x21
        cmpb    $0, aborted
        je      5f
        movb    aborted, %al
5:      movb    $0x4c, %ah
        int     $0x21

usage:
        movw    $msg_usage, %dx
        FAIL_WITH_ZERO_ENDED_LINE

# AX = the hexadecimal number at SI, SI past it; none there ends in usage.
hex:
        xorw    %dx, %dx
        xorw    %cx, %cx
1:      movb    (%si), %al
        subb    $'0', %al
        cmpb    $9, %al
        jbe     2f
        movb    (%si), %al
        orb     $0x20, %al              # lower case
        subb    $'a', %al
        cmpb    $5, %al
        ja      3f
        addb    $10, %al
2:      pushw   %cx
        movb    $4, %cl
        shlw    %cl, %dx
        popw    %cx
        orb     %al, %dl
        incw    %si
        incw    %cx
        jmp     1b
3:      jcxz    4f
        movw    %dx, %ax
        ret
4:      jmp     usage

# A comma at SI, then a number.
comma_hex:
        cmpb    $',', (%si)
        jne     4b
        incw    %si
        jmp     hex

# ---- the hook: the program's INT 21h -----------------------------------------
hook:
        cmpb    $0x4c, %ah
        je      pass
        testb   %ah, %ah
        jz      pass
        cmpb    $0, %cs:function_given
        je      counted
        cmpb    %cs:only_function, %ah
        jne     answer_version
        cmpb    $0, %cs:bx_given
        je      counted
        cmpw    %cs:only_bx, %bx
        jne     answer_version
counted:
        incw    %cs:requests
        cmpb    $MODE_BREAK, %cs:mode
        jne     1f
        pushw   %ax
        movw    %cs:requests, %ax
        cmpw    %cs:at_request, %ax
        popw    %ax
        je      ctrl_c
        jmp     answer_version
1:      cmpb    $MODE_CRITICAL, %cs:mode
        jne     answer_version
        pushw   %ax
        movw    %cs:requests, %ax
        cmpw    %cs:at_request, %ax
        popw    %ax
        unless  b, critical_error
answer_version:
        cmpb    $0x30, %ah
        jne     pass
        cmpb    $0, %cs:version_given
        je      pass
        movw    %cs:version, %ax
        xorw    %bx, %bx
        xorw    %cx, %cx
        iret
pass:
        ljmp    *%cs:old_int21

# Ctrl-C, taken once, as the key press is.
ctrl_c:
        movb    $MODE_NONE, %cs:mode
        cmpb    $0, %cs:echo_break
        je      2f
        pushw   %ax
        pushw   %bx
        pushw   %cx
        pushw   %dx
        pushw   %ds
        pushw   %cs
        popw    %ds
        movw    $0x4000, %ax
        movw    $1, %bx
        movw    $4, %cx
        movw    $caret_c, %dx
        pushf
        lcall   *%cs:old_int21
        popw    %ds
        popw    %dx
        popw    %cx
        popw    %bx
        popw    %ax
2:      pushw   %ds
        pushw   %si
        xorw    %si, %si
        movw    %si, %ds
        movw    0x23 * 4, %si
        movw    %si, %cs:vector
        movw    0x23 * 4 + 2, %si
        movw    %si, %cs:vector + 2
        popw    %si
        popw    %ds
        movw    %sp, %cs:sp_before
        pushf
        lcall   *%cs:vector
        # An IRET took the flags off the stack, a RETF left them there; the
        # carry a RETF comes back with asks for the end.
        movb    $0, %cs:carry_back
        jnc     1f
        movb    $1, %cs:carry_back
1:      cmpw    %cs:sp_before, %sp
        je      answer_version
        addw    $2, %sp
        cmpb    $0, %cs:carry_back
        je      answer_version
        movb    $252, %cs:aborted
        movw    $0x4c00, %ax
        jmp     pass

critical_error:
        pushw   %es
        pushw   %ds
        pushw   %bp
        pushw   %di
        pushw   %si
        pushw   %dx
        pushw   %cx
        pushw   %bx
        pushw   %ax
        xorw    %ax, %ax
        movw    %ax, %ds
        movw    0x24 * 4, %ax
        movw    %ax, %cs:vector
        movw    0x24 * 4 + 2, %ax
        movw    %ax, %cs:vector + 2
        movw    %cs:error_ax, %ax
        movw    %cs:error_di, %di
        movw    %cs, %bp
        movw    $device_header, %si
        pushf
        lcall   *%cs:vector
        movb    %al, %cs:answer
        popw    %ax
        popw    %bx
        popw    %cx
        popw    %dx
        popw    %si
        popw    %di
        popw    %bp
        popw    %ds
        popw    %es
        cmpb    $3, %cs:answer
        je      answer_fail
        cmpb    $0, %cs:answer
        je      answer_ignore
        cmpb    $1, %cs:answer
        je      answer_retry
        jmp     abort
answer_ignore:
        cmpb    $0, %cs:new_rules
        je      pass
        testb   $0x20, %cs:error_ax + 1
        jnz     pass
        jmp     answer_fail
answer_retry:
        cmpb    $0, %cs:new_rules
        je      pass
        testb   $0x10, %cs:error_ax + 1
        jnz     pass
answer_fail:
        cmpb    $0, %cs:new_rules
        je      abort
        testb   $0x08, %cs:error_ax + 1
        jz      abort
        pushw   %bp
        movw    %sp, %bp
        cmpb    $0, %cs:short_fail
        je      1f
        cmpb    $0x40, %ah
        jne     1f
        andb    $0xfe, 6(%bp)           # no carry: nothing written, as a short count
        popw    %bp
        xorw    %ax, %ax
        iret
1:      orb     $1, 6(%bp)              # the carry in the flags of its INT 21h
        popw    %bp
        movw    $0x53, %ax
        iret
abort:
        movb    $253, %cs:aborted
        movw    $0x4c00, %ax
        jmp     pass

        START_PROGRAM_ROUTINES

msg_usage:
        .asciz  "RAISE: usage: RAISE [/V:MAJOR,MINOR] [/F:FUNCTION[,BX]] [/C:K [/K] | /E:K,AX,DI [/S]] [/Z] PROGRAM.COM [arguments]\r\n"
msg_memory:
        .asciz  "RAISE: cannot shrink its memory block\r\n"
msg_exec:
        .asciz  "RAISE: cannot load the program\r\n"
planted:
        .ascii  "OS=Windows_NT\0\0\0"
caret_c:
        .ascii  "^C\r\n"

        .balign 2
# A block device's header, for BP:SI: no next driver, attribute 0.
device_header:
        .word   0xffff, 0xffff, 0, 0, 0
        .byte   1
        .space  7
old_int21:
        .word   0, 0
vector:
        .word   0, 0
version:
        .word   0
only_bx:
        .word   0
at_request:
        .word   0
requests:
        .word   0
error_ax:
        .word   0
error_di:
        .word   0
sp_before:
        .word   0
mode:
        .byte   MODE_NONE
function_given:
        .byte   0
only_function:
        .byte   0
bx_given:
        .byte   0
version_given:
        .byte   0
new_rules:
        .byte   0
no_environment:
        .byte   0
short_fail:
        .byte   0
echo_break:
        .byte   0
carry_back:
        .byte   0
answer:
        .byte   0
aborted:
        .byte   0
        .balign 2
saved_vectors:
        .space  16
# INT 21h 4B01h's block: the environment (0: a copy of RAISE's), the tail,
# the two FCBs, then what DOS fills in: the program's SS:SP and CS:IP.
load_block:
        .word   0
        .word   tail, 0
        .word   0x5c, 0
        .word   0x6c, 0
        .word   0, 0
        .word   0, 0
        START_PROGRAM_DATA
        .space  512
stack_top:
