# NAMES.COM - list the names in a folder, one a line, as DOSBox's 'dir /b'
# does: files and folders in the folder's order, '.' and '..' left out.
#
#   NAMES [FOLDER]         (the current folder when none is named)
#
# The shells list otherwise: MS-DOS 4.0's DIR has no /b, FreeCOM's pads each
# name to 13 columns. Ends with exit code 0, or 2 when nothing matched.
#
# 8086 instructions only, so it runs under any CPU setting.

        .code16
        .arch   i8086
        .text
        .globl  _start
_start:
        cld
        movw    $pattern, %di           # the folder, then \*.*
        movw    $0x81, %si
        movb    0x80, %cl
        xorb    %ch, %ch
1:      jcxz    3f                      # past the blanks before it
        lodsb
        decw    %cx
        cmpb    $' ', %al
        je      1b
        cmpb    $'\t', %al
        je      1b
2:      cmpb    $' ', %al               # the folder's name, to a blank or the end
        jbe     4f
        stosb
        jcxz    4f
        lodsb
        decw    %cx
        jmp     2b
4:      movb    $'\\', %al
        stosb
3:      movw    $0x2e2a, %ax            # "*.*", zero-ended
        stosw
        movw    $0x002a, %ax
        stosw

        movb    $0x1a, %ah              # our own DTA: the tail's is the PSP's
        movw    $dta, %dx
        int     $0x21
        movb    $0x4e, %ah
        movw    $0x10, %cx              # folders as well as files
        movw    $pattern, %dx
        int     $0x21
        jc      none
found:
        movw    $dta + 30, %si          # the name, zero-ended
        cmpb    $'.', (%si)
        je      next
        movw    %si, %dx
5:      lodsb
        testb   %al, %al
        jnz     5b
        movw    $0x0a0d, -1(%si)
        movw    %si, %cx
        incw    %cx
        subw    %dx, %cx
        movw    $1, %bx
        movb    $0x40, %ah
        int     $0x21
next:
        movb    $0x4f, %ah
        int     $0x21
        jnc     found
        movw    $0x4c00, %ax
        int     $0x21
none:
        movw    $0x4c02, %ax
        int     $0x21

        .bss
dta:
        .space  64
pattern:
        .space  140
