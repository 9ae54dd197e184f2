// Real-mode memory on Linux: byte i of the source is linear address i. The
// source is the file ZEMBRIX_MEMORY names (a memory image), else /dev/mem. It
// is opened at the first read, when the scan starts, and read in blocks into
// one fixed buffer, so the memory used does not grow with the range. A run is
// the block of up to 64 KiB that starts at the address BeginLinearRun is
// given, never reaching past the last address of the scan: what lies beyond
// may be a hole that cannot be read, or a device whose registers must not be
// touched. A byte of the run costs one load, found from its address alone.
//
// When the source cannot be used the run ends with a message on the console
// and an MS-DOS error code as exit code:
//   2  the file does not exist
//   3  a folder on its path does not exist (or is no folder)
//   5  it cannot be used: no permission, a folder, a FIFO, socket or
//      terminal (anything that is neither a file nor a seekable device)
//   30 read fault: a read of the range failed
// Results found before the failure reach standard output first.
#include "linear_read.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "descriptors.h"
#include "dos.h"
#include "dos_errors.h"
#include "face.h"
#include "runtime.h"

namespace {

constexpr uint32_t LinearBlockSize = 64 * 1024;
constexpr uint8_t MissingByte = 0xFF;  // what a bus with nothing on it reads
constexpr const char* DeviceMemory = "/dev/mem";

const char* SourceName = nullptr;
int Source = -1;
uint8_t LinearBlock[LinearBlockSize];
// Where linear address 0 would lie if the whole address space were laid out
// like the run at hand: the address of LinearBlock less the linear address of
// its first byte.
uintptr_t LinearBlockOrigin = reinterpret_cast<uintptr_t>(LinearBlock);

void WriteConsole(const char* text) {
    size_t left = strlen(text);
    while (left > 0) {
        ssize_t written = write(STDERR_FILENO, text, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

// The source cannot be used: what standard output holds goes out, then the
// console says which source and why, and the run ends with `code`.
[[noreturn]] void SourceFailed(uint16_t code, const char* reason) {
    Flush(Output);
    WriteConsole("Cannot read memory from ");
    WriteConsole(SourceName);
    WriteConsole(": ");
    WriteConsole(reason);
    WriteConsole(LinuxFace ? "\n" : "\r\n");
    DosExit(static_cast<uint8_t>(code));
}

uint16_t OpenFailureCode(int error) {
    switch (error) {
    case ENOENT: return DosFileNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return DosPathNotFound;
    default: return DosAccessDenied;
    }
}

// Only a file or a device that can be read at any offset holds memory; a
// FIFO, a socket or a terminal would be waited on, perhaps for ever.
bool HoldsMemory(int fd, const struct stat& status) {
    if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) return true;
    return S_ISCHR(status.st_mode) && !isatty(fd) && lseek(fd, 0, SEEK_CUR) >= 0;
}

void OpenSource() {
    const char* image = getenv("ZEMBRIX_MEMORY");
    SourceName = image != nullptr && image[0] != '\0' ? image : DeviceMemory;
    // Not blocking: opening a FIFO that has no writer would wait for one.
    int fd;
    do fd = open(SourceName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0) fd = AboveStandardHandles(fd);
    if (fd < 0) SourceFailed(OpenFailureCode(errno), strerror(errno));
    struct stat status;
    if (fstat(fd, &status) != 0) SourceFailed(DosReadFault, strerror(errno));
    if (S_ISDIR(status.st_mode)) SourceFailed(DosAccessDenied, strerror(EISDIR));
    if (!HoldsMemory(fd, status)) SourceFailed(DosAccessDenied, "not a file or a seekable device");
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Source = fd;
}

// Reads the block that starts at `address`, up to `last`; bytes past the end
// of the source read as FFh. Gives the block's last address.
uint32_t LoadBlock(uint32_t address, uint32_t last) {
    if (Source < 0) OpenSource();
    if (last < address) last = address;
    uint32_t wanted = last - address + 1 < LinearBlockSize ? last - address + 1 : LinearBlockSize;
    uint32_t filled = 0;
    while (filled < wanted) {
        ssize_t got = pread(Source, LinearBlock + filled, wanted - filled, static_cast<off_t>(address) + filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) SourceFailed(DosReadFault, strerror(errno));
        if (got == 0) break;
        filled += static_cast<uint32_t>(got);
    }
    memset(LinearBlock + filled, MissingByte, wanted - filled);
    LinearBlockOrigin = reinterpret_cast<uintptr_t>(LinearBlock) - address;
    return address + wanted - 1;
}

}  // namespace

uint32_t BeginLinearRun(uint32_t address, uint32_t lastAddress) { return LoadBlock(address, lastAddress); }

uint8_t ReadLinearByte(uint32_t address) { return *reinterpret_cast<const uint8_t*>(LinearBlockOrigin + address); }
