# ZEMBRIX's reads of real-mode memory (linear_read.h), for the compiled code
# (register model: msp430_abi.S). A run lies inside the 64 KiB segment
# LinearRunSegment, a multiple of 1000h, so an address's low word is its offset
# there and its high word (0 to Fh) the segment's number divided by 1000h.
# 32-bit values travel low word first: an address in CX:BX or in
# __msp_r15:DX, one on the stack at 2(SP) and 4(SP).
#include "word_search_layout.h"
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

WordStartChars = WORD_START_CHARS
WordBodyChars = WORD_BODY_CHARS
SearchMinimum = WORD_SEARCH_MINIMUM
SearchKept = WORD_SEARCH_KEPT

# uint32_t TakeWord(const WordSearch& search /*BX*/, Str255& word /*CX*/,
#                   uint32_t address /*__msp_r15:DX*/, uint32_t last /*2(SP), 4(SP)*/)
#
# DS:SI walks the run, each byte read once, and CX counts the bytes left in
# it (0 stands for all 65536 of a segment). DI holds the search, in our
# segment (SS: DS is the run's), so with a byte in BL (BH stays 0),
# SS:(BX,DI) is its classes. Between words each byte is loaded into BL on
# its own, four a round: 14 instructions for four bytes (and no string
# instruction, which DOSBox-X counts as two), single bytes first until a
# multiple of four is left.
# Inside a word a byte costs nine, each character stored as it is read. SS:BP
# is where the word's next character goes, DX how many more it keeps (the
# search keeps at least two); WordAt holds the word (its length byte, then
# its characters).
    .globl TakeWord
TakeWord:
    movw %sp, %bp
    movw 2(%bp), %ax                # the result when the run ends first: last + 1
    movw 4(%bp), %bp
    addw $1, %ax
    adcw $0, %bp
    pushw %bp
    pushw %ax
    pushw %si
    pushw %di
    movw %bx, %di
    movw %cx, %bp
    movw %cx, WordAt
    movw %dx, %si
    movw %ax, %cx
    subw %dx, %cx                   # the bytes from address to last
    movb (%bp), %al
    movb $0, %ah                    # the characters the word holds already
    movw SearchKept(%di), %dx
    subw %ax, %dx
    incw %bp
    addw %ax, %bp
    xorw %bx, %bx
    pushw %ds
    movw LinearRunSegment, %ds
    testw %ax, %ax
    jz Between                      # no word from the run before goes on here
    testw %dx, %dx
    jnz Inside
    jmp Passing

NewWord:
    movw %ss:WordAt, %bp
    incw %bp
    movw %ss:SearchKept(%di), %dx
Between:                            # CX: at least one byte
    testb $3, %cl
    jz 1f
    lodsb                           # single bytes, until a multiple of four is left
    movb %al, %bl
    testb $WordStartChars, %ss:(%bx,%di)
    jnz Start
    decw %cx
    jnz Between
    jmp NoWord
1:  shrw $1, %cx                    # groups of four bytes
    shrw $1, %cx
    jnz Fours
    movb $0x40, %ch                 # (all 65536 of a segment)
Fours:
    movb (%si), %bl
    testb $WordStartChars, %ss:(%bx,%di)
    jnz StartFirst
    movb 1(%si), %bl
    testb $WordStartChars, %ss:(%bx,%di)
    jnz StartSecond
    movb 2(%si), %bl
    testb $WordStartChars, %ss:(%bx,%di)
    jnz StartThird
    movb 3(%si), %bl
    testb $WordStartChars, %ss:(%bx,%di)
    jnz StartFourth
    addw $4, %si
    loop Fours
    jmp NoWord

# A word begins at the k-th byte of a group (BL): SI goes past it, CX counts
# the bytes after it, the groups after this one and 3 - k of this one.
StartFirst:
    incw %si
    movw $3, %ax
    jmp 2f
StartSecond:
    addw $2, %si
    movw $2, %ax
    jmp 2f
StartThird:
    addw $3, %si
    movw $1, %ax
    jmp 2f
StartFourth:
    addw $4, %si
    xorw %ax, %ax
2:  decw %cx
    shlw $1, %cx
    shlw $1, %cx
    addw %ax, %cx
    movb %bl, %al
    jmp 3f

# A word begins with AL, read by LODSB: CX still counts it.
Start:
    decw %cx
3:  movb %al, (%bp)
    incw %bp
    decw %dx
    jz Exhausted
    jcxz LeftOpen
Inside:                             # CX: at least one byte
    lodsb
    movb %al, %bl
    testb $WordBodyChars, %ss:(%bx,%di)
    jz Ended
    movb %al, (%bp)
    incw %bp
    decw %dx
    jz Full
    loop Inside
    jmp LeftOpen
Full:                               # the word keeps no more characters
    loop Passing
    jmp LeftOpen
Exhausted:
    jcxz LeftOpen
Passing:                            # CX: at least one byte
    lodsb
    movb %al, %bl
    testb $WordBodyChars, %ss:(%bx,%di)
    loopnz Passing
    jnz LeftOpen
    jmp WordEnded
Ended:
    decw %cx                        # the byte that ended it is read
WordEnded:                          # SI - 1 ends the word, CX bytes follow
    movw %bp, %ax
    subw %ss:WordAt, %ax
    decw %ax                        # the characters it keeps
    cmpw %ss:SearchMinimum(%di), %ax
    jb TooShort
    popw %ds
    movw WordAt, %bx
    movb %al, (%bx)
    leaw -1(%si), %bx               # its end, in address's segment
    movw __msp_r15, %cx
    popw %di
    popw %si
    addw $4, %sp
    ret
TooShort:
    jcxz NoWord                     # its end was the run's last byte
    jmp NewWord

LeftOpen:                           # a word goes on past the run's end
    movw %bp, %ax
    subw %ss:WordAt, %ax
    decw %ax
    jmp 4f
NoWord:
    xorw %ax, %ax
4:  popw %ds
    movw WordAt, %bx
    movb %al, (%bx)
    popw %di
    popw %si
    popw %bx
    popw %cx
    ret

    .bss
    .p2align 1
LinearRunSegment:
    .zero 2
WordAt:
    .zero 2
