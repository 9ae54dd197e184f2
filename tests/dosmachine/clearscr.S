# CLEARSCR.COM - clear the screen the way DOSBox 0.74's CLS does: set text
# mode 3 again (80x25, every cell a blank with attribute 07h, the cursor at
# the top left).
#
# DOSBox-X's own CLS writes an escape sequence to CON instead, and now and
# then dies doing it ("RuntimeError: unreachable" in device_CON::Write); the
# video BIOS is not in that path.
#
# 8086 instructions only, so it runs under any CPU setting.

        .code16
        .arch   i8086
        .text
        .globl  _start
_start:
        movw    $0x0003, %ax
        int     $0x10
        movw    $0x4c00, %ax
        int     $0x21
