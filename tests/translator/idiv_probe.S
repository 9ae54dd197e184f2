# The fault the route's run-time helpers keep away from: IDIV with a quotient
# of -32768 (-32768 / 1) raises INT 0 on the 8086 (from the 286 on it is a
# valid quotient). DOSBox-X's default handler returns and the program ends
# normally: only the emulator's log shows the fault, which is what the
# translator tests check that they see.
    .code16
    .arch i8086
    .globl _start
_start:
    movw $0x8000, %ax
    cwd
    movw $1, %bx
    idivw %bx
    movw $0x4C00, %ax
    int $0x21
