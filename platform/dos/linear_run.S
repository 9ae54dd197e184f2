# ZEMBRIX's reads of real-mode memory (linear_read.h), for the compiled code
# (register model: msp430_abi.S). A run lies inside the 64 KiB segment
# LinearRunSegment, a multiple of 1000h, so an address's low word is its offset
# there and its high word (0 to Fh) the segment's number divided by 1000h.
# 32-bit values travel low word first: an address in CX:BX or in
# __msp_r15:DX, one on the stack at 2(SP) and 4(SP).
#include "break_state_layout.h"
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
1:  movw %ax, %cx
    subw %bx, %cx
    incw %cx
    jnz 2f
    decw %ax                        # a whole segment: 0 to FFFF
2:  xchgw %ax, %bx
    movw %bp, %cx
    ret

WordStartChars = WORD_START_CHARS
WordBodyChars = WORD_BODY_CHARS
SearchMinimum = WORD_SEARCH_MINIMUM
SearchKept = WORD_SEARCH_KEPT
SearchLines = WORD_SEARCH_LINES
SearchOffsets = WORD_SEARCH_OFFSETS
FileHandle = TEXT_FILE_HANDLE
FileReachesDevice = TEXT_FILE_REACHES_DEVICE
FileUsed = TEXT_FILE_USED
FileRoom = TEXT_FILE_ROOM
FileCapacity = TEXT_FILE_CAPACITY
FileBuffer = TEXT_FILE_BUFFER
BreakOutputEnd = BREAK_STATE_OUTPUT_END
BreakPartial = BREAK_STATE_PARTIAL
BreakOutputPlaced = BREAK_STATE_OUTPUT_PLACED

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
# bytes of code a pair, sixteen pairs a round, the rounds counted by LOOP
# (three bytes a round fewer than a subtraction and a jump, for a shift at
# each entry into the runs). A pair that differs is looked up byte by byte
# and becomes DX, and the pairs after it go through three copies of the
# look-up, so that a pair unlike the one before falls through to the next
# with no jump, until one repeats it. Fewer than 32 bytes at the run's end
# go one by one.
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
    xorw %ax, %ax                   # the stream of the usual lines, or none
    cmpb %al, SearchOffsets(%bx)
    jne 1f
    movw SearchLines(%bx), %si
    cmpb %al, FileReachesDevice(%si)
    jne 1f
    xchgw %ax, %si
1:  movw %ax, PlainLines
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
BetweenFew:                         # fewer than 32 bytes left
    movw %bp, %cx
    subw %si, %cx
    jmp BetweenBytes
BetweenWords:
    movw %bp, %cx
    subw %si, %cx
    jz NoWord
BetweenCounted:                     # CX: the bytes left, at least one
    xchgw %ax, %cx
    movb $5, %cl
    shrw %cl, %ax
    xchgw %ax, %cx                  # the rounds of 32 bytes
    jz BetweenFew
BetweenRuns:
    .rept 16
    lodsw
    cmpw %dx, %ax
    jne BetweenOther
    .endr
    loop BetweenRuns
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
# A word of one letter is never listed (the minimum is 2 at least): a pair
# whose first byte begins a word and whose second ends it is passed over,
# and a word begun by a pair's second byte has its next byte looked at
# before the word's count and places are worked out.
BetweenStartsPair:                  # DX: the pair, one of whose bytes begins a word
    testb $WordStartChars, %ah      # (AH: the first byte's classes, AL: the second's)
    jz BetweenSecondStarts
    testb $WordBodyChars, %al
    jz BetweenNextPair              # the second ends it: one letter
    xchgw %ax, %dx
    stosw                           # the word's first two characters
    jmp InsideWord
BetweenSecondStarts:                # DH: the letter; nothing stored until a second comes
    movw %bp, %cx
    subw %si, %cx
    jz 1f
    lodsb
    movb %al, %dl
    xlatb %ss:(%bx)
    testb $WordBodyChars, %al
    jz BetweenNextPair              # one letter
    xchgb %dl, %dh
    xchgw %ax, %dx
    stosw                           # the word's first two characters
    jmp InsideWord
1:  movb %dh, %al                   # the run ends with the letter
    stosb
    jmp LeftOpen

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

# A listed word's line, written here as the scan's WriteResultLine would
# write it through the run time (runtime.cpp), so that the scan goes on with
# no return to the compiled code. With offsets: "$", the five low
# hexadecimal digits of the byte before the word (the address of its
# terminator less its kept characters and one) and ": ", then the stream
# handed on (HandOn). Then the characters and CR LF; a stream that reaches
# a device is handed on at the end of each statement. Bytes go into the
# buffer as the run time's Put puts them: a buffer filled to its room is
# written at once, and gathers up to its capacity from then on.
LineWrite:                          # DI: past the word's last kept character
    movw %di, %cx
    subw %ss:WordStart, %cx         # the word's length
    # The usual line, with no offset to a file, with room to spare: at once.
    movw %ss:PlainLines, %ax
    testw %ax, %ax
    jz LineInFull
    pushw %ds
    pushw %ss
    popw %ds
    xchgw %ax, %bx                  # BX: the stream, AX: the search
    movw FileUsed(%bx), %dx
    addw %cx, %dx
    incw %dx
    incw %dx                        # with CR LF
    cmpw FileRoom(%bx), %dx
    jae 1f
    xchgw %dx, FileUsed(%bx)
    addw FileBuffer(%bx), %dx       # the line's place
    movw %si, %di                   # (the run's place)
    movw WordStart, %si
    xchgw %dx, %di
    rep movsb
    movw %dx, %si
    xchgw %ax, %bx
    movw $0x0A0D, %ax
    stosw
    popw %ds
    jmp BetweenShortWord            # the next word goes to the same places
1:  xchgw %ax, %bx
    popw %ds
LineInFull:
    pushw %si
    pushw %ds
    pushw %bx
    pushw %bp
    pushw %ss
    popw %ds                        # our segment, to the line's end
    cmpb $0, SearchOffsets(%bx)
    movw SearchLines(%bx), %bp      # BP: the stream, while BX looks up digits
    je 2f
    leaw -1(%si), %dx               # the terminator's address, in __msp_r15:DX
    movw __msp_r15, %ax
    subw %cx, %dx
    sbbw $0, %ax
    subw $1, %dx
    sbbw $0, %ax                    # the byte before the word
    movw $HexDigits, %bx            # (numbers.h's)
    movw $OffsetText + 1, %di
    pushw %cx
    movb $4, %cl
    andb $0x0F, %al
    xlatb
    stosb
    movb %dh, %al                   # the low word's digits, written out
    shrb %cl, %al
    xlatb
    stosb
    movb %dh, %al
    andb $0x0F, %al
    xlatb
    stosb
    movb %dl, %al
    shrb %cl, %al
    xlatb
    stosb
    movb %dl, %al
    andb $0x0F, %al
    xlatb
    stosb
    movw %bp, %bx
    movw $OffsetText, %si
    movw $OffsetTextEnd - OffsetText, %cx
    call LinePut
    call LineHandOn
    popw %cx
    cmpb $0, FileReachesDevice(%bx)
    jne 2f
    movw FileBuffer(%bx), %di       # the stream handed on is empty: the line
    movw WordStart, %si             # fits with room to spare
    movw %cx, %ax
    incw %ax
    incw %ax                        # with CR LF
    movw %ax, FileUsed(%bx)
    rep movsb
    movw $0x0A0D, %ax
    stosw
    jmp 3f
2:  movw %bp, %bx                   # BX: the stream
    movw WordStart, %si
    movw %si, %di
    addw %cx, %di
    movw $0x0A0D, (%di)             # the line end after the characters
    incw %cx
    incw %cx
    call LinePut
    cmpb $0, FileReachesDevice(%bx)
    je 3f
    call LineHandOn
3:  popw %bp
    popw %bx
    popw %ds
    popw %si
    jmp BetweenShortWord            # the next word goes to the same places

# CX bytes from DS:SI into the stream at BX and BP (DS and ES ours).
LinePut:
    movw FileUsed(%bx), %di
    movw FileRoom(%bx), %ax
    subw %di, %ax                   # the room left
    addw FileBuffer(%bx), %di
    cmpw %ax, %cx
    jae 1f
    addw %cx, FileUsed(%bx)         # the rest fits
    rep movsb
    ret
1:  subw %ax, %cx
    xchgw %ax, %cx
    addw %cx, FileUsed(%bx)
    rep movsb
    xchgw %ax, %cx
    call LineHandOn
    movw FileCapacity(%bx), %ax
    movw %ax, FileRoom(%bx)
    jmp LinePut

# The run time's WriteBuffer and its check, for the stream at BX and BP
# (keeps them, CX and SI; not DI): what it holds goes to MS-DOS, the count
# cleared once the request is over (a break at its start finds the bytes
# waiting); standard output's books for a break take what was written; a
# failed or short write ends the run (LinesFailed) with the number the run
# time gives it.
LineHandOn:
    pushw %cx
    movw FileUsed(%bx), %cx
    jcxz 9f
    movw $0, CriticalError
    movw FileBuffer(%bx), %dx
    movw FileHandle(%bx), %bx
    movb $0x40, %ah
    int $0x21
    movw %bp, %bx
    movw $0, FileUsed(%bx)          # (the flags stay)
    jc 7f
    cmpb $0, Break + BreakOutputPlaced
    je 2f
    addw %ax, Break + BreakOutputEnd
    adcw $0, Break + BreakOutputEnd + 2
    pushw %cx
    movw %ax, %cx                   # the bytes written
    movw %dx, %di
    addw %cx, %di
    decw %di                        # the last of them
    jcxz 5f
    pushw %ax
    movb $0x0A, %al                 # the line end's last byte, from the end back
    std
    repne scasb
    cld
    popw %ax
    jne 5f
    notw %cx                        # the bytes after it: written - its index - 1
    addw %ax, %cx
    movw %cx, Break + BreakPartial
    jmp 6f
5:  addw %ax, Break + BreakPartial
6:  popw %cx
2:  cmpw %ax, %cx
    jne 8f                          # short: the critical error's, or a full disk
9:  popw %cx
    ret
7:  movw CriticalError, %cx         # failed: the critical error's number, if any
    jcxz 1f
    xchgw %ax, %cx
    jmp 1f
8:  movw CriticalError, %ax
    testw %ax, %ax
    jnz 1f
    movw $101, %ax                  # a full disk
1:  xchgw %ax, %bx
    call LinesFailed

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

    .data
OffsetText:                         # a line's offset, its digits written in place
    .ascii "$00000: "
OffsetTextEnd:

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
PlainLines:                         # the search's lines when they are plain: no
    .zero 2                         # offsets, to a file; else 0
