// Handles: device information, the console stream and files, writes. The
// console stream ("CON") is standard error, on a descriptor of its own.
#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "descriptors.h"
#include "dos_errors.h"
#include "posix_services.h"

namespace {

int ConsoleStreamHandle = -1;

bool IsConsoleName(const char* name) { return strcasecmp(name, "CON") == 0; }

// Linux's null device (character device 1, 3) takes every write whole and at
// once: nobody waits on what it is given, so it is reported as a file and
// written a buffer at a time rather than after every statement.
bool IsNullDevice(const struct stat& status) {
    return S_ISCHR(status.st_mode) && major(status.st_rdev) == 1 && minor(status.st_rdev) == 3;
}

// A write Linux takes only in part (a signal, a pipe or socket that took what
// it had room for) goes on with the rest; the count comes back short only when
// the system takes no more. A full disk is then its own error, ENOSPC (101),
// after the bytes that fitted, as MS-DOS's short count would be.
[[gnu::noinline]] void WriteRest(DosRegisters& regs, const char* data, ssize_t written) {
    size_t left = regs.CX;
    for (;;) {
        if (written < 0) {
            if (errno != EINTR) return SetCarry(regs, DosWriteError(regs.BX, errno));
        } else {
            if (written == 0) break;
            data += written;
            left -= static_cast<size_t>(written);
            if (left == 0) break;
        }
        written = write(regs.BX, data, left);
    }
    regs.AX = static_cast<uint16_t>(regs.CX - left);
}

}  // namespace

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
    if (S_ISCHR(status.st_mode) && !IsNullDevice(status)) {
        info = DeviceBit;
        if (isatty(regs.BX)) info |= ConsoleOutputBit;
    }
    regs.DX = info;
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

void CloseHandle(DosRegisters& regs) { close(regs.BX); }

// The usual case, the whole count taken at once, is kept short: with offsets
// ZEMBRIX makes one write a line.
void WriteHandle(DosRegisters& regs, const void* buffer) {
    const char* data = static_cast<const char*>(buffer);
    ssize_t written = write(regs.BX, data, regs.CX);
    if (written == regs.CX) regs.AX = regs.CX;
    else WriteRest(regs, data, written);
}
