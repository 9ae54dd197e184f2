// The run time of the programs: text streams with the platform's line end
// (its line_end.h; CR LF on MS-DOS), write-through to character devices, a
// 128-byte buffer for files, and the output check that follows every output
// statement.
//
// A stream hands its bytes to the system when its buffer is full, at the end of
// every statement when it reaches a device, and when it is flushed or closed.
// Until its buffer has filled once, every stream does this exactly as MS-DOS's
// 128-byte file buffer does, so a destination that fails from the start fails
// at the same statement on every platform. From that first full buffer on, a
// stream gathers up to its capacity: 128 bytes again, unless the platform gave
// standard output a larger buffer (RunProgram).
//
// Each Write... call below is one output statement. When it fails (an MS-DOS
// error, or fewer bytes written than asked: a full disk, 101) the program ends
// at once with "Runtime error NNN at PLACE" on standard output (RunError says
// where else it may go) and NNN as its exit code; PLACE is the source file and
// line of the failing statement.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "str255.h"
#include "text_file_layout.h"

// The place of an output statement, its source file and line, is taken at the
// call by the default arguments `file` and `line`: two plain arguments rather
// than one structure, which the 16-bit code passes cheaply.

constexpr int TextBufferSize = 128;

struct TextFile {
    uint16_t handle;
    bool isOpen;
    bool reachesDevice;  // written through after every statement
    uint16_t used;       // bytes waiting in `buffer`
    uint16_t room;       // bytes gathered before they are written: TextBufferSize
                         // until the buffer has filled once, then `capacity`
    uint16_t capacity;   // the size of `buffer`
    char* buffer;        // `own`, or what a platform gave standard output
    char own[TextBufferSize];
};
#if __SIZEOF_POINTER__ == 2
static_assert(offsetof(TextFile, handle) == TEXT_FILE_HANDLE && offsetof(TextFile, reachesDevice) == TEXT_FILE_REACHES_DEVICE &&
                  offsetof(TextFile, used) == TEXT_FILE_USED && offsetof(TextFile, room) == TEXT_FILE_ROOM &&
                  offsetof(TextFile, capacity) == TEXT_FILE_CAPACITY && offsetof(TextFile, buffer) == TEXT_FILE_BUFFER,
              "TextFile must match text_file_layout.h");
#endif

// Standard output, opened on handle 1 before the program's own code runs.
extern TextFile Output;

void Write(TextFile& stream, const Str255& text, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void Write(TextFile& stream, const char* text, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void WriteChar(TextFile& stream, char c, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void WriteInt(TextFile& stream, int32_t value, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void WriteLn(TextFile& stream, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void WriteLine(TextFile& stream, const Str255& text, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void WriteLine(TextFile& stream, const char* text, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void Flush(TextFile& stream, const char* file = __builtin_FILE(), int line = __builtin_LINE());
// Hands what the stream holds to a reader that waits on it as it comes (a
// pipe's reader sees each of ZEMBRIX's offsets at once). The platform says
// how: MS-DOS takes it as Flush, the very routine (com.ld). A Unix tool
// writes a file or a pipe in large blocks instead, and so does the Linux face
// (platform/posix/hand_on.cpp); a terminal, a device, sees every statement as
// it ends whatever this does.
void HandOn(TextFile& stream, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Opens a stream for writing by name (create mode; on a device such as "CON"
// this just opens it). An error ends the program like a failed write.
void Rewrite(TextFile& stream, const char* asciizName, const char* file = __builtin_FILE(), int line = __builtin_LINE());
void Close(TextFile& stream, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Ends the program: standard output is flushed (and checked) first.
[[noreturn]] void Halt(uint8_t exitCode, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Error and refusal messages, and the bell that comes with them. On MS-DOS
// they are part of standard output, this very stream; where failures are
// reported the Unix way (RunProgram) they have a stream of their own on
// standard error, written through after every statement.
TextFile& Diagnostics();
// Whether this run reports failures the Unix way (RunProgram): a run on a Unix
// system, which also takes what Unix users type where the programs allow it.
bool UnixFailures();
// Ends a run whose job was not done: with exit code 0 on MS-DOS, where every
// path a program ends itself ends so, or with `status` (exit_status.h) where
// failures are reported the Unix way.
[[noreturn]] void HaltFailed(uint8_t status, const char* file = __builtin_FILE(), int line = __builtin_LINE());

// Ends the program with a run-time error report: on standard output (standard
// error where failures are reported the Unix way), and on the screen, handle 2,
// when standard output does not take it whole. Where the system's ways hold
// (system_ways.h) the report is the system's own (DosReportWriteError); the
// exit code is the same.
[[noreturn]] void RunError(uint16_t errorNumber, const char* file, int line);

// Ctrl-C or Ctrl-Break, as the platform learns of it at the start of a
// request: the console stream's and standard output's waiting bytes are
// written (once, even when the request was that very write), a standard output
// that is a file is cut back to the end of the last whole line the run wrote,
// a drive switch not yet followed by its directory change is undone, and the
// program ends with exit code 255. The platform calls it once: a break during
// its requests goes on with them.
constexpr uint8_t BreakExitCode = 255;
[[noreturn]] void HaltOnBreak();

// Each program's entry source defines its main flow under this name, the
// program's MS-DOS name (the dos start-up's refusals begin with it) and its
// version (the Linux build's --version).
void ProgramMain();
extern "C" const char ProgramName[];
extern const char* const ProgramVersion;

// What a platform's start-up calls: opens the standard streams, runs the
// program, ends it with exit code 0 when it returns. Standard output's buffer
// is `outputBuffer`, of `outputCapacity` bytes (TextBufferSize or more; at most
// what one write request can carry): MS-DOS's own 128 bytes unless the
// platform gives more. With `standardError`, a stream the platform keeps for
// it (MS-DOS has none, and no room to spare), diagnostics and run-time error
// reports go to standard error and a failed run ends with its own status.
[[noreturn]] void RunProgram(void (*program)(), char* outputBuffer = Output.own,
                             uint16_t outputCapacity = TextBufferSize, TextFile* standardError = nullptr);
