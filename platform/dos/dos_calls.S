# The dos platform's requests to MS-DOS and its far reads, for the compiled
# code (register model and calling convention: msp430_abi.S; arguments in BX,
# CX, DX, a result in BX). Each routine leaves ES = DS, as the compiled code
# needs for its block copies.
#include "dos_registers_layout.h"
    .code16
    .arch i8086
    .text

# extern "C" void Int21(DosRegisters* regs /*BX*/): INT 21h with every register
# of the record loaded, every register and the flags stored back.
    .globl Int21
Int21:
    pushw %si
    pushw %di
    movw %bx, %si                   # the record (near: our segment)
    pushw %ds
    pushw %si
    movw DOS_REGS_BX(%si), %bx
    movw DOS_REGS_CX(%si), %cx
    movw DOS_REGS_DX(%si), %dx
    movw DOS_REGS_BP(%si), %bp
    movw DOS_REGS_DI(%si), %di
    movw DOS_REGS_ES(%si), %es
    movw DOS_REGS_AX(%si), %ax
    pushw DOS_REGS_DS(%si)
    pushw DOS_REGS_SI(%si)
    popw %si
    popw %ds
    int $0x21
    pushf
    pushw %ds
    pushw %si
    pushw %ss                       # SS is our segment in a .COM
    popw %ds
    movw %sp, %si
    movw 6(%si), %si                # the record again
    movw %ax, DOS_REGS_AX(%si)
    movw %bx, DOS_REGS_BX(%si)
    movw %cx, DOS_REGS_CX(%si)
    movw %dx, DOS_REGS_DX(%si)
    movw %bp, DOS_REGS_BP(%si)
    movw %di, DOS_REGS_DI(%si)
    movw %es, DOS_REGS_ES(%si)
    popw DOS_REGS_SI(%si)
    popw DOS_REGS_DS(%si)
    popw DOS_REGS_FLAGS(%si)
    addw $2, %sp
    popw %ds
    pushw %ds
    popw %es
    cld
    popw %di
    popw %si
    ret

# extern "C" uint16_t OwnSegment()
    .globl OwnSegment
OwnSegment:
    movw %ds, %bx
    ret

# extern "C" uint8_t FarByte(uint16_t segment /*BX*/, uint16_t offset /*CX*/)
    .globl FarByte
FarByte:
    movw %bx, %es
    movw %cx, %bx
    movb %es:(%bx), %bl
    movb $0, %bh
    pushw %ds
    popw %es
    ret
