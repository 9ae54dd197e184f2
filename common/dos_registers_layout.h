/* Byte offsets of the fields of DosRegisters (dos.h): ten 16-bit words, AX
 * first, Flags last. The dos platform's assembly loads and stores the record
 * field by field with these names; dos.h checks them against the record
 * when it is compiled. Plain macros, so that assembly can include them. */
#pragma once

#define DOS_REGS_AX 0
#define DOS_REGS_BX 2
#define DOS_REGS_CX 4
#define DOS_REGS_DX 6
#define DOS_REGS_BP 8
#define DOS_REGS_SI 10
#define DOS_REGS_DI 12
#define DOS_REGS_DS 14
#define DOS_REGS_ES 16
#define DOS_REGS_FLAGS 18
#define DOS_REGS_SIZE 20
