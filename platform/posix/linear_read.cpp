// Real-mode memory on Linux: byte i of the source is linear address i. The
// source is the file ZEMBRIX_MEMORY names (a memory image), else /dev/mem.
// ZEMBRIX_MEMORY=FILE@ADDRESS (hexadecimal, after an optional $ or 0x) places
// a region dump: byte i of FILE is linear address ADDRESS + i. A value that
// names an existing file as a whole is that file at address 0. A file covers
// the addresses of its bytes, and a scan may only read those: an address of
// the range before the file or past its end is refused, never made up. It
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
//   27 sector not found: the file does not cover every address of the
//      range (the message names the addresses it covers), or a source of no
//      known size holds nothing at the range's first address
//   30 read fault: a read of the range failed or came short (the file was
//      cut while it was read)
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
#include "word_start_skip.h"

namespace {

constexpr uint32_t LinearBlockSize = 64 * 1024;
constexpr const char* DeviceMemory = "/dev/mem";

const char* SourceName = nullptr;
char SourceNameBuffer[4096];
int Source = -1;
uint32_t SourceBase = 0;  // the linear address of the source's first byte
bool SourceSized = false;  // its size said how far it reaches
uint32_t ScanStart = 0;    // the first address of the scan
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
// Without ZEMBRIX_MEMORY the Linux face says how to name a dump instead.
[[noreturn]] void SourceFailed(uint16_t code, const char* reason) {
    Flush(Output);
    WriteConsole("Cannot read memory from ");
    WriteConsole(SourceName);
    WriteConsole(": ");
    WriteConsole(reason);
    if (LinuxFace && SourceName == DeviceMemory) WriteConsole("; set ZEMBRIX_MEMORY to read a memory dump instead");
    WriteConsole(LinuxFace ? "\n" : "\r\n");
    DosExit(static_cast<uint8_t>(code));
}

// The folder that holds `name` exists: a missing name in it is "file not
// found", a missing folder on the way "path not found", as on MS-DOS.
bool FolderOfNameExists(const char* name) {
    const char* slash = strrchr(name, '/');
    if (slash == nullptr) return true;
    size_t length = slash == name ? 1 : static_cast<size_t>(slash - name);
    char folder[sizeof SourceNameBuffer];
    if (length >= sizeof folder) return false;
    memcpy(folder, name, length);
    folder[length] = '\0';
    struct stat status;
    return stat(folder, &status) == 0 && S_ISDIR(status.st_mode);
}

uint16_t OpenFailureCode(int error) {
    switch (error) {
    case ENOENT: return FolderOfNameExists(SourceName) ? DosFileNotFound : DosPathNotFound;
    case ENOTDIR: case ENAMETOOLONG: case ELOOP: return DosPathNotFound;
    default: return DosAccessDenied;
    }
}

// ADDRESS of FILE@ADDRESS: hexadecimal, after an optional $ or 0x, at most FFFFFh.
bool ParseAddress(const char* text, uint32_t& address) {
    if (text[0] == '$') ++text;
    else if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
    if (*text == '\0') return false;
    uint32_t value = 0;
    for (; *text != '\0'; ++text) {
        char c = *text;
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
        else return false;
        value = value * 16 + digit;
        if (value > 0xFFFFF) return false;
    }
    address = value;
    return true;
}

// The source ZEMBRIX_MEMORY names, and the address of its first byte.
void NameSource() {
    const char* image = getenv("ZEMBRIX_MEMORY");
    SourceName = image != nullptr && image[0] != '\0' ? image : DeviceMemory;
    SourceBase = 0;
    struct stat status;
    if (SourceName == DeviceMemory || stat(SourceName, &status) == 0) return;
    const char* at = strrchr(SourceName, '@');
    if (at == nullptr || at == SourceName) return;
    size_t length = static_cast<size_t>(at - SourceName);
    if (length >= sizeof SourceNameBuffer) return;
    memcpy(SourceNameBuffer, SourceName, length);
    SourceNameBuffer[length] = '\0';
    uint32_t address;
    if (!ParseAddress(at + 1, address)) {
        // FILE exists, so ADDRESS was meant as its place and is no address:
        // in the Linux face that is what the user is told, not that the whole
        // value names no file.
        if (LinuxFace && stat(SourceNameBuffer, &status) == 0)
            SourceFailed(DosFileNotFound, "the address after @ is not valid (one to five hexadecimal digits, "
                                          "00000 to FFFFF, after an optional $ or 0x)");
        return;
    }
    SourceName = SourceNameBuffer;
    SourceBase = address;
}

// "$F0000": at least five hexadecimal digits, as ZEMBRIX writes offsets.
char* AppendAddress(char* out, uint64_t address) {
    char digits[17];
    int count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[address & 0xF];
        address >>= 4;
    } while (address != 0 || count < 5);
    *out++ = '$';
    while (count > 0) *out++ = digits[--count];
    *out = '\0';
    return out;
}

// A file's size says how far it reaches; a device's end cannot be known
// beforehand, nor that of a file that says it is empty (/proc/PID/mem, the
// files of sysfs): those are read until the system says no.
bool HasKnownSize(const struct stat& status) { return S_ISREG(status.st_mode) && status.st_size > 0; }

// The range from `first` to `last` must lie in what the source covers: a
// file's bytes from SourceBase on.

void CheckCovered(const struct stat& status, uint32_t first, uint32_t last) {
    bool sized = HasKnownSize(status);
    uint64_t size = static_cast<uint64_t>(status.st_size);
    if (first >= SourceBase && (!sized || last - SourceBase <= size - 1)) return;
    char reason[96];
    const char* opening = sized ? "it covers the addresses " : "it covers the addresses from ";
    char* out = reason + strlen(strcpy(reason, opening));
    out = AppendAddress(out, SourceBase);
    if (sized) {
        out = strcpy(out, " to ") + 4;
        out = AppendAddress(out, SourceBase + size - 1);
        strcpy(out, " only");
    } else {
        strcpy(out, " on only");
    }
    SourceFailed(DosSectorNotFound, reason);
}

// Only a file or a device that can be read at any offset holds memory; a
// FIFO, a socket or a terminal would be waited on, perhaps for ever.
bool HoldsMemory(int fd, const struct stat& status) {
    if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode)) return true;
    return S_ISCHR(status.st_mode) && !isatty(fd) && lseek(fd, 0, SEEK_CUR) >= 0;
}

void OpenSource(uint32_t first, uint32_t last) {
    NameSource();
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
    CheckCovered(status, first, last);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Source = fd;
    SourceSized = HasKnownSize(status);
    ScanStart = first;
}

// The source came to its end at `address`, inside the range. A source whose
// end could not be known beforehand (a device, or a file such as
// /proc/PID/mem that says it holds nothing) and has nothing at the scan's
// first address does not cover the range; anything else is a read fault: the
// file was cut while it was read, or the device failed.
[[noreturn]] void SourceEnded(uint32_t address) {
    char reason[96];
    if (!SourceSized && address == ScanStart) {
        struct stat status;
        if (fstat(Source, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 0) {
            SourceFailed(DosSectorNotFound, "it is empty and covers no address");
        }
        AppendAddress(reason + strlen(strcpy(reason, "it holds nothing at ")), address);
        SourceFailed(DosSectorNotFound, reason);
    }
    AppendAddress(reason + strlen(strcpy(reason, "it came to an end at ")), address);
    strcat(reason, " while it was read");
    SourceFailed(DosReadFault, reason);
}

// Reads the block that starts at `address`, up to `last`, the scan's last
// address, and gives the block's last address. A source that ends or fails
// inside the block gives the bytes it had first: the block ends before them,
// and the next one, at the first byte it could not read, is the failure, so
// that the words before it are listed and a word it cuts is not. Nothing that
// was not read is ever made up.
uint32_t LoadBlock(uint32_t address, uint32_t last) {
    if (last < address) last = address;
    if (Source < 0) OpenSource(address, last);
    uint32_t wanted = last - address + 1 < LinearBlockSize ? last - address + 1 : LinearBlockSize;
    uint32_t filled = 0;
    while (filled < wanted) {
        ssize_t got = pread(Source, LinearBlock + filled, wanted - filled, static_cast<off_t>(address - SourceBase) + filled);
        if (got < 0 && errno == EINTR) continue;
        if (got > 0) {
            filled += static_cast<uint32_t>(got);
            continue;
        }
        if (filled > 0) break;
        if (got < 0) SourceFailed(DosReadFault, strerror(errno));
        SourceEnded(address);
    }
    LinearBlockOrigin = reinterpret_cast<uintptr_t>(LinearBlock) - address;
    return address + filled - 1;
}

}  // namespace

uint32_t BeginLinearRun(uint32_t address, uint32_t lastAddress) { return LoadBlock(address, lastAddress); }

uint8_t ReadLinearByte(uintptr_t address) { return *reinterpret_cast<const uint8_t*>(LinearBlockOrigin + address); }

[[gnu::noinline]] intptr_t SkipLinearBytes(const uint8_t* classes, uintptr_t past, intptr_t i) {
    // Out of line: inlined, its blocks would take registers the loops over
    // words need. The run is in the block already: reading ahead of a byte touches no
    // device and reads nothing twice from the source.
    const uint8_t* from = reinterpret_cast<const uint8_t*>(LinearBlockOrigin + past) + i;
    return i + static_cast<intptr_t>(BytesOutsideWords(from, static_cast<size_t>(-i), classes));
}
