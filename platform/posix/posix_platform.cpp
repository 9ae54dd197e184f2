// The dos.h primitives on Linux: each INT 21h request the suite makes is given
// its POSIX meaning; the program segment prefix and the environment block are
// built from argv and environ so the core reads them exactly as on MS-DOS.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "descriptors.h"
#include "dos.h"
#include "dos_errors.h"
#include "runtime.h"

extern char** environ;

namespace {

constexpr size_t EnvironmentCapacity = 32768;
constexpr uint8_t CurrentDrive = 2;  // C:, the one drive Linux has
constexpr uint8_t DriveCount = 3;
constexpr uint8_t DateRefused = 0xFF;
constexpr int CommandLineTooLong = 1;

uint8_t ProgramPrefix[256];
int ConsoleStreamHandle = -1;
uint8_t EnvironmentBlock[EnvironmentCapacity];

// MS-DOS cannot hand a program more than 126 characters. Cutting a longer
// Linux command line would make FENDRAK or MOSSIRK act on a shorter name than
// the one typed, so such a line is refused before the program runs.
void BuildProgramPrefix(int argc, char** argv) {
    size_t length = 0;
    for (int i = 1; i < argc; ++i) length += 1 + strlen(argv[i]);
    if (length > CommandTailCapacity) {
        dprintf(STDERR_FILENO, "%s: the arguments take %zu characters; at most %d fit an MS-DOS command line\n",
                argv[0], length, CommandTailCapacity);
        _exit(CommandLineTooLong);
    }
    uint8_t* tail = ProgramPrefix + CommandTailOffset + 1;
    for (int i = 1; i < argc; ++i) {
        *tail++ = ' ';
        for (const char* c = argv[i]; *c != '\0'; ++c) *tail++ = static_cast<uint8_t>(*c);
    }
    ProgramPrefix[CommandTailOffset] = static_cast<uint8_t>(length);
    *tail = '\r';
}

// Entries that do not fit are left out whole; the block always ends in two zeros.
void BuildEnvironmentBlock() {
    size_t used = 0;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        size_t size = strlen(*entry) + 1;
        if (used + size + 1 > EnvironmentCapacity) continue;
        memcpy(EnvironmentBlock + used, *entry, size);
        used += size;
    }
    EnvironmentBlock[used] = 0;
}

void SetCarry(DosRegisters& regs, uint16_t error) {
    regs.AX = error;
    regs.Flags |= CarryFlag;
}

void GetDate(DosRegisters& regs) {
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    regs.CX = static_cast<uint16_t>(local.tm_year + 1900);
    regs.DX = static_cast<uint16_t>((local.tm_mon + 1) << 8 | local.tm_mday);
    regs.AX = static_cast<uint16_t>((regs.AX & 0xFF00) | local.tm_wday);
}

void GetTime(DosRegisters& regs) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    regs.CX = static_cast<uint16_t>(local.tm_hour << 8 | local.tm_min);
    regs.DX = static_cast<uint16_t>(local.tm_sec << 8 | static_cast<int>(now.tv_nsec / 10000000));
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// MS-DOS holds 1 January 1980 to 31 December 2099, real calendar days only.
bool DosAcceptsDate(int year, int month, int day) {
    static const int MonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
    int length = MonthLength[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    return day <= length;
}

// The local date becomes the requested one; the time of day is kept. Without
// the privilege to set the clock the system refuses, and so does the request.
void SetDate(DosRegisters& regs) {
    int year = regs.CX, month = HighByte(regs.DX), day = LowByte(regs.DX);
    regs.AX = static_cast<uint16_t>(regs.AX & 0xFF00);
    if (!DosAcceptsDate(year, month, day)) {
        regs.AX |= DateRefused;
        return;
    }
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    localtime_r(&now.tv_sec, &local);
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_isdst = -1;
    struct timespec moved = {mktime(&local), now.tv_nsec};
    if (moved.tv_sec == static_cast<time_t>(-1) || clock_settime(CLOCK_REALTIME, &moved) != 0) regs.AX |= DateRefused;
}

void DeviceInfo(DosRegisters& regs) {
    // The console stream is the console device whatever standard error leads
    // to, so it is written through after every statement as on MS-DOS.
    if (regs.BX == ConsoleStreamHandle) {
        regs.DX = DeviceBit | ConsoleOutputBit;
        return;
    }
    struct stat status;
    if (fstat(regs.BX, &status) != 0) {
        SetCarry(regs, DosErrorFromErrno(errno));
        return;
    }
    uint16_t info = 0;
    if (S_ISCHR(status.st_mode)) {
        info = DeviceBit;
        if (isatty(regs.BX)) info |= ConsoleOutputBit;
    }
    regs.DX = info;
}

bool IsConsoleName(const char* name) {
    return strcasecmp(name, "CON") == 0;
}

void CreateFile(DosRegisters& regs, const char* name) {
    // The console stream stays apart from standard output on standard error.
    bool console = IsConsoleName(name);
    int handle = console ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)
                         : AboveStandardHandles(open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (handle < 0) return SetCarry(regs, DosErrorFromErrno(errno));
    if (console) ConsoleStreamHandle = handle;
    regs.AX = static_cast<uint16_t>(handle);
}

void WriteHandle(DosRegisters& regs, const void* buffer) {
    ssize_t written;
    do written = write(regs.BX, buffer, regs.CX);
    while (written < 0 && errno == EINTR);
    if (written < 0) SetCarry(regs, DosWriteError(regs.BX, errno));
    else regs.AX = static_cast<uint16_t>(written);
}

// A directory request names a path: a missing one is "path not found".
void PathResult(DosRegisters& regs, int result) {
    if (result == 0) return;
    uint16_t error = DosErrorFromErrno(errno);
    SetCarry(regs, error == DosFileNotFound ? DosPathNotFound : error);
}

[[noreturn]] void OnInterrupt(int) { _exit(255); }

}  // namespace

void DosCall(DosRegisters& regs) {
    regs.Flags = 0;
    switch (regs.AX >> 8) {
    case 0x0E: regs.AX = static_cast<uint16_t>(0x0E00 | DriveCount); break;  // selecting changes nothing
    case 0x19: regs.AX = static_cast<uint16_t>(0x1900 | CurrentDrive); break;
    case 0x2A: GetDate(regs); break;
    case 0x2B: SetDate(regs); break;
    case 0x2C: GetTime(regs); break;
    case 0x3E: close(regs.BX); break;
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

uint8_t ProgramPrefixByte(uint16_t offset) { return ProgramPrefix[offset & 0xFF]; }

uint8_t EnvironmentByte(uint16_t offset) {
    return offset < EnvironmentCapacity ? EnvironmentBlock[offset] : 0;
}

int main(int argc, char** argv) {
    BuildProgramPrefix(argc, argv);
    BuildEnvironmentBlock();
    signal(SIGINT, OnInterrupt);
    signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write, reported like any other
    RunProgram(ProgramMain);
}
