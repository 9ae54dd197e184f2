# HOLE.COM - run a program in a memory block of a given size and show whether
# anything wrote past that block.
#
#   HOLE PARAGRAPHS C:\REPORT.TXT C:\BIN\PROG.COM [arguments]
#
# HOLE takes a block of PARAGRAPHS (decimal) low in conventional memory, and
# below it a small one for the copy of the environment MS-DOS makes for the
# program, then allocates every other free paragraph, fills those with a
# pattern (every word of paragraph P holds P xor 5AA5h) and gives the two
# blocks back. EXEC puts the environment in the first free block that holds it
# (the small one) and the program in the largest (the hole), so the program
# gets exactly PARAGRAPHS and the block past its end is ours. When the program
# has ended HOLE writes the report, four lines:
#
#   block SSSS-EEEE                          the hole: its first paragraph (the
#                                            program's PSP) and the one past it
#   exit code N, termination type T          INT 21h 4Dh, in decimal
#   memory control block at EEEE unchanged   or "changed": the 16 bytes above
#   pattern AAAAA-ZZZZZ unchanged            or "changed at FFFFF-LLLLL"
#
# The pattern line gives the block directly above the hole as addresses of its
# first and last byte, and when any patterned byte changed (in that block or
# in any other) the addresses of the first and the last that did. HOLE ends
# with the program's exit code; when HOLE itself fails it writes one line to
# handle 2 (the screen) and ends with 254. The program gets HOLE's handles:
# the report file is opened only after the program has ended.
#
# 8086 instructions only, so it runs under any CPU setting.

#include "../dosmachine/start_program.inc"

        .code16
        .arch   i8086
        .text
        .globl  _start

# The 8086's conditional jumps reach 127 bytes either way: a farther target
# is reached with a jump around a near JMP, taken unless the condition holds.
.macro  unless condition, target
        j\condition .Lskip\@
        jmp     \target
.Lskip\@:
.endm

_start:
        SHRINK_TO_OWN_BLOCK
        movw    $msg_shrink, %dx
        unless  nc, fail

        cld
        movb    0x80, %bl               # the tail should end with CR; make sure
        xorb    %bh, %bh
        movb    $0x0d, 0x81(%bx)
        movw    $0x81, %si

        # The size of the hole, in decimal.
        call    skip_blanks
        xorw    %bx, %bx                # the value
        xorw    %cx, %cx                # its digits
digits:
        lodsb
        subb    $'0', %al
        cmpb    $9, %al
        ja      digits_done
        xorb    %ah, %ah
        xchgw   %ax, %bx
        movw    $10, %dx
        mulw    %dx
        unless  nc, usage
        addw    %bx, %ax
        unless  nc, usage
        xchgw   %ax, %bx
        incw    %cx
        jmp     digits
digits_done:
        decw    %si
        testw   %cx, %cx
        unless  nz, usage
        testw   %bx, %bx
        unless  nz, usage
        cmpb    $' ', (%si)
        unless  be, usage
        movw    %bx, paragraphs

        # The report's name.
        call    skip_blanks
        movw    %si, report_name
        call    word_end
        cmpw    report_name, %si
        unless  ne, usage
        cmpb    $0x0d, (%si)
        unless  ne, usage
        movb    $0, (%si)
        incw    %si

        # The program, and its tail: the rest of ours, up to the CR.
        call    take_program

        # The environment's block, a block as large to keep it apart from the
        # hole (free neighbours would merge), then the hole. First fit puts
        # each in the lowest free block that holds it.
        movw    $64, %bx
        call    allocate
        movw    %ax, environment_block
        movw    $64, %bx
        call    allocate
        movw    paragraphs, %bx
        call    allocate
        movw    %ax, hole
        addw    paragraphs, %ax
        movw    %ax, hole_end

        # Every other free paragraph, the largest block first.
        movw    $blocks, %di
take_rest:
        movw    $0xffff, %bx
        movb    $0x48, %ah
        int     $0x21
        movw    $msg_allocate, %dx
        unless  c, fail                 # FFFFh paragraphs: never free
        testw   %bx, %bx
        jz      taken
        movw    $msg_blocks, %dx
        cmpw    $blocks_end, %di
        unless  ne, fail
        call    allocate
        movw    %ax, (%di)
        movw    %bx, 2(%di)
        addw    $4, %di
        jmp     take_rest
taken:
        movw    %di, blocks_used

        # One of them must lie directly above the hole.
        movw    hole_end, %ax
        incw    %ax
        movw    $blocks, %si
find_above:
        movw    $msg_layout, %dx
        cmpw    blocks_used, %si
        unless  ne, fail
        cmpw    (%si), %ax
        je      found_above
        addw    $4, %si
        jmp     find_above
found_above:
        addw    2(%si), %ax
        movw    %ax, above_end

        # The pattern: every word of paragraph P holds P xor 5AA5h.
        movw    $blocks, %si
fill_blocks:
        cmpw    blocks_used, %si
        je      filled
        movw    (%si), %dx
        movw    2(%si), %bp
fill_paragraph:
        movw    %dx, %es
        xorw    %di, %di
        movw    %dx, %ax
        xorw    $0x5aa5, %ax
        movw    $8, %cx
        rep stosw
        incw    %dx
        decw    %bp
        jnz     fill_paragraph
        addw    $4, %si
        jmp     fill_blocks
filled:
        pushw   %cs
        popw    %es

        # A copy of the memory control block above the hole.
        movw    hole_end, %ax
        movw    $saved_mcb, %di
        pushw   %ds
        movw    %ax, %ds
        xorw    %si, %si
        movw    $8, %cx
        rep movsw
        popw    %ds

        # The hole and the environment's block go back; then the program.
        movw    hole, %ax
        call    free
        movw    environment_block, %ax
        call    free

        call    exec_program
        cld
        movw    $msg_exec, %dx
        unless  nc, fail

        movb    $0x4d, %ah
        int     $0x21
        movw    %ax, result

        # The control block above the hole, byte for byte.
        movw    hole_end, %ax
        movw    $saved_mcb, %di
        pushw   %ds
        movw    %ax, %ds
        xorw    %si, %si
        movw    $8, %cx
        repe cmpsw
        popw    %ds
        je      mcb_checked
        movb    $1, mcb_changed
mcb_checked:

        # The pattern, paragraph by paragraph.
        movw    $blocks, %si
check_blocks:
        cmpw    blocks_used, %si
        je      checked
        movw    (%si), %dx
        movw    2(%si), %bp
check_paragraph:
        movw    %dx, %es
        xorw    %di, %di
        movw    %dx, %ax
        xorw    $0x5aa5, %ax
        movw    $8, %cx
        repe scasw
        je      paragraph_kept
        xorw    %di, %di                # which of its bytes
compare_byte:
        movb    %al, %bl
        testw   $1, %di
        jz      1f
        movb    %ah, %bl
1:      cmpb    %es:(%di), %bl
        je      byte_kept
        cmpw    $0, first_changed
        jne     2f
        movw    %dx, first_changed
        movw    %di, first_changed_byte
2:      movw    %dx, last_changed
        movw    %di, last_changed_byte
byte_kept:
        incw    %di
        cmpw    $16, %di
        jb      compare_byte
paragraph_kept:
        incw    %dx
        decw    %bp
        jnz     check_paragraph
        addw    $4, %si
        jmp     check_blocks
checked:
        pushw   %cs
        popw    %es

        # The report.
        movw    $report, %di
        movw    $text_block, %si
        call    put_text
        movw    hole, %ax
        call    put_hex
        movb    $'-', %al
        stosb
        movw    hole_end, %ax
        call    put_hex
        movw    $text_exit, %si
        call    put_text
        movb    result, %al
        xorb    %ah, %ah
        call    put_decimal
        movw    $text_type, %si
        call    put_text
        movb    result + 1, %al
        xorb    %ah, %ah
        call    put_decimal
        movw    $text_mcb, %si
        call    put_text
        movw    hole_end, %ax
        call    put_hex
        movw    $text_unchanged, %si
        cmpb    $0, mcb_changed
        je      1f
        movw    $text_changed, %si
1:      call    put_text
        movw    $text_pattern, %si
        call    put_text
        movw    hole_end, %ax
        incw    %ax
        xorw    %bx, %bx
        call    put_address
        movb    $'-', %al
        stosb
        movw    above_end, %ax
        decw    %ax
        movw    $15, %bx
        call    put_address
        movw    $text_unchanged, %si
        cmpw    $0, first_changed
        je      2f
        movw    $text_changed_at, %si
        call    put_text
        movw    first_changed, %ax
        movw    first_changed_byte, %bx
        call    put_address
        movb    $'-', %al
        stosb
        movw    last_changed, %ax
        movw    last_changed_byte, %bx
        call    put_address
        movw    $text_end, %si
2:      call    put_text

        movw    report_name, %dx
        xorw    %cx, %cx
        movb    $0x3c, %ah              # create, normal attributes
        int     $0x21
        movw    $msg_report, %dx
        unless  nc, fail
        movw    %ax, %bx
        movw    %di, %cx
        subw    $report, %cx
        movw    $report, %dx
        movb    $0x40, %ah
        int     $0x21
        movw    $msg_report, %dx
        unless  nc, fail
        cmpw    %cx, %ax
        jne     fail
        movb    $0x3e, %ah
        int     $0x21
        movw    $msg_report, %dx
        unless  nc, fail

        movb    result, %al
        movb    $0x4c, %ah
        int     $0x21

usage:
        movw    $msg_usage, %dx
        FAIL_WITH_ZERO_ENDED_LINE

# A block of BX paragraphs; AX = its segment. Fails HOLE when there is none.
allocate:
        movb    $0x48, %ah
        int     $0x21
        jc      1f
        ret
1:      movw    $msg_allocate, %dx
        jmp     fail

# The block at segment AX goes back to DOS.
free:
        movw    %ax, %es
        movb    $0x49, %ah
        int     $0x21
        pushw   %cs
        popw    %es
        jc      1f
        ret
1:      movw    $msg_free, %dx
        jmp     fail

        START_PROGRAM_ROUTINES

# The NUL-terminated text at SI, AX in four hexadecimal digits, AX in
# decimal: each stored at DI onwards.
put_text:
        lodsb
        testb   %al, %al
        jz      1f
        stosb
        jmp     put_text
1:      ret

put_hex:
        movw    $4, %cx
1:      pushw   %cx
        movb    $4, %cl
        rolw    %cl, %ax
        popw    %cx
        pushw   %ax
        call    put_digit
        popw    %ax
        loop    1b
        ret

# The hexadecimal digit of AL's low four bits.
put_digit:
        andb    $0x0f, %al
        addb    $'0', %al
        cmpb    $'9', %al
        jbe     1f
        addb    $'A' - '9' - 1, %al
1:      stosb
        ret

# The address of byte BX (0-15) of paragraph AX, in five hexadecimal digits.
put_address:
        pushw   %ax
        movb    %ah, %al
        movb    $4, %cl
        shrb    %cl, %al
        call    put_digit
        popw    %ax
        movb    $4, %cl
        shlw    %cl, %ax
        orw     %bx, %ax
        jmp     put_hex

put_decimal:
        xorw    %cx, %cx
        movw    $10, %bx
1:      xorw    %dx, %dx
        divw    %bx
        pushw   %dx
        incw    %cx
        testw   %ax, %ax
        jnz     1b
2:      popw    %ax
        addb    $'0', %al
        stosb
        loop    2b
        ret

# Its texts and data lie apart from the code, which is 8086 instructions alone.
        .section .rodata
msg_usage:
        .asciz  "HOLE: usage: HOLE PARAGRAPHS REPORT PROGRAM.COM [arguments]\r\n"
msg_shrink:
        .asciz  "HOLE: cannot shrink its memory block\r\n"
msg_allocate:
        .asciz  "HOLE: cannot allocate a memory block\r\n"
msg_free:
        .asciz  "HOLE: cannot free a memory block\r\n"
msg_blocks:
        .asciz  "HOLE: free memory is in too many blocks\r\n"
msg_layout:
        .asciz  "HOLE: no block of its own lies above the hole\r\n"
msg_exec:
        .asciz  "HOLE: cannot run the program\r\n"
msg_report:
        .asciz  "HOLE: cannot write the report\r\n"
text_block:
        .asciz  "block "
text_exit:
        .asciz  "\r\nexit code "
text_type:
        .asciz  ", termination type "
text_mcb:
        .asciz  "\r\nmemory control block at "
text_pattern:
        .asciz  "pattern "
text_unchanged:
        .asciz  " unchanged\r\n"
text_changed:
        .asciz  " changed\r\n"
text_changed_at:
        .asciz  " changed at "
text_end:
        .asciz  "\r\n"

        .data
        .balign 2
paragraphs:
        .word   0
report_name:
        .word   0
environment_block:
        .word   0
hole:
        .word   0
hole_end:
        .word   0
above_end:
        .word   0
blocks_used:
        .word   0
first_changed:
        .word   0
last_changed:
        .word   0
first_changed_byte:
        .word   0
last_changed_byte:
        .word   0
result:
        .word   0
mcb_changed:
        .byte   0
        .balign 2
# The blocks that got the pattern: segment, paragraphs.
blocks:
        .space  4 * 32
blocks_end:
saved_mcb:
        .space  16
report:
        .space  160
        START_PROGRAM_DATA
        .space  512
stack_top:
