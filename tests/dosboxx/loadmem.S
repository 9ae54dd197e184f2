# LOADMEM.COM - copy a file into memory at 8000:0000 (linear 80000h) and end,
# leaving it there for a program run afterwards to find.
#
#   LOADMEM C:\PATTERN.BIN
#
# At most 64 KiB are read; nothing else is touched, and no program the
# harnesses run is loaded that high, so the bytes stay until the machine
# stops. Exit code 0 on success, 1 when the file cannot be opened or read.
#
# 8086 instructions only, so it runs under any CPU setting.

        .code16
        .arch   i8086
        .text
        .globl  _start
_start:
        # The name: the tail's first word (it ends at a blank or control byte).
        movb    0x80, %bl
        xorb    %bh, %bh
        movb    $0, 0x81(%bx)
        cld
        movw    $0x81, %si
skip_blanks:
        lodsb
        cmpb    $' ', %al
        je      skip_blanks
        leaw    -1(%si), %dx
find_end:
        cmpb    $' ', %al
        jbe     name_done
        lodsb
        jmp     find_end
name_done:
        movb    $0, -1(%si)

        movw    $0x3d00, %ax            # open for reading
        int     $0x21
        jc      fail
        movw    %ax, %bx

        xorw    %dx, %dx                # 8000:0000, then 8000:8000
        call    read_half
        movw    $0x8000, %dx
        call    read_half

        movb    $0x3e, %ah              # close
        int     $0x21
        movw    $0x4c00, %ax
        int     $0x21

# Read up to 32 KiB from handle BX to 8000:DX.
read_half:
        pushw   %ds
        movw    $0x8000, %ax
        movw    %ax, %ds
        movw    $0x8000, %cx
        movb    $0x3f, %ah
        int     $0x21
        popw    %ds
        jc      read_failed
        ret
read_failed:
        popw    %ax                     # drop the return address
fail:
        movw    $0x4c01, %ax
        int     $0x21
