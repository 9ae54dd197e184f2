# MEMDUMP.COM - copy the whole real-mode megabyte (00000 to FFFFF) to standard
# output, byte i of the output being linear address i.
#
#   MEMDUMP >C:\OUT\MEM.BIN
#
# A reference for what a program reading memory there should have seen: the
# bytes come straight from memory, with nothing of a run time in between.
# Exit code 0 on success, 1 when a write fails or is short (a full disk).
#
# 8086 instructions only, so it runs under any CPU setting.

        .code16
        .arch   i8086
        .text
        .globl  _start
_start:
        cld
        movw    $1, %bx                 # standard output
        xorw    %bp, %bp                # segment of the next 64 KiB
next_segment:
        xorw    %dx, %dx
        call    write_half
        movw    $0x8000, %dx
        call    write_half
        addw    $0x1000, %bp
        jnz     next_segment            # wraps to 0 after F000
        movw    $0x4c00, %ax
        int     $0x21

# Write 32 KiB from BP:DX to handle BX; a short write is a failure, since a
# truncated dump would be misread as memory.
write_half:
        movw    $0x8000, %cx
        pushw   %ds
        movw    %bp, %ds
        movb    $0x40, %ah
        int     $0x21
        popw    %ds
        jc      fail
        cmpw    %cx, %ax
        jne     fail
        ret
fail:
        movw    $0x4c01, %ax
        int     $0x21
