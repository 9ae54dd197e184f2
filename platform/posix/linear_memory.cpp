// Real-mode memory on Linux: byte i of the source is linear address i. The
// source is the file ZEMBRIX_MEMORY names (a memory image), else /dev/mem. It
// is opened at the first read, when the scan starts, and read in blocks into
// one fixed buffer, so the memory used does not grow with the range.
#include "linear_memory.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "dos.h"
#include "dos_errors.h"

namespace {

constexpr uint32_t AddressSpace = 0x100000;  // 20-bit linear addresses
constexpr uint8_t MissingByte = 0xFF;  // what a bus with nothing on it reads
constexpr const char* DeviceMemory = "/dev/mem";

const char* SourceName = nullptr;
int Source = -1;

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

// The source cannot be used: say which and why on the console stream, and end
// with the MS-DOS code of the reason (2 not found, 5 access denied, ...).
[[noreturn]] void SourceFailed(int error) {
    WriteConsole("Cannot read memory from ");
    WriteConsole(SourceName);
    WriteConsole(": ");
    WriteConsole(strerror(error));
    WriteConsole("\r\n");
    DosExit(static_cast<uint8_t>(DosErrorFromErrno(error)));
}

void OpenSource() {
    const char* image = getenv("ZEMBRIX_MEMORY");
    SourceName = image != nullptr && image[0] != '\0' ? image : DeviceMemory;
    do Source = open(SourceName, O_RDONLY);
    while (Source < 0 && errno == EINTR);
    if (Source < 0) SourceFailed(errno);
}

// Reads the block that starts at `address`; bytes past the end of the source
// read as FFh. Nothing beyond the first megabyte is asked for: /dev/mem may
// refuse what lies above it.
void LoadBlock(uint32_t address) {
    if (Source < 0) OpenSource();
    uint32_t room = address < AddressSpace ? AddressSpace - address : 0;
    uint32_t wanted = room < LinearBlockSize ? room : LinearBlockSize;
    uint32_t filled = 0;
    while (filled < wanted) {
        ssize_t got = pread(Source, LinearBlock + filled, wanted - filled, static_cast<off_t>(address) + filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) SourceFailed(errno);
        if (got == 0) break;
        filled += static_cast<uint32_t>(got);
    }
    memset(LinearBlock + filled, MissingByte, LinearBlockSize - filled);
    LinearBlockStart = address;
}

}  // namespace

uint8_t LinearBlock[LinearBlockSize];
uint32_t LinearBlockStart = 0x80000000;

uint8_t LinearMemoryMiss(uint32_t address) {
    LoadBlock(address);
    return LinearBlock[0];
}
