# MEMPROBE.COM - write the size of the memory block DOS gave it, in
# paragraphs (PSP:2, the paragraph past the block, less its own segment), in
# decimal and CR LF: what a .COM program started the same way gets.
#
# 8086 instructions only, so it runs under any CPU setting.

        .code16
        .arch   i8086
        .text
        .globl  _start
_start:
        movw    0x02, %ax
        movw    %cs, %bx
        subw    %bx, %ax
        movw    $digits_end, %di
        movw    $0x0a0d, -2(%di)
        subw    $2, %di
        movw    $10, %cx
1:      xorw    %dx, %dx
        divw    %cx
        addb    $'0', %dl
        decw    %di
        movb    %dl, (%di)
        testw   %ax, %ax
        jnz     1b
        movw    %di, %dx
        movw    $digits_end, %cx
        subw    %di, %cx
        movw    $1, %bx
        movb    $0x40, %ah
        int     $0x21
        movw    $0x4c00, %ax
        int     $0x21

        .data
digits:
        .space  7
digits_end:
