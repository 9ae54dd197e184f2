# ZEMBRIX's reads of real-mode memory (linear_read.h), for the compiled code
# (register model: msp430_abi.S). A run lies inside the 64 KiB segment
# LinearRunSegment, a multiple of 1000h, so an address's low word is its offset
# there and its high word (0 to Fh) the segment's number divided by 1000h.
# 32-bit values travel low word first: an address in CX:BX or in
# __msp_r15:DX, one on the stack at 2(SP) and 4(SP).
#include "text_file_layout.h"
#include "word_search_layout.h"
    .code16
    .arch i8086
    .text

# uint32_t BeginLinearRun(uint32_t address /*CX:BX*/, uint32_t lastAddress /*__msp_r15:DX*/)
    .globl BeginLinearRun
#
# A run holds 65535 bytes at most: one that would be a whole segment ends a
# byte short of it, and its last byte is a run of its own. So TakeWord's
# count of the bytes left, 16 bits, is 0 only where the run has ended.
BeginLinearRun:
    movw %cx, %bp
    movw %cx, %ax
    movb $12, %cl
    shlw %cl, %ax
    movw %ax, LinearRunSegment
    movw $0xFFFF, %ax               # the run ends with its segment
    cmpw __msp_r15, %bp
    jb 1f                           # lastAddress lies in a later segment
    xchgw %ax, %dx
1:  cmpw $0xFFFF, %ax
    jne 2f
    testw %bx, %bx
    jnz 2f
    decw %ax                        # a whole segment
2:  xchgw %ax, %bx
    movw %bp, %cx
    ret

WordStartChars = WORD_START_CHARS
WordBodyChars = WORD_BODY_CHARS
SearchMinimum = WORD_SEARCH_MINIMUM
SearchKept = WORD_SEARCH_KEPT
SearchLines = WORD_SEARCH_LINES
FileUsed = TEXT_FILE_USED
FileRoom = TEXT_FILE_ROOM
FileBuffer = TEXT_FILE_BUFFER

# uint32_t TakeWord(const WordSearch& search /*BX*/, Str255& word /*CX*/,
#                   uint32_t address /*__msp_r15:DX*/, uint32_t last /*2(SP), 4(SP)*/)
#
# Written for the 8088, whose time goes on its 8-bit bus: 4 clocks for each
# byte of code it fetches and for each byte it reads or writes, its 4-byte
# queue emptied by every taken jump. DS:SI walks the run, each byte read
# once, in ascending order (a word read takes its two bytes in that order);
# BP is the offset past its last byte (0 when it ends with its segment), so
# that the bytes left are BP - SI in two register instructions. BX holds the
# search, in our segment (SS: DS is the run's): SS:XLAT gives a byte's
# classes in two bytes of code. ES:DI is where the word's next character goes
# (STOSB). What a word's start and end compare with (WordStart, PlaceLimit,
# MinimumEnd) is worked out once a call, not once a word.
#
# Between words the bytes go by pairs. Most of a PC's first megabyte is runs
# of one value (zeros, FFh): a pair equal to the one before it (DX, whose
# bytes are outside every class) needs no class, so the runs pass at five
# bytes of code a pair, twelve pairs a round. A pair that differs is looked
# up byte by byte and becomes DX, and the pairs after it go through three
# copies of the look-up, so that a pair unlike the one before falls through
# to the next with no jump, until one repeats it. Fewer than 24 bytes at the
# run's end go one by one.
# Inside a word each byte is stored as it is read, a terminator too (past
# the word's length, so it counts for nothing): the loop runs for the bytes
# the run and the kept places both allow, and the rest of a longer word is
# passed over.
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
    movw %ax, %bp                   # the run's end, for the whole call
    movw %cx, WordAt
    movw %cx, %di
    incw %cx
    movw %cx, WordStart
    movw SearchMinimum(%bx), %ax
    addw %cx, %ax
    movw %ax, MinimumEnd
    movw SearchKept(%bx), %ax
    addw %cx, %ax
    movw %ax, PlaceLimit
    movb (%di), %cl
    xorb %ch, %ch                   # the characters the word holds already
    incw %di
    addw %cx, %di
    movw %dx, %si
    xorw %dx, %dx                   # two bytes outside every class
    pushw %ds
    movw LinearRunSegment, %ds
    jcxz BetweenWords
    jmp InsideWord                  # a word from the run before goes on here

BetweenBytes:                       # CX: the bytes left, at least one
    lodsb
    movb %al, %ah
    xlatb %ss:(%bx)
    testb $WordStartChars, %al
    jnz BetweenStartsByte
    loop BetweenBytes
    jmp NoWord
BetweenStartsByte:                  # AH begins a word
    movb %ah, %al
    stosb
    jmp InsideWord
BetweenWords:
    movw %bp, %cx
    subw %si, %cx
    jz NoWord
BetweenCounted:                     # CX: the bytes left, at least one
    subw $24, %cx                   # (a subtraction a round costs less than
    jb BetweenFew                   # shifting a count of rounds at each entry)
BetweenRuns:
    .rept 12
    lodsw
    cmpw %dx, %ax
    jne BetweenOther
    .endr
    subw $24, %cx
    jae BetweenRuns
    jmp BetweenWords
BetweenOther:                       # AX: a pair unlike DX
    movw %bp, %cx
    subw %si, %cx
    shrw $1, %cx                    # the whole pairs after it
    jmp BetweenPair
BetweenShortWord:                   # too short to list: the next one goes to the same places
    movw %ss:WordStart, %di
BetweenNextPair:
    # Another word is likely near in text and code, so the pair after the
    # terminator is looked up at once rather than compared with a run first.
    movw %bp, %cx
    subw %si, %cx
    shrw $1, %cx                    # the whole pairs left
    jz BetweenAgain                 # one byte, or none
    lodsw
    decw %cx
BetweenPair:                        # (three at least: no count in the copies)
    subw $3, %cx
    jb BetweenLastPairs
    .rept 3
    movw %ax, %dx
    xlatb %ss:(%bx)
    xchgb %al, %ah
    xlatb %ss:(%bx)                 # AH: the first byte's classes, AL: the second's
    testw $(WordStartChars * 0x101), %ax
    jnz BetweenStartsPair
    lodsw
    cmpw %dx, %ax
    je BetweenAgain                 # a pair repeated: the runs again
    .endr
    jmp BetweenPair
BetweenLastPairs:
    addw $3, %cx
1:  movw %ax, %dx
    xlatb %ss:(%bx)
    xchgb %al, %ah
    xlatb %ss:(%bx)
    testw $(WordStartChars * 0x101), %ax
    jnz BetweenStartsPair
    jcxz BetweenAgain               # (an odd byte may be left)
    lodsw
    cmpw %dx, %ax
    loopne 1b
    jne 1b                          # the last whole pair, unlike the one before
BetweenAgain:                       # (BetweenWords lies beyond a short jump)
    jmp BetweenWords
BetweenFew:
    addw $24, %cx
    jmp BetweenBytes
# A word of one letter is never listed (the minimum is 2 at least): a pair
# whose first byte begins a word and whose second ends it is passed over,
# and a word begun by a pair's second byte has its next byte looked at
# before the word's count and places are worked out.
BetweenStartsPair:                  # DX: the pair, one of whose bytes begins a word
    xchgw %ax, %dx                  # DH: the first byte's classes, DL: the second's
    testb $WordStartChars, %dh
    jz BetweenSecondStarts
    testb $WordBodyChars, %dl
    jz BetweenNextPair              # the second ends it: one letter
    stosw                           # the word's first two characters
    jmp InsideWord
BetweenSecondStarts:
    movb %ah, %al
    stosb
    movw %bp, %cx
    subw %si, %cx
    jz LeftOpen
    lodsb
    stosb                           # (a terminator too: the places are 2 at least)
    xlatb %ss:(%bx)
    testb $WordBodyChars, %al
    jz BetweenShortWord             # one letter

InsideWord:                         # DI: the word's next place; CX, DX free
    movw %bp, %cx
    subw %si, %cx
    jz LeftOpen
    movw %ss:PlaceLimit, %ax
    subw %di, %ax                   # the places left
    cmpw %cx, %ax
    jae InsideKept                  # the run ends first
    xchgw %ax, %cx
    jcxz InsideRest
InsideKept:
    lodsb
    stosb
    xlatb %ss:(%bx)
    testb $WordBodyChars, %al
    loopnz InsideKept
    jz InsideEnded
InsideRest:                         # every place is kept, or the run has ended
    movw %bp, %cx
    subw %si, %cx
    jz LeftOpen
InsidePassing:
    lodsb
    xlatb %ss:(%bx)
    testb $WordBodyChars, %al
    loopnz InsidePassing
    jnz LeftOpen
    jmp InsideWordEnded
InsideEnded:
    decw %di                        # the terminator's place is not the word's
InsideWordEnded:                    # SI - 1 ends the word
    cmpw %ss:MinimumEnd, %di
    jb BetweenShortWord
    movw %ss:SearchLines(%bx), %ax
    testw %ax, %ax
    jnz LineWrite
WordListed:
    popw %ds
    movw %di, %ax
    subw WordStart, %ax             # the characters it keeps
    movw WordAt, %bx
    movb %al, (%bx)
    leaw -1(%si), %bx               # its end, in address's segment
    movw __msp_r15, %cx
    popw %di
    popw %si
    addw $4, %sp
    ret

# A listed word's line, written here as WriteLine (runtime.cpp) would write
# it, so that the scan goes on with no return to the compiled code: when it
# fits with room to spare, at once; else byte for byte as the run time's Put
# does, each time the buffer is full handing it to the scan's WriteFullLines.
LineWrite:                          # AX: the stream
    xchgw %ax, %bx                  # BX: the stream, DX: the search
    xchgw %ax, %dx
    movw %di, %cx
    movw %ss:WordStart, %ax
    subw %ax, %cx                   # the word's length
    movw %ss:FileUsed(%bx), %di
    addw %cx, %di
    incw %di
    incw %di                        # with CR LF
    cmpw %ss:FileRoom(%bx), %di
    jae LineFillsBuffer
    xchgw %di, %ss:FileUsed(%bx)
    addw %ss:FileBuffer(%bx), %di   # ES:DI: the line's place
    movw %si, %bx                   # (the run's place)
    xchgw %ax, %si
    movw %ds, %ax
    pushw %ss
    popw %ds
    rep movsb
    movw %ax, %ds
    movw $0x0A0D, %ax
    stosw
    movw %bx, %si
    movw %dx, %bx
    jmp BetweenShortWord            # the next word goes to the same places
LineFillsBuffer:                    # AX: the word's first place
    pushw %si
    pushw %ds
    pushw %ss
    popw %ds                        # our segment, for the compiled code too
    xchgw %ax, %si
    movw %si, %di
    addw %cx, %di
    movw $0x0A0D, (%di)             # the line end after the characters
    incw %cx
    incw %cx
1:  movw FileUsed(%bx), %di
    movw FileRoom(%bx), %ax
    subw %di, %ax                   # the room left
    addw FileBuffer(%bx), %di
    cmpw %ax, %cx
    jb 2f                           # the rest fits
    subw %ax, %cx
    xchgw %ax, %cx
    addw %cx, FileUsed(%bx)
    rep movsb
    pushw %ax
    pushw %bx
    pushw %dx
    pushw %bp
    pushw __msp_r15
    call WriteFullLines             # (SI and DI it keeps)
    popw __msp_r15
    popw %bp
    popw %dx
    popw %bx
    popw %cx
    jmp 1b
2:  addw %cx, FileUsed(%bx)
    rep movsb
    popw %ds
    popw %si
    movw %dx, %bx
    jmp BetweenShortWord

LeftOpen:                           # a word goes on past the run's end
    movw %di, %ax
    subw %ss:WordStart, %ax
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
WordStart:                          # WordAt + 1, the word's first place
    .zero 2
MinimumEnd:                         # WordStart + the shortest word listed
    .zero 2
PlaceLimit:                         # WordStart + the places kept
    .zero 2
