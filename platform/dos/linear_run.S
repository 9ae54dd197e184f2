# ZEMBRIX's reads of real-mode memory (linear_read.h), for the compiled code
# (register model: msp430_abi.S). A run lies inside the 64 KiB segment
# LinearRunSegment, a multiple of 1000h, so an address's low word is its offset
# there and its high word (0 to Fh) the segment's number divided by 1000h.
# 32-bit values travel low word first: an address in CX:BX or in
# __msp_r15:DX, the fifth argument on the stack.
    .code16
    .arch i8086
    .text

# uint32_t BeginLinearRun(uint32_t address /*CX:BX*/, uint32_t lastAddress /*__msp_r15:DX*/)
    .globl BeginLinearRun
BeginLinearRun:
    movw %cx, %bp
    movw %cx, %ax
    movb $12, %cl
    shlw %cl, %ax
    movw %ax, LinearRunSegment
    cmpw __msp_r15, %bp
    jb 1f                           # lastAddress lies in a later segment
    movw %dx, %bx
    movw __msp_r15, %cx
    ret
1:  movw $0xFFFF, %bx               # the run ends with its segment
    movw %bp, %cx
    ret

# uint32_t SkipBytesOutside(const uint8_t* classes /*BX*/, uint8_t mask /*CL*/,
#                           uint32_t address /*__msp_r15:DX*/, uint32_t last /*2(SP), 4(SP)*/)
# uint32_t SkipBytesInside(the same)
# DS:SI walks the run, CX counts the bytes left (0 stands for all 65536 of a
# segment), XLAT takes a byte's class from the table in our segment (SS).
# LOOPZ goes on while the byte is outside the class, LOOPNZ while inside:
# four instructions a byte. Afterwards ZF tells whether the loop stopped at
# the byte it looked for or ran out of bytes.
.macro SKIP name, loop, found
    .globl \name
\name:
    movw %sp, %bp
    movb %cl, %ah                   # the class mask
    movw 2(%bp), %cx                # the bytes from address to last
    subw %dx, %cx
    incw %cx
    pushw %si
    movw %dx, %si
    pushw %ds
    movw LinearRunSegment, %ds
1:  lodsb
    xlatb %ss:(%bx)
    testb %ah, %al
    \loop 1b
    popw %ds
    \found 2f
    movw 2(%bp), %bx                # none: last + 1
    movw 4(%bp), %cx
    addw $1, %bx
    adcw $0, %cx
    popw %si
    ret
2:  leaw -1(%si), %bx               # the byte the loop stopped at
    movw __msp_r15, %cx
    popw %si
    ret
.endm
    SKIP SkipBytesOutside, loopz, jnz
    SKIP SkipBytesInside, loopnz, jz

# void CopyLinearBytes(char* to /*BX*/, uint32_t address /*DX:CX*/, uint16_t count /*__msp_r15*/)
    .globl CopyLinearBytes
CopyLinearBytes:
    pushw %si
    pushw %di
    movw %bx, %di
    movw %cx, %si
    movw __msp_r15, %cx
    pushw %ds
    movw LinearRunSegment, %ds
    rep movsb
    popw %ds
    popw %di
    popw %si
    ret

    .bss
    .p2align 1
LinearRunSegment:
    .zero 2
