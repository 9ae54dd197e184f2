# GLYPHS.COM - show every character of the video font once, at known places,
# so that the web page can learn what each looks like on its canvas, then
# clear the screen.
#
# Sets text mode 3 (80x25, attribute 07h) with the cursor hidden, writes
# character C at row 2 + C / 32, column 2 * (C mod 32), and fills rows 0 and
# 24 with full blocks (DBh): the page knows the screen by those two rows, and
# the last one is written last, so a frame that shows it shows every
# character. Then it waits for a key (the page sends one once it has learnt
# the font), sets mode 3 again (a blank screen, the cursor back) and ends
# with exit code 0.
#
# It writes video memory directly: through CON, TYPE or the BIOS's teletype
# a bell, a backspace, a tab, CR, LF, EOF and ESC would act instead of
# showing.
#
# 8086 instructions only, so it runs under any CPU setting.

        .code16
        .arch   i8086
        .text
        .globl  _start
_start:
        movw    $0x0003, %ax
        int     $0x10
        movb    $0x01, %ah              # cursor shape: start line 20h hides it
        movw    $0x2000, %cx
        int     $0x10

        cld
        movw    $0xb800, %ax
        movw    %ax, %es
        movw    $0x07db, %ax            # a full block, attribute 07h
        xorw    %di, %di                # row 0
        movw    $80, %cx
        rep stosw

        xorb    %al, %al                # characters 0 to 255
        movw    $2 * 160, %di           # row 2, column 0
1:      stosw                           # the character, its attribute
        incw    %di                     # a blank cell after it
        incw    %di
        incb    %al
        jz      2f
        testb   $0x1f, %al
        jnz     1b
        addw    $160 - 128, %di         # the next row
        jmp     1b

2:      movw    $0x07db, %ax
        movw    $24 * 160, %di          # row 24, last
        movw    $80, %cx
        rep stosw

        xorb    %ah, %ah                # wait for a key
        int     $0x16

        movw    $0x0003, %ax
        int     $0x10
        movw    $0x4c00, %ax
        int     $0x21
