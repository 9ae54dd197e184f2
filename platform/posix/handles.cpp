// Handles: device information, the console stream and files, writes. The
// console stream ("CON") is standard error, on a descriptor of its own. In the
// Linux face every write is Linux text: code page 437 in UTF-8, CR LF as LF.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "code_page.h"
#include "descriptors.h"
#include "dos_errors.h"
#include "face.h"
#include "posix_services.h"
#include "runtime.h"
#include "system_text.h"

namespace {

int ConsoleStreamHandle = -1;

// A CR at the end of a write, held back until the next byte on its descriptor
// shows whether it ends a line (a buffer may end between CR and LF).
constexpr int HeldDescriptors = 64;
bool ReturnHeld[HeldDescriptors];
// Linux text of one write: at most four bytes a byte (\xHH), and a held CR;
// and the eight bytes the translation may copy past its end.
char LinuxText[4 * (3 + 0xFFFF) + 1 + 8];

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

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Standard output and standard error on one file or pipe (`> all.txt 2>&1`):
// standard output is then handed on after every statement, like a device, so
// that its lines and the messages between them stay whole and in order. The
// null device keeps nothing, so nothing there can come out of order.
bool SharedWithStandardError(int handle, const struct stat& status) {
    struct stat error;
    return handle == STDOUT_FILENO && !isatty(handle) && fstat(STDERR_FILENO, &error) == 0 &&
           SameFile(status, error);
}

// Bytes of a character of system text that the end of a write cut (a stream
// writes a long line in pieces): held back, like a CR, to go with the rest.
struct HeldSequence {
    uint8_t count;
    char bytes[3];
};
HeldSequence HeldSystemText[HeldDescriptors];
bool SystemTextOn[HeldDescriptors];
// A write's data behind what it held back.
char JoinedData[3 + 0xFFFF];

// The length of the well-formed UTF-8 sequence at data[i] (2 to 4 bytes),
// 0 when there is none, or -1 when the data ends inside one that is well
// formed so far.
int Utf8SequenceAt(const uint8_t* data, size_t i, size_t count, uint32_t& codePoint) {
    uint8_t lead = data[i];
    int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4) return 0;
    codePoint = lead & (0x7F >> length);
    for (size_t k = 1; k < static_cast<size_t>(length); ++k) {
        if (i + k == count) return -1;
        if ((data[i + k] & 0xC0) != 0x80) return 0;
        codePoint = codePoint << 6 | (data[i + k] & 0x3F);
        // Overlong forms, surrogates and what lies past U+10FFFF, as soon as
        // the second byte shows them.
        if (k == 1 && ((length == 3 && codePoint < 0x20) || (length == 3 && codePoint >= 0x360 && codePoint < 0x380) ||
                       (length == 4 && (codePoint < 0x10 || codePoint >= 0x110))))
            return 0;
    }
    return length;
}

size_t Visible(uint8_t c, char* into) {
    static const char Digits[] = "0123456789ABCDEF";
    into[0] = '\\';
    into[1] = 'x';
    into[2] = Digits[c >> 4];
    into[3] = Digits[c & 15];
    return 4;
}

// System text at data[i]: UTF-8 and line ends as they are, anything else that
// is not plain text (control characters, C1 controls, bytes that are not
// UTF-8) as \xHH, so that nothing steers the terminal it reaches. A sequence
// the data ends inside is held back.
size_t SystemTextOf(const char* data, size_t& i, size_t count, char* into, HeldSequence& heldTail) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    uint8_t c = bytes[i];
    if (c == '\n' || (c >= 0x20 && c < 0x7F)) return ++i, into[0] = static_cast<char>(c), 1;
    if (c < 0x80) return ++i, Visible(c, into);
    uint32_t codePoint = 0;
    int length = Utf8SequenceAt(bytes, i, count, codePoint);
    if (length < 0) {
        // At most three bytes: a fourth would have completed the sequence.
        heldTail.count = 0;
        while (i < count && heldTail.count < sizeof heldTail.bytes) heldTail.bytes[heldTail.count++] = data[i++];
        return 0;
    }
    if (length == 0 || (codePoint >= 0x80 && codePoint < 0xA0)) return ++i, Visible(c, into);
    for (int k = 0; k < length; ++k) into[k] = data[i++];
    return static_cast<size_t>(length);
}

// The Linux text of the character at data[i] into `into` (0 to 4 bytes), i
// moved past it: a CR that the next byte shows to end a line is dropped, one
// at the end of the data is held back, as `held`, until the next write shows
// what it is.
size_t LinuxTextOf(const char* data, size_t& i, size_t count, char* into, bool& held, bool system,
                   HeldSequence& heldTail) {
    uint8_t c = static_cast<uint8_t>(data[i]);
    if (c == '\r') {
        ++i;
        if (i == count) return held = true, 0;
        if (data[i] == '\n') return 0;
        return system ? Visible(c, into) : (into[0] = '\r', 1);
    }
    if (system) return SystemTextOf(data, i, count, into, heldTail);
    ++i;
    if (c >= 0x80) return static_cast<size_t>(Cp437ToUtf8(c, into));
    return into[0] = static_cast<char>(c), 1;
}

// A CR held back from the write before, as the first byte of this one's text:
// 1 when the data does not begin with the LF that made it a line end.
size_t HeldReturnText(const char* data, size_t count, bool held, char* into) {
    if (!held || count == 0 || data[0] == '\n') return 0;
    return into[0] = '\r', 1;
}

// Eight bytes as one word, the first of them lowest.
uint64_t EightBytes(const char* from) {
    uint64_t word;
    __builtin_memcpy(&word, from, sizeof word);
    if (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) word = __builtin_bswap64(word);
    return word;
}

// The high bit of each byte of `word` that the Linux text changes: one of the
// upper half, or a CR. (A CR's test may also mark a byte above a marked one,
// never one below: the lowest mark is always right.)
uint64_t ChangedBytes(uint64_t word) {
    constexpr uint64_t Ones = 0x0101010101010101u;
    constexpr uint64_t HighBits = 0x8080808080808080u;
    uint64_t returns = word ^ (Ones * '\r');
    return (word | ((returns - Ones) & ~returns)) & HighBits;
}

// The Linux text of data[0..count) into LinuxText. The program's own text
// keeps its runs of ASCII but CR as they are: those are copied eight bytes at
// a time, marked bytes found in the same step; a CR LF's CR is dropped in that
// step too, and only the other marked bytes, and the last few of the data, are
// looked at alone. System text (names as the system holds them) goes a byte
// at a time: its control characters are made visible too.
size_t TranslateToLinuxText(const char* data, size_t count, bool& returnHeld, bool system, HeldSequence& heldTail) {
    if (count == 0) return 0;
    size_t length = HeldReturnText(data, count, returnHeld, LinuxText);
    returnHeld = false;
    if (system) {
        for (size_t i = 0; i < count;)
            length += LinuxTextOf(data, i, count, LinuxText + length, returnHeld, system, heldTail);
        return length;
    }
    char* into = LinuxText + length;
    size_t i = 0;
    for (;;) {
        while (i + 8 <= count) {
            uint64_t word = EightBytes(data + i);
            __builtin_memcpy(into, data + i, 8);  // LinuxText has room for a word past its end
            uint64_t changed = ChangedBytes(word);
            if (changed == 0) {
                i += 8, into += 8;
                continue;
            }
            size_t kept = static_cast<size_t>(__builtin_ctzll(changed)) / 8;
            i += kept, into += kept;
            if (data[i] == '\r' && i + 1 < count && data[i + 1] == '\n') {
                ++i;  // the line end's LF is copied with the next word
                continue;
            }
            break;
        }
        // At a marked byte, or within eight bytes of the end.
        while (i < count) {
            uint8_t c = static_cast<uint8_t>(data[i]);
            if (c < 0x80 && c != '\r') {
                *into++ = static_cast<char>(c);
                ++i;
                continue;
            }
            into += LinuxTextOf(data, i, count, into, returnHeld, false, heldTail);
            break;
        }
        if (i == count) return static_cast<size_t>(into - LinuxText);
    }
}

// How many bytes of data[0..count) the first `written` bytes of their Linux
// text hold, when a write took only part of it.
size_t SourceBytesWritten(const char* data, size_t count, bool returnWasHeld, size_t written, bool system) {
    char unused[4];
    bool held = false;
    HeldSequence heldTail = {};
    size_t length = HeldReturnText(data, count, returnWasHeld, unused);
    size_t taken = 0;
    while (taken < count) {
        size_t at = taken;
        size_t next = LinuxTextOf(data, at, count, unused, held, system, heldTail);
        if (length + next > written) break;
        length += next;
        taken = at;
    }
    return taken;
}

void WriteLinuxText(DosRegisters& regs, const char* data) {
    int handle = regs.BX;
    // Standard output and the messages reach the user on two streams: what
    // standard output holds goes out before anything else is written, so
    // that a message never lands inside a result line still half in its buffer.
    if (handle != STDOUT_FILENO) Flush(Output);
    bool known = handle >= 0 && handle < HeldDescriptors;
    bool unusedHeld = false;
    HeldSequence unusedTail = {};
    bool& held = known ? ReturnHeld[handle] : unusedHeld;
    HeldSequence& heldTail = known ? HeldSystemText[handle] : unusedTail;
    bool system = known && SystemTextOn[handle];
    size_t before = heldTail.count;
    size_t count = regs.CX;
    if (before > 0) {
        memcpy(JoinedData, heldTail.bytes, before);
        memcpy(JoinedData + before, data, count);
        data = JoinedData;
        count += before;
        heldTail.count = 0;
    }
    bool wasHeld = held;
    size_t length = TranslateToLinuxText(data, count, held, system, heldTail);
    size_t left = length;
    const char* at = LinuxText;
    while (left > 0) {
        ssize_t written = write(handle, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EPIPE) DieBySignal(SIGPIPE);  // as if SIGPIPE had not been held off
        if (written < 0) return SetCarry(regs, DosWriteError(handle, errno));
        if (written == 0) break;
        at += written;
        left -= static_cast<size_t>(written);
    }
    if (left == 0) {
        regs.AX = regs.CX;
        return;
    }
    heldTail.count = 0;
    size_t taken = SourceBytesWritten(data, count, wasHeld, length - left, system);
    regs.AX = static_cast<uint16_t>(taken > before ? taken - before : 0);
}

// What a write of system text held back and nothing came to complete.
void WriteHeldSequence(int handle) {
    HeldSequence& tail = HeldSystemText[handle];
    char text[4 * 3];
    size_t length = 0;
    for (int k = 0; k < tail.count; ++k) length += Visible(static_cast<uint8_t>(tail.bytes[k]), text + length);
    tail.count = 0;
    if (length > 0) {
        ssize_t ignored = write(handle, text, length);
        (void)ignored;
    }
}

}  // namespace

void DosSystemText(uint16_t handle, bool on) {
    if (!LinuxFace || handle >= HeldDescriptors) return;
    if (!on) WriteHeldSequence(handle);
    SystemTextOn[handle] = on;
}

void WriteHeldReturns() {
    for (int handle = 0; handle < HeldDescriptors; ++handle) WriteHeldSequence(handle);
    for (int handle = 0; handle < HeldDescriptors; ++handle)
        if (ReturnHeld[handle]) {
            ReturnHeld[handle] = false;
            ssize_t ignored = write(handle, "\r", 1);
            (void)ignored;
        }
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
    if (S_ISCHR(status.st_mode) && !IsNullDevice(status)) {
        info = DeviceBit;
        if (isatty(regs.BX)) info |= ConsoleOutputBit;
    } else if (!IsNullDevice(status) && SharedWithStandardError(regs.BX, status)) {
        info = DeviceBit;
    }
    regs.DX = info;
}

void CreateFile(DosRegisters& regs, const char* name) {
    // The console stream stays apart from standard output on standard error.
    bool console = IsConsoleName(name);
    int consoleDevice = ConsoleOnStandardOutput ? STDOUT_FILENO : STDERR_FILENO;
    int handle = console ? fcntl(consoleDevice, F_DUPFD_CLOEXEC, STDERR_FILENO + 1)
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
    if (LinuxFace) return WriteLinuxText(regs, data);
    ssize_t written = write(regs.BX, data, regs.CX);
    if (written == regs.CX) regs.AX = regs.CX;
    else WriteRest(regs, data, written);
}
