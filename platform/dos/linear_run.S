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
#                           uint32_t address /*__msp_r15:DX*/, uint32_t last /*2(SP), 4(SP)*/,
#                           char* found /*6(SP)*/)
# DS:SI walks the run, CX counts the bytes left (0 stands for all 65536 of a
# segment), XLAT takes a byte's class from the table in our segment (SS),
# DL keeps the byte itself. LOOPZ goes on while the byte is outside the class:
# five instructions a byte. Afterwards ZF tells whether the loop stopped at the
# byte it looked for, which goes to `found`, or ran out of bytes.
    .globl SkipBytesOutside
SkipBytesOutside:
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
    movb %al, %dl
    xlatb %ss:(%bx)
    testb %ah, %al
    loopz 1b
    popw %ds
    jnz 2f
    popw %si
    jmp PastLast
2:  movw 6(%bp), %bx
    movb %dl, (%bx)
    leaw -1(%si), %bx               # the byte the loop stopped at
    movw __msp_r15, %cx
    popw %si
    ret

# uint32_t TakeBytesInside(const uint8_t* classes /*BX*/, uint8_t mask /*CL*/,
#                          uint32_t address /*__msp_r15:DX*/, uint32_t last /*2(SP), 4(SP)*/,
#                          char* to /*6(SP)*/, uint16_t room /*8(SP)*/)
# As above, LOOPNZ going on while the byte is inside the class: while DX, the
# room left, lasts, STOSB stores each byte at ES:DI before its class is taken
# (the one that ends the word too, in the room), seven instructions a byte;
# then four.
    .globl TakeBytesInside
TakeBytesInside:
    movw %sp, %bp
    movb %cl, %ah
    movw 2(%bp), %cx
    subw %dx, %cx
    incw %cx
    pushw %si
    pushw %di
    movw %dx, %si
    movw 6(%bp), %di
    movw 8(%bp), %dx
    pushw %ds
    movw LinearRunSegment, %ds
    testw %dx, %dx
    jz 3f
1:  lodsb
    stosb
    xlatb %ss:(%bx)
    testb %ah, %al
    jz 4f                           # outside: the word ends here
    decw %dx
    loopnz 1b
    jcxz 5f                         # every byte up to last is inside
3:  lodsb                           # no room left: the class alone
    xlatb %ss:(%bx)
    testb %ah, %al
    loopnz 3b
    jz 4f
5:  popw %ds
    popw %di
    popw %si
    jmp PastLast
4:  popw %ds
    leaw -1(%si), %bx               # the byte the loop stopped at
    movw __msp_r15, %cx
    popw %di
    popw %si
    ret

# Neither loop found its byte: last + 1 (BP: the loop's stack frame).
PastLast:
    movw 2(%bp), %bx
    movw 4(%bp), %cx
    addw $1, %bx
    adcw $0, %cx
    ret

    .bss
    .p2align 1
LinearRunSegment:
    .zero 2
