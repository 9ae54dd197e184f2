# BLOCK.COM - show the memory block MS-DOS gave: one line on standard output,
#
#   block SSSS-EEEE sp XXXX
#
# SSSS the program's segment (its PSP, the block's first paragraph), EEEE the
# word at PSP offset 2 (the paragraph past the block) and XXXX the stack
# pointer MS-DOS started it with. Before anything is pushed the stack moves
# to the end of the program's image, which is inside the block, so that the
# program writes nothing past its block. Exit code 0.
#
# 8086 instructions only, so it runs under any CPU setting.

        .code16
        .arch   i8086
        .text
        .globl  _start
_start:
        movw    %sp, %bp                # before anything is pushed
        movw    $stack_top, %sp
        cld
        movw    $line, %di
        movw    $text_block, %si
        call    put_text
        movw    %cs, %ax
        call    put_hex
        movb    $'-', %al
        stosb
        movw    2, %ax
        call    put_hex
        movw    $text_sp, %si
        call    put_text
        movw    %bp, %ax
        call    put_hex
        movw    $0x0a0d, %ax
        stosw
        movw    %di, %cx
        subw    $line, %cx
        movw    $line, %dx
        movw    $1, %bx
        movb    $0x40, %ah
        int     $0x21
        movw    $0x4c00, %ax
        int     $0x21

# The NUL-terminated text at SI, then AX in four hexadecimal digits, stored
# at DI onwards.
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
        andb    $0x0f, %al
        addb    $'0', %al
        cmpb    $'9', %al
        jbe     2f
        addb    $'A' - '9' - 1, %al
2:      stosb
        popw    %ax
        loop    1b
        ret

text_block:
        .asciz  "block "
text_sp:
        .asciz  " sp "
line:
        .space  32
        .space  64
stack_top:
