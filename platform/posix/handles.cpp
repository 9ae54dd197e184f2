// Handles: device information, the console stream and files, writes. The
// console stream ("CON") is standard error, on a descriptor of its own.
#include <errno.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "descriptors.h"
#include "dos_errors.h"
#include "posix_services.h"

namespace {

int ConsoleStreamHandle = -1;

bool IsConsoleName(const char* name) { return strcasecmp(name, "CON") == 0; }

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
    if (S_ISCHR(status.st_mode)) {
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

void WriteHandle(DosRegisters& regs, const void* buffer) {
    ssize_t written;
    do written = write(regs.BX, buffer, regs.CX);
    while (written < 0 && errno == EINTR);
    if (written < 0) SetCarry(regs, DosWriteError(regs.BX, errno));
    else regs.AX = static_cast<uint16_t>(written);
}
