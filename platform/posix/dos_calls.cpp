// The INT 21h requests the suite makes, dispatched to their Linux meanings;
// the directory and drive requests are answered here. Linux has one drive,
// C:, so selecting a disk changes nothing.
#include <errno.h>
#include <unistd.h>

#include "dos_errors.h"
#include "posix_services.h"

namespace {

constexpr uint8_t CurrentDrive = 2;  // C:, the one drive Linux has
constexpr uint8_t DriveCount = 3;

// A directory request names a path: a missing one is "path not found".
void PathResult(DosRegisters& regs, int result) {
    if (result == 0) return;
    uint16_t error = DosErrorFromErrno(errno);
    SetCarry(regs, error == DosFileNotFound ? DosPathNotFound : error);
}

}  // namespace

void SetCarry(DosRegisters& regs, uint16_t error) {
    regs.AX = error;
    regs.Flags |= CarryFlag;
}

void DosCall(DosRegisters& regs) {
    regs.Flags = 0;
    switch (regs.AX >> 8) {
    case 0x0E: regs.AX = static_cast<uint16_t>(0x0E00 | DriveCount); break;  // selecting changes nothing
    case 0x19: regs.AX = static_cast<uint16_t>(0x1900 | CurrentDrive); break;
    case 0x2A: GetDate(regs); break;
    case 0x2B: SetDate(regs); break;
    case 0x2C: GetTime(regs); break;
    case 0x3E: CloseHandle(regs); break;
    case 0x44: DeviceInfo(regs); break;
    case 0x4C: _exit(LowByte(regs.AX));
    default: SetCarry(regs, DosInvalidFunction); break;
    }
}

void DosCallWithBuffer(DosRegisters& regs, const void* buffer) {
    regs.Flags = 0;
    const char* name = static_cast<const char*>(buffer);
    switch (regs.AX >> 8) {
    case 0x3A: PathResult(regs, rmdir(name)); break;
    case 0x3B: PathResult(regs, chdir(name)); break;
    case 0x3C: CreateFile(regs, name); break;
    case 0x40: WriteHandle(regs, buffer); break;
    default: SetCarry(regs, DosInvalidFunction); break;
    }
}
