// The dos.h primitives on a real MS-DOS machine (or DOSBox), in a .COM program
// where code, data, stack and the program segment prefix share one segment.
// What needs the 8086's own instructions is in dos_calls.S.
#include "dos.h"
#include "runtime.h"

extern "C" {
void Int21(DosRegisters* regs);
uint16_t OwnSegment();
uint8_t FarByte(uint16_t segment, uint16_t offset);
extern volatile uint16_t CriticalError;
[[noreturn]] void DosStart();
[[noreturn]] void CtrlBreak();
}

namespace {

constexpr uint16_t EnvironmentSegmentOffset = 0x2C;

}  // namespace

// What the handler recorded belongs to one request: a later one, a full disk
// say, is not taken for the error an earlier one met.
void DosCall(DosRegisters& regs) {
    CriticalError = 0;
    Int21(&regs);
    // A request that the critical-error handler failed reports 150 plus the code.
    if ((regs.Flags & CarryFlag) && CriticalError != 0) regs.AX = CriticalError;
}

uint16_t DosCriticalError() { return CriticalError; }

void DosCallWithBuffer(DosRegisters& regs, const void* buffer) {
    regs.DS = OwnSegment();
    regs.DX = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(buffer));
    DosCall(regs);
}

uint8_t ProgramPrefixByte(uint16_t offset) {
    return FarByte(OwnSegment(), offset);
}

// Segment 0 in the prefix means the program was given no environment (a
// loader may start it so): an empty block, not the interrupt vectors there.
uint8_t EnvironmentByte(uint16_t offset) {
    uint16_t segment = static_cast<uint16_t>(ProgramPrefixByte(EnvironmentSegmentOffset) |
                                             ProgramPrefixByte(EnvironmentSegmentOffset + 1) << 8);
    return segment == 0 ? 0 : FarByte(segment, offset);
}

void DosStart() {
    RunProgram(ProgramMain);
}

// The start-up's Ctrl-C handler comes here.
void CtrlBreak() {
    HaltOnBreak();
}
