# SCRDUMP.COM - copy the text screen and the cursor to a file.
#
#   SCRDUMP C:\OUT\NAME.SCR
#
# The file gets the screen the BIOS says it shows: first the columns (the
# word at 0040:004A), the rows less one (the byte at 0040:0084) and the page 0
# cursor (0040:0050: column byte, then row byte), then columns x rows
# character/attribute bytes of B800:0000.  It must not print anything itself,
# or it would disturb the screen it is meant to record.  Exit code 0 on
# success, 1 when the file cannot be created or written or there is no name.
#
# 8086 instructions only, so it runs under any CPU setting.

        .code16
        .arch   i8086
        .text
        .globl  _start
_start:
        # The tail is not NUL terminated: stamp a NUL after the last byte so
        # that a tail without CR still ends.
        movb    0x80, %bl
        xorb    %bh, %bh
        movb    $0, 0x81(%bx)

        cld
        movw    $0x81, %si
skip_blanks:
        lodsb
        cmpb    $' ', %al
        je      skip_blanks
        cmpb    $'\t', %al
        je      skip_blanks
        cmpb    $' ', %al
        ja      name_start
        jmp     fail                    # no name; fail is out of reach of a short jump
name_start:
        leaw    -1(%si), %dx            # DX = first byte of the name

        # The name ends at the first control character or blank; a trailing
        # blank left by the shell must not become part of the name.
find_end:
        cmpb    $' ', %al
        jbe     name_done
        lodsb
        jmp     find_end
name_done:
        movb    $0, -1(%si)

        movb    $0x3c, %ah              # create, normal attributes
        xorw    %cx, %cx
        int     $0x21
        jc      fail
        movw    %ax, %bx

        # DI = columns x rows x 2, the bytes of the screen.
        pushw   %ds
        movw    $0x0040, %ax
        movw    %ax, %ds
        movw    0x4a, %ax
        movb    0x84, %cl
        popw    %ds
        xorb    %ch, %ch
        incw    %cx
        mulw    %cx
        addw    %ax, %ax
        movw    %ax, %di
        movw    $0x0040, %ax
        movw    $0x004a, %dx
        movw    $2, %cx
        call    write_block
        movw    $0x0040, %ax
        movw    $0x0084, %dx
        movw    $1, %cx
        call    write_block
        movw    $0x0040, %ax
        movw    $0x0050, %dx
        movw    $2, %cx
        call    write_block
        movw    $0xb800, %ax
        xorw    %dx, %dx
        movw    %di, %cx
        call    write_block

        movb    $0x3e, %ah              # close
        int     $0x21
        jc      fail
        movw    $0x4c00, %ax
        int     $0x21

# Write CX bytes from AX:DX to handle BX; a short write is a failure, since
# a truncated dump would be misread as a screen.
write_block:
        pushw   %ds
        movw    %ax, %ds
        movb    $0x40, %ah
        int     $0x21
        popw    %ds
        jc      write_failed
        cmpw    %cx, %ax
        jne     write_failed
        ret
write_failed:
        popw    %ax                     # drop the return address
fail:
        movw    $0x4c01, %ax
        int     $0x21
