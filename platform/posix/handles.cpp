// Handles: device information, the console stream and files, writes. The
// console stream ("CON") is standard error, on a descriptor of its own. In the
// Linux face every write is Linux text: code page 437 in UTF-8 (the programs'
// line end is already LF there, line_end.h).
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "code_page.h"
#include "descriptors.h"
#include "dos_errors.h"
#include "face.h"
#include "posix_services.h"
#include "runtime.h"
#include "system_text.h"

namespace {

int ConsoleStreamHandle = -1;

// What DosSystemText says of a descriptor is kept for those below this one.
constexpr int HeldDescriptors = 64;
// Linux text of one write: at most four bytes a byte (\xHH), and the eight
// bytes the translation may copy past its end.
char LinuxText[4 * (3 + 0xFFFF) + 8];

bool IsConsoleName(const char* name) { return strcasecmp(name, "CON") == 0; }

// Linux's null device (character device 1, 3) takes every write whole and at
// once: nobody waits on what it is given, so it is reported as a file and
// written a buffer at a time rather than after every statement.
bool IsNullDevice(const struct stat& status) {
    return S_ISCHR(status.st_mode) && major(status.st_rdev) == 1 && minor(status.st_rdev) == 3;
}

// What a write came to: the bytes the system took, and 0 or the MS-DOS error
// that stopped it. The slow paths of a write take the registers they need as
// values and give this back, so that the registers of the usual write never
// leave the processor's.
struct Written {
    size_t count;
    uint16_t error;
};

void TakeResult(DosRegisters& regs, Written written) {
    if (written.error != 0) SetCarry(regs, written.error);
    else regs.AX = static_cast<uint16_t>(written.count);
}

// Once Ctrl-C has come the run is ending, and a reader that takes nothing (a
// full pipe nobody reads, a terminal held still) must not keep it from ending.
// What is left of a write goes while its reader takes it, until BreakGraceMs
// after the first wait: a reader that is only slow still gets every byte, in
// parts the system takes whole once it has room (PIPE_BUF), so that no part
// waits. What has not gone by then is let go, and nothing more goes to that
// handle, so what its reader got has no hole in it. The write counts as whole:
// the run time goes on to the break path, not to a write error. A reader that
// has gone ends the run as any write to it does.
constexpr long BreakGraceMs = 500;
struct timespec BreakDeadline = {};
uint64_t LetGo = 0;  // a bit a handle below 64 that has let bytes go

int BreakGraceLeft() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (BreakDeadline.tv_sec == 0 && BreakDeadline.tv_nsec == 0) {
        BreakDeadline = now;
        BreakDeadline.tv_nsec += BreakGraceMs * 1000000;
        BreakDeadline.tv_sec += BreakDeadline.tv_nsec / 1000000000;
        BreakDeadline.tv_nsec %= 1000000000;
    }
    long left = (BreakDeadline.tv_sec - now.tv_sec) * 1000 + (BreakDeadline.tv_nsec - now.tv_nsec) / 1000000;
    return left > 0 ? static_cast<int>(left) : 0;
}

[[gnu::noinline]] Written WriteWhileBreakAllows(int handle, const char* data, size_t count) {
    uint64_t bit = handle >= 0 && handle < 64 ? uint64_t{1} << handle : 0;
    size_t left = count;
    while (left > 0 && (LetGo & bit) == 0) {
        struct pollfd room = {handle, POLLOUT, 0};
        int ready = poll(&room, 1, BreakGraceLeft());
        if (ready < 0 && errno == EINTR) continue;
        if (ready != 1) {
            LetGo |= bit;
            break;
        }
        ssize_t written = write(handle, data, left < PIPE_BUF ? left : PIPE_BUF);
        if (written < 0) {
            if (errno == EPIPE && LinuxFace) DieBySignal(SIGPIPE);
            if (errno == EINTR || errno == EAGAIN) continue;
            NoteRefusal(errno);
            return Written{count - left, DosWriteError(static_cast<uint16_t>(handle), errno)};
        }
        if (written == 0) break;
        data += written;
        left -= static_cast<size_t>(written);
    }
    return Written{count, 0};
}

// The first write() of a request, unless Ctrl-C has come.
ssize_t FirstWrite(int handle, const char* data, size_t count) {
    if (__builtin_expect(Interrupted != 0, 0)) return -2;
    return write(handle, data, count);
}

// A write Linux takes only in part (a signal, a pipe or socket that took what
// it had room for) goes on with the rest, after the first write() gave
// `written`; the count comes back short only when the system takes no more. A
// full disk is then its own error, ENOSPC (101), after the bytes that fitted,
// as MS-DOS's short count would be. In the Linux face a reader that has gone
// ends the run as SIGPIPE would have, had it not been held off.
//
// SIGINT stops a write that waits (its handler has no SA_RESTART): the rest
// then goes as the break allows (WriteWhileBreakAllows), as does a write that
// FirstWrite did not begin (-2).
[[gnu::noinline]] Written WriteRest(int handle, const char* data, size_t count, ssize_t written) {
    size_t left = count;
    for (;;) {
        if (written == -2 || (Interrupted && (written >= 0 || errno == EINTR))) {
            if (written > 0) data += written, left -= static_cast<size_t>(written);
            Written rest = WriteWhileBreakAllows(handle, data, left);
            return Written{count - left + rest.count, rest.error};
        }
        if (written < 0) {
            if (errno == EPIPE && LinuxFace) DieBySignal(SIGPIPE);
            if (errno != EINTR) {
                NoteRefusal(errno);  // the system's words for a run-time error's report
                return Written{count - left, DosWriteError(static_cast<uint16_t>(handle), errno)};
            }
        } else {
            if (written == 0) break;
            data += written;
            left -= static_cast<size_t>(written);
            if (left == 0) break;
        }
        written = write(handle, data, left);
    }
    return Written{count - left, 0};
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
// writes a long line in pieces): held back to go with the rest.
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

// System text at data[i]: UTF-8 as it is, anything else that is not plain
// text (control characters, a line end among them: the end of the line that
// shows it is the program's own; C1 controls, bytes that are not UTF-8) as
// \xHH, so that nothing steers the terminal it reaches. A sequence the data
// ends inside is held back.
size_t SystemTextOf(const char* data, size_t& i, size_t count, char* into, HeldSequence& heldTail) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    uint8_t c = bytes[i];
    if (c >= 0x20 && c < 0x7F) return ++i, into[0] = static_cast<char>(c), 1;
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
// moved past it.
size_t LinuxTextOf(const char* data, size_t& i, size_t count, char* into, bool system, HeldSequence& heldTail) {
    if (system) return SystemTextOf(data, i, count, into, heldTail);
    return static_cast<size_t>(Cp437ToUtf8(static_cast<uint8_t>(data[i++]), into));
}

constexpr uint64_t HighBits = 0x8080808080808080u;

// Eight bytes as one word, the first of them lowest.
uint64_t EightBytes(const char* from) {
    uint64_t word;
    __builtin_memcpy(&word, from, sizeof word);
    if (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) word = __builtin_bswap64(word);
    return word;
}

// The Linux text of data[0..count) into LinuxText. The program's own text
// keeps its runs of ASCII as they are: those are copied eight bytes at a time,
// the first byte of the upper half found in the same step. System text (names
// as the system holds them) goes a byte at a time: its control characters are
// made visible too.
size_t TranslateToLinuxText(const char* data, size_t count, bool system, HeldSequence& heldTail) {
    size_t length = 0;
    if (system) {
        for (size_t i = 0; i < count;) length += SystemTextOf(data, i, count, LinuxText + length, heldTail);
        return length;
    }
    char* into = LinuxText;
    size_t i = 0;
    while (i < count) {
        if (i + 8 <= count) {
            uint64_t upper = EightBytes(data + i) & HighBits;
            __builtin_memcpy(into, data + i, 8);  // LinuxText has room for a word past its end
            if (upper == 0) {
                i += 8, into += 8;
                continue;
            }
            size_t kept = static_cast<size_t>(__builtin_ctzll(upper)) / 8;
            i += kept, into += kept;
        }
        into += Cp437ToUtf8(static_cast<uint8_t>(data[i++]), into);
    }
    return static_cast<size_t>(into - LinuxText);
}

// How many bytes of data[0..count) the first `written` bytes of their Linux
// text hold, when a write took only part of it.
size_t SourceBytesWritten(const char* data, size_t count, size_t written, bool system) {
    char unused[4];
    HeldSequence heldTail = {};
    size_t length = 0;
    size_t taken = 0;
    while (taken < count) {
        size_t at = taken;
        size_t next = LinuxTextOf(data, at, count, unused, system, heldTail);
        if (length + next > written) break;
        length += next;
        taken = at;
    }
    return taken;
}

// Whether data[0..count) is its own Linux text, plain ASCII, as the programs'
// text mostly is. Eight bytes a step, the first and the last eight taken
// first (they may overlap): a line of results with its offset is rarely
// longer than sixteen bytes, and then that is the whole test.
inline bool IsPlainText(const char* data, size_t count) {
    uint64_t bytes = 0;
    if (count < 8) {
        for (size_t i = 0; i < count; ++i) bytes |= static_cast<uint8_t>(data[i]);
        return (bytes & 0x80) == 0;
    }
    const char* const lastEight = data + count - 8;
    bytes = EightBytes(data) | EightBytes(lastEight);
    const char* from = data + 8;
#if defined(__SSE2__)
    // A buffer of blocks is tens of KiB: sixteen bytes a step there.
    __m128i sixteen = _mm_setzero_si128();
    for (; from + 16 <= lastEight; from += 16)
        sixteen = _mm_or_si128(sixteen, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
    if (_mm_movemask_epi8(sixteen) != 0) return false;
#endif
    for (; from < lastEight; from += 8) bytes |= EightBytes(from);
    return (bytes & HighBits) == 0;
}

// A write whose bytes are their own Linux text (or any write, in the DOS face).
[[gnu::always_inline]] inline void WritePlain(DosRegisters& regs, const char* data) {
    ssize_t written = FirstWrite(regs.BX, data, regs.CX);
    if (written == regs.CX) regs.AX = regs.CX;
    else TakeResult(regs, WriteRest(regs.BX, data, regs.CX, written));
}

// The Linux text of a write that needs translating, or that goes to another
// descriptor than standard output.
void TranslateAndWrite(DosRegisters& regs, const char* data) {
    int handle = regs.BX;
    // Standard output and the messages reach the user on two streams: what
    // standard output holds goes out before anything else is written, so
    // that a message never lands inside a result line still half in its buffer.
    if (handle != STDOUT_FILENO) Flush(Output);
    bool known = handle >= 0 && handle < HeldDescriptors;
    bool system = known && SystemTextOn[handle];
    size_t count = regs.CX;
    if (!system && IsPlainText(data, count)) return WritePlain(regs, data);
    // Only system text holds bytes back.
    HeldSequence unusedTail = {};
    HeldSequence& heldTail = known ? HeldSystemText[handle] : unusedTail;
    size_t before = heldTail.count;
    if (before > 0) {
        memcpy(JoinedData, heldTail.bytes, before);
        memcpy(JoinedData + before, data, count);
        data = JoinedData;
        count += before;
        heldTail.count = 0;
    }
    size_t length = TranslateToLinuxText(data, count, system, heldTail);
    // (A write that only completes what was held back may have no text yet.)
    Written written = length == 0 ? Written{0, 0}
                                  : WriteRest(handle, LinuxText, length, FirstWrite(handle, LinuxText, length));
    if (written.error != 0) return SetCarry(regs, written.error);
    if (written.count == length) {
        regs.AX = regs.CX;
        return;
    }
    heldTail.count = 0;
    size_t taken = SourceBytesWritten(data, count, written.count, system);
    regs.AX = static_cast<uint16_t>(taken > before ? taken - before : 0);
}

// Any write but the usual one of the Linux face.
[[gnu::noinline]] Written WriteOtherwise(uint16_t handle, uint16_t count, const char* data) {
    DosRegisters regs = ZeroRegisters();
    regs.BX = handle;
    regs.CX = count;
    if (!LinuxFace) WritePlain(regs, data);
    else TranslateAndWrite(regs, data);
    if (regs.Flags & CarryFlag) return Written{0, regs.AX};
    return Written{regs.AX, 0};
}

// What a write of system text held back and nothing came to complete.
void WriteHeldSequence(int handle) {
    HeldSequence& tail = HeldSystemText[handle];
    char text[4 * 3];
    size_t length = 0;
    for (int k = 0; k < tail.count; ++k) length += Visible(static_cast<uint8_t>(tail.bytes[k]), text + length);
    tail.count = 0;
    if (length > 0) WriteRest(handle, text, length, FirstWrite(handle, text, length));
}

}  // namespace

void DosSystemText(uint16_t handle, bool on) {
    if (!LinuxFace || handle >= HeldDescriptors) return;
    if (!on) WriteHeldSequence(handle);
    SystemTextOn[handle] = on;
}

void WriteHeldSequences() {
    for (int handle = 0; handle < HeldDescriptors; ++handle) WriteHeldSequence(handle);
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

// A descriptor opened to append (">>") writes at the file's end whatever its
// offset, which Linux leaves at 0 until the first write: its pointer is the
// end, as MS-DOS's shell puts it there when it opens the file.
void MoveFilePointer(DosRegisters& regs) {
    int handle = regs.BX;
    int flags = fcntl(handle, F_GETFL);
    if (flags != -1 && (flags & O_APPEND) != 0) lseek(handle, 0, SEEK_END);
    off_t offset = static_cast<int32_t>(static_cast<uint32_t>(regs.CX) << 16 | regs.DX);
    int whence = LowByte(regs.AX) == 0 ? SEEK_SET : LowByte(regs.AX) == 1 ? SEEK_CUR : SEEK_END;
    off_t position = lseek(handle, offset, whence);
    if (position < 0) return SetCarry(regs, DosErrorFromErrno(errno));
    regs.AX = static_cast<uint16_t>(position);
    regs.DX = static_cast<uint16_t>(position >> 16);
}

// A write of nothing ends a file at its pointer, as on MS-DOS; a device or a
// pipe it leaves as it is.
[[gnu::noinline]] void EndFileHere(DosRegisters& regs) {
    regs.AX = 0;
    struct stat status;
    if (fstat(regs.BX, &status) != 0 || !S_ISREG(status.st_mode)) return;
    off_t position = lseek(regs.BX, 0, SEEK_CUR);
    if (position < 0 || ftruncate(regs.BX, position) != 0) SetCarry(regs, DosErrorFromErrno(errno));
}

// The usual write of the Linux face, plain text to standard output taken
// whole at once, is kept short, so that the run time's writes take it in
// line: with offsets ZEMBRIX makes one a line.
void WriteHandle(DosRegisters& regs, const void* buffer) {
    const char* data = static_cast<const char*>(buffer);
    if (regs.CX == 0) return EndFileHere(regs);
    if (LinuxFace && regs.BX == STDOUT_FILENO && !SystemTextOn[STDOUT_FILENO] && IsPlainText(data, regs.CX))
        return WritePlain(regs, data);
    TakeResult(regs, WriteOtherwise(regs.BX, regs.CX, data));
}
