// The INT 21h requests the suite makes, dispatched to their Linux meanings;
// the directory and drive requests are answered here. Linux has one drive,
// C:, so selecting a disk changes nothing. In the Linux face a path is code
// page 437 (the command line was read from UTF-8) and goes to Linux in UTF-8,
// unless the program took its arguments as given: then it is Linux's already.
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "code_page.h"
#include "dos_errors.h"
#include "face.h"
#include "posix_services.h"
#include "system_text.h"
#include "runtime.h"

namespace {

constexpr uint8_t CurrentDrive = 2;  // C:, the one drive Linux has
constexpr uint8_t DriveCount = 3;

// Why the last path, drive, date or write request was refused, in Linux's
// words: its errno, or a text of the drive request's own.
int RefusedErrno = 0;
const char* RefusedText = nullptr;

// A directory request names a path: a missing one is "path not found".
void PathResult(DosRegisters& regs, int result) {
    RefusedErrno = 0;
    RefusedText = nullptr;
    if (result == 0) return;
    RefusedErrno = errno;
    uint16_t error = DosErrorFromErrno(errno);
    SetCarry(regs, error == DosFileNotFound ? DosPathNotFound : error);
}

// The name Linux is given: the path as the program has it, or its UTF-8; or,
// when the program took its name as given, that name whole: a request carries
// 127 bytes of it, and Linux takes any name it can hold.
const char* LinuxPath(const char* path) {
    static char utf8[3 * 128 + 1];
    if (!LinuxFace) return path;
    if (TakesArgumentsAsGiven) return NameAsGiven();
    size_t length = 0;
    for (const char* c = path; *c != '\0'; ++c) length += static_cast<size_t>(Cp437ToUtf8(static_cast<uint8_t>(*c), utf8 + length));
    utf8[length] = '\0';
    return utf8;
}

// A shell cannot see the directory its child entered: the shell function
// installed with the programs names a descriptor in SUITE_DIRECTORY_FD, and the
// path entered, exactly as given to Linux, is written there, ended by a
// slash (so that no trailing newline of a name can be lost in the shell).
void ReportDirectoryEntered(const char* path) {
    const char* descriptor = getenv("SUITE_DIRECTORY_FD");
    if (descriptor == nullptr || *descriptor == '\0') return;
    char* end = nullptr;
    long fd = strtol(descriptor, &end, 10);
    if (*end != '\0' || fd <= STDERR_FILENO || fd > 1024) return;
    size_t length = strlen(path);
    if (write(static_cast<int>(fd), path, length) == static_cast<ssize_t>(length)) {
        ssize_t ignored = write(static_cast<int>(fd), "/", 1);
        (void)ignored;
    }
}

void ChangeDirectory(DosRegisters& regs, const char* path) {
    const char* linuxPath = LinuxPath(path);
    int result = chdir(linuxPath);
    PathResult(regs, result);
    if (result == 0) ReportDirectoryEntered(linuxPath);
}

// A Ctrl-C reaches the program at the start of a request, before it does
// anything, as MS-DOS hands it over (with BREAK ON): the run time then writes
// standard output's bytes, that request's own among them, and ends the run,
// with exit code 255 in the DOS face and by SIGINT in the Linux face.
bool BreakTaken = false;

// The break's own requests go on, as the dos build's INT 23h handler lets them:
// the break path runs once.
void TakeInterrupt() {
    if (!InterruptPending || BreakTaken) return;
    InterruptPending = 0;
    BreakTaken = true;
    HaltOnBreak();
}

[[noreturn]] void Exit(uint8_t code) {
    WriteHeldSequences();
    if (BreakTaken && LinuxFace) DieBySignal(SIGINT);
    _exit(code);
}

}  // namespace

// Linux raises no critical errors: a device that fails gives the request its
// errno, an error of its own.
uint16_t DosCriticalError() { return 0; }

void NoteRefusal(int error) {
    RefusedErrno = error;
    RefusedText = nullptr;
}

Str255 DosRefusalReason() {
    if (!LinuxFace) return Text("");
    if (RefusedText != nullptr) return Text(RefusedText);
    return Text(RefusedErrno != 0 ? strerror(RefusedErrno) : "");
}

// As the coreutils word a failed write, the program named as it was run.
void DosReportWriteError(uint16_t errorNumber) {
    const char* reason = RefusedErrno != 0 ? strerror(RefusedErrno) : nullptr;
    // A write that came back short with no error of its own: the disk is full.
    if (reason == nullptr && errorNumber == 101) reason = strerror(ENOSPC);
    if (reason != nullptr) dprintf(STDERR_FILENO, "%s: write error: %s\n", ProgramPath(), reason);
    else dprintf(STDERR_FILENO, "%s: write error: MS-DOS error %u\n", ProgramPath(), errorNumber);
}

void DosCall(DosRegisters& regs) {
    TakeInterrupt();
    regs.Flags = 0;
    switch (regs.AX >> 8) {
    case 0x0E:  // selecting changes nothing
        RefusedErrno = 0;
        RefusedText = LowByte(regs.DX) == CurrentDrive ? nullptr : "Linux has one drive, C:";
        regs.AX = static_cast<uint16_t>(0x0E00 | DriveCount);
        break;
    case 0x19: regs.AX = static_cast<uint16_t>(0x1900 | CurrentDrive); break;
    case 0x2A: GetDate(regs); break;
    case 0x2B: SetDate(regs); break;
    case 0x2C: GetTime(regs); break;
    case 0x3E: CloseHandle(regs); break;
    case 0x42: MoveFilePointer(regs); break;
    case 0x44: DeviceInfo(regs); break;
    case 0x4C: Exit(LowByte(regs.AX));
    default: SetCarry(regs, DosInvalidFunction); break;
    }
}

void DosCallWithBuffer(DosRegisters& regs, const void* buffer) {
    TakeInterrupt();
    regs.Flags = 0;
    const char* name = static_cast<const char*>(buffer);
    switch (regs.AX >> 8) {
    case 0x3A: PathResult(regs, rmdir(LinuxPath(name))); break;
    case 0x3B: ChangeDirectory(regs, name); break;
    case 0x3C: CreateFile(regs, name); break;
    case 0x40: WriteHandle(regs, buffer); break;
    default: SetCarry(regs, DosInvalidFunction); break;
    }
}
