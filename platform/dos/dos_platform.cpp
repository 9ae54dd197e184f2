// The dos.h primitives on a real MS-DOS machine (or DOSBox), in a .COM program
// where code, data, stack and the program segment prefix share one segment.
#include "dos.h"
#include "linear_read.h"
#include "runtime.h"

extern "C" {
__attribute__((regparm(3))) void Int21(DosRegisters* regs);
extern volatile uint16_t CriticalErrorCode;
extern volatile uint8_t CriticalErrorPending;
[[noreturn]] __attribute__((regparm(3))) void DosStart();
}

namespace {

constexpr uint16_t CriticalErrorBase = 150;
constexpr uint16_t EnvironmentSegmentOffset = 0x2C;

uint16_t OwnSegment() {
    uint16_t segment;
    asm volatile("movw %%ds, %0" : "=r"(segment));
    return segment;
}

uint8_t FarByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0" : "=q"(value) : "r"(segment), "b"(offset));
    return value;
}

}  // namespace

void DosCall(DosRegisters& regs) {
    CriticalErrorPending = 0;
    Int21(&regs);
    // A request that the critical-error handler failed reports 150 plus the code.
    if ((regs.Flags & CarryFlag) && CriticalErrorPending) regs.AX = CriticalErrorBase + LowByte(CriticalErrorCode);
}

void DosCallWithBuffer(DosRegisters& regs, const void* buffer) {
    regs.DS = OwnSegment();
    regs.DX = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buffer));
    DosCall(regs);
}

uint8_t ProgramPrefixByte(uint16_t offset) {
    return FarByte(OwnSegment(), offset);
}

uint8_t EnvironmentByte(uint16_t offset) {
    uint16_t segment = static_cast<uint16_t>(ProgramPrefixByte(EnvironmentSegmentOffset) |
                                             ProgramPrefixByte(EnvironmentSegmentOffset + 1) << 8);
    return FarByte(segment, offset);
}

uint32_t LinearRunBase;

void DosStart() {
    RunProgram(ProgramMain);
}
