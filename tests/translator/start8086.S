# Start-up of the translator tests' .COM programs: the least a program of
# translated code needs (tools/msp2x86.py, platform/dos/msp430_abi.S), with no
# part of the suite's own platform, so that what these programs test is the
# translation alone. 8086 instructions only.
#
# ES = DS = SS and a clear direction flag, as the translated code expects; the
# zeroed data holds the memory-held registers __msp_rN.
    .code16
    .arch i8086
    .section .startup, "ax"
    .globl _start
_start:
    cld
    movw $StackTop, %sp
    movw $BssStart, %di
    movw $BssEnd, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    call TestMain                   # extern "C" int TestMain(): the exit code
    movb %bl, %al
    movb $0x4C, %ah
    int $0x21

    .text
# extern "C" void TestWrite(const char* text /*R12*/, uint16_t count /*R13*/):
# INT 21h AH=40h on standard output. DX is R14, free to change in a callee.
    .globl TestWrite
TestWrite:
    movw %bx, %dx                   # the text; CX holds the count already
    movw $1, %bx
    movb $0x40, %ah
    int $0x21
    ret
