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
# SS:(BX,DI) is its classes. Between words the bytes are read a pair at a
# time, four bytes a round (a string instruction costs DOSBox-X two cycles
# whatever its size): 15 instructions for four bytes, single bytes first
# until a multiple of four is left.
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
    lodsw
    movb %al, %bl
    testb $WordStartChars, %ss:(%bx,%di)
    jnz StartFirst
    movb %ah, %bl
    testb $WordStartChars, %ss:(%bx,%di)
    jnz StartSecond
    lodsw
    movb %al, %bl
    testb $WordStartChars, %ss:(%bx,%di)
    jnz StartThird
    movb %ah, %bl
    testb $WordStartChars, %ss:(%bx,%di)
    jnz StartFourth
    loop Fours
    jmp NoWord
StartFirst:                         # the bytes after the pair read: the
    decw %cx                        # groups after this one and its second pair
    shlw $1, %cx
    shlw $1, %cx
    incw %cx
    incw %cx
    jmp StartLow
StartSecond:
    decw %cx
    shlw $1, %cx
    shlw $1, %cx
    incw %cx
    incw %cx
    jmp StartHigh
StartThird:
    decw %cx
    shlw $1, %cx
    shlw $1, %cx
    jmp StartLow
StartFourth:
    decw %cx
    shlw $1, %cx
    shlw $1, %cx
    jmp StartHigh

# A word begins. Start: AL is its first byte, CX still counts it. StartHigh:
# AH is, CX counts what follows it. StartLow: AL is, AH the byte after it
# (read too), CX counts what follows that.
Start:
    decw %cx
    jmp 2f
StartHigh:
    movb %ah, %al
2:  movb %al, (%bp)
    incw %bp
    decw %dx
    jmp 3f
StartLow:
    movb %al, (%bp)
    incw %bp
    decw %dx
    movb %ah, %bl
    testb $WordBodyChars, %ss:(%bx,%di)
    jz WordEnded
    movb %ah, (%bp)
    incw %bp
    decw %dx
3:  jz Exhausted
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
