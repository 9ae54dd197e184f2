#include "dos.h"

namespace {

constexpr uint16_t EnvironmentLimit = 32768;  // MS-DOS never makes a larger block
constexpr int DriveNotSelected = 15;
// The drive that was current when DosChangeDirectory began to switch.
uint8_t DriveBeforeSwitch;

// Zero-terminated copy of the first 127 characters of a path.
struct AsciizPath {
    char chars[MaxPathLength + 1];
};

AsciizPath MakeAsciiz(const Str255& path) {
    AsciizPath result;
    int length = path.length < MaxPathLength ? path.length : MaxPathLength;
    for (int i = 0; i < length; ++i) result.chars[i] = path.chars[i];
    result.chars[length] = '\0';
    return result;
}

uint16_t PathRequest(uint8_t function, const AsciizPath& path) {
    DosRegisters regs = ZeroRegisters();
    regs.AX = static_cast<uint16_t>(function << 8);
    DosCallWithBuffer(regs, path.chars);
    return (regs.Flags & CarryFlag) ? regs.AX : 0;
}

void SelectDrive(uint8_t drive) {
    DosRegisters regs = ZeroRegisters();
    regs.AX = 0x0E00;
    regs.DX = drive;
    DosCall(regs);
}

void SelectDriveBeforeSwitch() { SelectDrive(DriveBeforeSwitch); }

uint8_t CurrentDrive() {
    DosRegisters regs = ZeroRegisters();
    regs.AX = 0x1900;
    DosCall(regs);
    return LowByte(regs.AX);
}

}  // namespace

void (*UndoOnBreak)() = nullptr;

DosDate DosGetDate() {
    DosRegisters regs = ZeroRegisters();
    regs.AX = 0x2A00;
    DosCall(regs);
    return DosDate{static_cast<int16_t>(regs.CX), HighByte(regs.DX), LowByte(regs.DX), LowByte(regs.AX)};
}

uint8_t DosSetDate(int16_t year, uint8_t month, uint8_t day) {
    DosRegisters regs = ZeroRegisters();
    regs.AX = 0x2B00;
    regs.CX = static_cast<uint16_t>(year);
    regs.DX = static_cast<uint16_t>(month << 8 | day);
    DosCall(regs);
    return LowByte(regs.AX);
}

DosTime DosGetTime() {
    DosRegisters regs = ZeroRegisters();
    regs.AX = 0x2C00;
    DosCall(regs);
    return DosTime{HighByte(regs.CX), LowByte(regs.CX), HighByte(regs.DX), LowByte(regs.DX)};
}

DosDeviceInfoResult DosDeviceInfo(uint16_t handle) {
    DosRegisters regs = ZeroRegisters();
    regs.AX = 0x4400;
    regs.BX = handle;
    DosCall(regs);
    return DosDeviceInfoResult{regs.DX, (regs.Flags & CarryFlag) != 0};
}

Str255 EnvironmentValue(const char* name) {
    Str255 key;
    key.length = 0;
    for (int i = 0; name[i] != '\0' && i < 31; ++i) {
        char c = name[i];
        Append(key, (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c);
    }
    Append(key, '=');

    Str255 value;
    value.length = 0;
    uint16_t entry = 0;
    while (entry < EnvironmentLimit && EnvironmentByte(entry) != 0) {
        uint16_t matched = 0;
        while (matched < key.length &&
               EnvironmentByte(static_cast<uint16_t>(entry + matched)) == static_cast<uint8_t>(key.chars[matched]))
            ++matched;
        uint16_t at = static_cast<uint16_t>(entry + matched);
        if (matched == key.length) {
            for (uint8_t c; at < EnvironmentLimit && (c = EnvironmentByte(at)) != 0; ++at) Append(value, static_cast<char>(c));
            return value;
        }
        while (at < EnvironmentLimit && EnvironmentByte(at) != 0) ++at;
        entry = at + 1;
    }
    return value;
}

uint16_t DosRemoveDirectory(const Str255& path) {
    return PathRequest(0x3A, MakeAsciiz(path));
}

uint16_t DosChangeDirectory(const Str255& path) {
    AsciizPath asciiz = MakeAsciiz(path);
    if (asciiz.chars[0] == '\0') return 0;
    if (asciiz.chars[1] != ':') return PathRequest(0x3B, asciiz);
    // Bit 5 cleared upper-cases a letter; the 8-bit wrap makes any other
    // character a drive number that simply fails to select.
    uint8_t drive = static_cast<uint8_t>((static_cast<uint8_t>(asciiz.chars[0]) & 0xDF) - 'A');
    uint8_t before = CurrentDrive();
    // Set before the switch: a break at the switch's own start selects again
    // the drive that is current still, which changes nothing.
    DriveBeforeSwitch = before;
    UndoOnBreak = SelectDriveBeforeSwitch;
    SelectDrive(drive);
    uint16_t result = DriveNotSelected;
    if (CurrentDrive() == drive) {
        result = 0;
        if (asciiz.chars[2] != '\0') {
            result = PathRequest(0x3B, asciiz);
            // A drive that took the switch but not the directory (no such
            // directory, a drive not ready) is left again: the run changes
            // all or nothing.
            if (result != 0 && drive != before) SelectDrive(before);
        }
    }
    UndoOnBreak = nullptr;
    return result;
}

uint16_t DosCreateFile(const char* asciizName, uint16_t& handle) {
    DosRegisters regs = ZeroRegisters();
    regs.AX = 0x3C00;
    DosCallWithBuffer(regs, asciizName);
    if (regs.Flags & CarryFlag) return regs.AX;
    handle = regs.AX;
    // MS-DOS hands out the lowest free handle: with standard output closed
    // that is handle 1, and the new file would become "standard output". It
    // moves to a handle of its own (45h) and the standard one is closed again.
    if (handle <= StandardErrorHandle) {
        uint16_t standard = handle;
        regs = ZeroRegisters();
        regs.AX = 0x4500;
        regs.BX = standard;
        DosCall(regs);
        DosCloseHandle(standard);
        if (regs.Flags & CarryFlag) return regs.AX;
        handle = regs.AX;
    }
    return 0;
}

void DosCloseHandle(uint16_t handle) {
    DosRegisters regs = ZeroRegisters();
    regs.AX = 0x3E00;
    regs.BX = handle;
    DosCall(regs);
}

uint16_t DosWriteHandle(uint16_t handle, const char* data, uint16_t count, uint16_t& written) {
    DosRegisters regs = ZeroRegisters();
    regs.AX = 0x4000;
    regs.BX = handle;
    regs.CX = count;
    DosCallWithBuffer(regs, data);
    if (regs.Flags & CarryFlag) {
        written = 0;
        return regs.AX;
    }
    written = regs.AX;
    return 0;
}

uint16_t DosMoveFilePointer(uint16_t handle, uint8_t method, uint32_t& place) {
    DosRegisters regs = ZeroRegisters();
    regs.AX = static_cast<uint16_t>(0x4200 | method);
    regs.BX = handle;
    regs.CX = static_cast<uint16_t>(place >> 16);
    regs.DX = static_cast<uint16_t>(place);
    DosCall(regs);
    if (regs.Flags & CarryFlag) return regs.AX;
    place = static_cast<uint32_t>(regs.DX) << 16 | regs.AX;
    return 0;
}

void DosExit(uint8_t exitCode) {
    DosRegisters regs = ZeroRegisters();
    regs.AX = static_cast<uint16_t>(0x4C00 | exitCode);
    DosCall(regs);
    __builtin_unreachable();
}
