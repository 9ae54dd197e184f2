#include "runtime.h"
#include "break_state_layout.h"
#include "dos.h"
#include "line_end.h"
#include "system_ways.h"

TextFile Output;

namespace {
TextFile* DiagnosticStream = &Output;
}  // namespace

// Failures are reported the Unix way when the diagnostics have their own stream.
bool UnixFailures() { return DiagnosticStream != &Output; }

// What a break needs (HaltOnBreak): the stream Rewrite opened last (ZEMBRIX's
// console; once closed it holds nothing more), and standard output as a file
// whose place the system gave: where the run's last byte in it ends, and how
// many bytes came after the last line end. (The dos platform's line writer,
// which writes standard output itself, keeps them too: break_state_layout.h.)
struct BreakState {
    TextFile* opened;
    uint32_t outputEnd;
    uint16_t partial;  // a line is never near 64 KiB long
    bool outputPlaced;
};
extern "C" BreakState Break;
BreakState Break;
#if __SIZEOF_POINTER__ == 2
static_assert(offsetof(BreakState, outputEnd) == BREAK_STATE_OUTPUT_END &&
                  offsetof(BreakState, partial) == BREAK_STATE_PARTIAL &&
                  offsetof(BreakState, outputPlaced) == BREAK_STATE_OUTPUT_PLACED,
              "BreakState must match break_state_layout.h");
#endif

namespace {

constexpr uint16_t DiskFull = 101;

// Kept apart, so that the usual write's path is not made longer by it.
[[gnu::noinline]] void NoteOutputWritten(const char* chars, uint16_t count) {
    Break.outputEnd += count;
    const char lineEnd = TextLineEnd()[TextLineEndLength() - 1];
    uint16_t i = count;
    while (i > 0 && chars[i - 1] != lineEnd) --i;
    Break.partial = static_cast<uint16_t>(i == 0 ? Break.partial + count : count - i);
}

void InitFile(TextFile& stream, uint16_t handle) {
    stream.handle = handle;
    stream.isOpen = true;
    DosDeviceInfoResult device = DosDeviceInfo(handle);
    stream.reachesDevice = !device.failed && (device.info & DeviceBit) != 0;
    stream.used = 0;
    stream.room = TextBufferSize;
    stream.capacity = TextBufferSize;
    stream.buffer = stream.own;
}

// 0 or the error number of the write. The bytes stay counted until the
// request is over: Ctrl-C taken at its start (HaltOnBreak) finds them still
// waiting, none of them written yet, and writes them once.
uint16_t WriteBuffer(TextFile& stream) {
    if (stream.used == 0) return 0;
    uint16_t written = 0;
    uint16_t count = stream.used;
    uint16_t error = DosWriteHandle(stream.handle, stream.buffer, count, written);
    stream.used = 0;
    if (&stream == &Output && Break.outputPlaced) NoteOutputWritten(stream.buffer, written);
    if (error != 0) return error;
    if (written == count) return 0;
    // A write failed by the critical-error handler (the drive went) may come
    // back short with no error at all, as some kernels answer a Fail: that is
    // the critical error, not a full disk.
    uint16_t critical = DosCriticalError();
    return critical != 0 ? critical : DiskFull;
}

void Check(uint16_t error, const char* file, int line) {
    if (error != 0) RunError(error, file, line);
}

// Copies in whole runs (the statements' slow path, kept out of line): when the
// text fills the buffer, the part that fits, its write, and so on; the rest.
[[gnu::noinline]] void Put(TextFile& stream, const char* chars, uint16_t count, const char* file, int line) {
    uint16_t used = stream.used;
    while (count >= stream.room - used) {
        uint16_t run = static_cast<uint16_t>(stream.room - used);
        __builtin_memcpy(stream.buffer + used, chars, run);
        stream.used = stream.room;
        Check(WriteBuffer(stream), file, line);
        // The buffer has filled once, as MS-DOS's would have: from now on
        // the stream gathers up to its capacity.
        stream.room = stream.capacity;
        chars += run;
        count = static_cast<uint16_t>(count - run);
        used = 0;
    }
    __builtin_memcpy(stream.buffer + used, chars, count);
    stream.used = static_cast<uint16_t>(used + count);
}

// The end of every output statement: devices see it at once.
void EndStatement(TextFile& stream, const char* file, int line) {
    if (stream.reachesDevice) Check(WriteBuffer(stream), file, line);
}

// A line's slow path, apart: the usual path of WriteLine then saves no
// registers for it.
[[gnu::noinline]] void PutLine(TextFile& stream, const char* chars, uint16_t count, const char* file, int line);

// The decimal digits of `value`, at least `least` of them (zeros before), in
// 16 bits: a program that writes no number of its own then carries no 32-bit
// division for its reports.
void AppendDecimal(Str255& text, uint16_t value, int least) {
    char digits[5];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value = static_cast<uint16_t>(value / 10);
    } while (value != 0 || count < least);
    while (count > 0) Append(text, digits[--count]);
}

uint16_t Length(const char* text) {
    uint16_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

}  // namespace


void Write(TextFile& stream, const Str255& text, const char* file, int line) {
    uint16_t used = stream.used;
    uint16_t count = text.length;
    if (used + count < stream.room && !stream.reachesDevice) {
        // The usual case: the text fits with room to spare and the stream is
        // not written through. The count is stored first, so that the copy
        // ends the statement.
        stream.used = static_cast<uint16_t>(used + count);
        __builtin_memcpy(stream.buffer + used, text.chars, count);
        return;
    }
    Put(stream, text.chars, count, file, line);
    EndStatement(stream, file, line);
}

void Write(TextFile& stream, const char* text, const char* file, int line) {
    Put(stream, text, Length(text), file, line);
    EndStatement(stream, file, line);
}

void WriteChar(TextFile& stream, char c, const char* file, int line) {
    Put(stream, &c, 1, file, line);
    EndStatement(stream, file, line);
}

void WriteInt(TextFile& stream, int32_t value, const char* file, int line) {
    Write(stream, DecimalText(value), file, line);
}

void WriteLn(TextFile& stream, const char* file, int line) {
    Put(stream, TextLineEnd(), TextLineEndLength(), file, line);
    EndStatement(stream, file, line);
}

void WriteLine(TextFile& stream, const Str255& text, const char* file, int line) {
    uint16_t used = stream.used;
    uint16_t count = text.length;
    if (used + count + 2 < stream.room && !stream.reachesDevice) {
        // As in Write: the line end and the count first, the copy last. (A
        // line end of one character leaves its second byte unused.)
        const char* end = TextLineEnd();
        const char first = end[0], second = end[1];
        char* into = stream.buffer + used;
        stream.used = static_cast<uint16_t>(used + count + TextLineEndLength());
        into[count] = first;
        into[count + 1] = second;
        __builtin_memcpy(into, text.chars, count);
        return;
    }
    PutLine(stream, text.chars, count, file, line);
}

void WriteLine(TextFile& stream, const char* text, const char* file, int line) {
    PutLine(stream, text, Length(text), file, line);
}

namespace {
void PutLine(TextFile& stream, const char* chars, uint16_t count, const char* file, int line) {
    Put(stream, chars, count, file, line);
    WriteLn(stream, file, line);
}
}  // namespace

void Flush(TextFile& stream, const char* file, int line) {
    Check(WriteBuffer(stream), file, line);
}

void Rewrite(TextFile& stream, const char* asciizName, const char* file, int line) {
    uint16_t handle = 0;
    Check(DosCreateFile(asciizName, handle), file, line);
    InitFile(stream, handle);
    Break.opened = &stream;
}

void Close(TextFile& stream, const char* file, int line) {
    if (!stream.isOpen) return;
    Flush(stream, file, line);
    DosCloseHandle(stream.handle);
    stream.isOpen = false;
}

void Halt(uint8_t exitCode, const char* file, int line) {
    Flush(Output, file, line);
    DosExit(exitCode);
}

TextFile& Diagnostics() { return *DiagnosticStream; }

void HaltFailed(uint8_t status, const char* file, int line) {
    Halt(UnixFailures() ? status : 0, file, line);
}

void RunError(uint16_t errorNumber, const char* file, int line) {
    // What standard output already holds goes out before the report; when it is
    // standard output that failed, its pending bytes went with the failed write.
    WriteBuffer(Output);
    // The system's tools report a failed write in the system's words
    // ("zembrix: write error: No space left on device").
    if (HasSystemWays()) {
        DosReportWriteError(errorNumber);
        DosExit(static_cast<uint8_t>(errorNumber));
    }
    // The number's last three digits, then the statement's place.
    Str255 report = Text("Runtime error ");
    AppendDecimal(report, static_cast<uint16_t>(errorNumber % 1000), 3);
    Append(report, " at ");
    Append(report, file);
    Append(report, ':');
    AppendDecimal(report, static_cast<uint16_t>(line), 1);
    Append(report, TextLineEnd());
    // A report that standard output cannot take (the drive is not ready, the
    // disk is full) goes to the screen.
    uint16_t written = 0;
    uint16_t handle = UnixFailures() ? StandardErrorHandle : StandardOutputHandle;
    if (DosWriteHandle(handle, report.chars, report.length, written) != 0 || written < report.length) {
        if (handle != StandardErrorHandle) DosWriteHandle(StandardErrorHandle, report.chars, report.length, written);
    }
    DosExit(static_cast<uint8_t>(errorNumber));
}

void HaltOnBreak() {
    // The statement on the console that the key came at (a device's bytes
    // wait only while their write is under way) goes out whole.
    if (Break.opened != nullptr) WriteBuffer(*Break.opened);
    // Whatever standard output holds, the bytes of a write it had begun
    // included, goes out; the run ends with 255 whatever that write gives. A
    // file keeps whole lines only. MS-DOS may have put its own "^C" and line
    // end into it behind the run's bytes: what standard output holds goes over
    // them, and a write of nothing then ends the file at the run's last whole
    // line, which takes away a line begun (an offset whose word never came)
    // and what the system put behind it.
    if (Break.outputPlaced) DosMoveFilePointer(StandardOutputHandle, FromStart, Break.outputEnd);
    WriteBuffer(Output);
    if (Break.outputPlaced) {
        Break.outputEnd -= Break.partial;
        DosMoveFilePointer(StandardOutputHandle, FromStart, Break.outputEnd);
        uint16_t unused;
        DosWriteHandle(StandardOutputHandle, Output.buffer, 0, unused);
    }
    // What the program had begun to change and not finished is put back.
    if (UndoOnBreak != nullptr) UndoOnBreak();
    DosExit(BreakExitCode);
}

void RunProgram(void (*program)(), char* outputBuffer, uint16_t outputCapacity, TextFile* standardError) {
    // (Set in full at every start, before the first request: the unit tests
    // start many runs in one process.)
    __builtin_memset(&Break, 0, sizeof Break);
    InitFile(Output, StandardOutputHandle);
    Output.buffer = outputBuffer;
    Output.capacity = outputCapacity;
    if (!Output.reachesDevice)
        Break.outputPlaced = DosMoveFilePointer(StandardOutputHandle, FromCurrent, Break.outputEnd) == 0;
    DiagnosticStream = &Output;
    if (standardError != nullptr) {
        InitFile(*standardError, StandardErrorHandle);
        standardError->reachesDevice = true;
        DiagnosticStream = standardError;
    }
    program();
    Halt(0);
}
