# ZEMBRIX's reads of real-mode memory (linear_read.h), for the compiled code
# (register model: msp430_abi.S). A run lies inside the 64 KiB segment
# LinearRunSegment, a multiple of 1000h, so an address's low word is its offset
# there and its high word (0 to Fh) the segment's number divided by 1000h.
# 32-bit values travel low word first: an address in CX:BX or in
# __msp_r15:DX, one on the stack at 2(SP) and 4(SP).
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

# The classes of word_search.h, and where WordSearch holds the limits.
WordStartChars = 1
WordBodyChars = 2
SearchMinimum = 256
SearchKept = 258

# uint32_t TakeWord(const WordSearch& search /*BX*/, Str255& word /*CX*/,
#                   uint32_t address /*__msp_r15:DX*/, uint32_t last /*2(SP), 4(SP)*/)
#
# DS:SI walks the run, each byte read once, and CX counts the bytes left in
# it (0 stands for all 65536 of a segment). The search lies on a 256-byte
# boundary of our segment (SS: DS is the run's), so with BH its page and BL a
# byte, SS:(BX) is the byte's classes and AL still holds the byte: between
# words four instructions a byte (LOOPZ goes on while a byte starts no word),
# inside one seven, each character stored as it is read. ES:DI is where the
# word's next character goes and DX how many more it keeps; -6(BP) holds the
# word (its length byte, then its characters).
    .globl TakeWord
TakeWord:
    movw %sp, %bp
    pushw %si
    pushw %di
    pushw %cx
    movw %cx, %di
    movw %dx, %si
    movw 2(%bp), %cx
    subw %dx, %cx
    incw %cx
    movb (%di), %al
    movb $0, %ah                    # the characters the word holds already
    movw SearchKept(%bx), %dx
    subw %ax, %dx
    incw %di
    addw %ax, %di
    pushw %ds
    movw LinearRunSegment, %ds
    testw %ax, %ax
    jz Between                      # no word from the run before goes on here
    testw %dx, %dx
    jnz Inside
    jmp Passing

NewWord:
    movw -6(%bp), %di
    incw %di
    movb $0, %bl
    movw %ss:SearchKept(%bx), %dx
Between:
    lodsb
    movb %al, %bl
    testb $WordStartChars, %ss:(%bx)
    loopz Between
    jz NoWord                       # no word begins before the run's end
    stosb
    decw %dx
    jz 1f
    jcxz LeftOpen
Inside:
    lodsb
    movb %al, %bl
    testb $WordBodyChars, %ss:(%bx)
    jz Ended
    stosb
    decw %dx
    jz Full
    loop Inside
    jmp LeftOpen
Full:                               # the word keeps no more characters
    loop Passing
    jmp LeftOpen
1:  jcxz LeftOpen
Passing:
    lodsb
    movb %al, %bl
    testb $WordBodyChars, %ss:(%bx)
    loopnz Passing
    jnz LeftOpen
    jmp WordEnded
Ended:
    decw %cx                        # the byte that ended it is read
WordEnded:                          # SI - 1 ends the word, CX bytes follow
    movw %di, %ax
    subw -6(%bp), %ax
    decw %ax                        # the characters it keeps
    movb $0, %bl
    cmpw %ss:SearchMinimum(%bx), %ax
    jb TooShort
    popw %ds
    movw -6(%bp), %bx
    movb %al, (%bx)
    leaw -1(%si), %bx               # its end, in address's segment
    movw __msp_r15, %cx
    jmp Return
TooShort:
    jcxz NoWord                     # its end was the run's last byte
    jmp NewWord

LeftOpen:                           # a word goes on past the run's end
    movw %di, %ax
    subw -6(%bp), %ax
    decw %ax
    jmp 2f
NoWord:
    xorw %ax, %ax
2:  popw %ds
    movw -6(%bp), %bx
    movb %al, (%bx)
    movw 2(%bp), %bx                # last + 1
    movw 4(%bp), %cx
    addw $1, %bx
    adcw $0, %cx
Return:
    addw $2, %sp
    popw %di
    popw %si
    ret

    .bss
    .p2align 1
LinearRunSegment:
    .zero 2
