// The run time of the programs: text streams with CR LF line ends, write-through
// to character devices, a 128-byte buffer for files, and the output check that
// follows every output statement.
//
// Each Write... call below is one output statement. When it fails (an MS-DOS
// error, or fewer bytes written than asked: a full disk, 101) the program ends
// at once with "Runtime error NNN at PLACE" on standard output and NNN as its
// exit code; PLACE is the source file and line of the failing statement.
#pragma once
#include <stdint.h>
#include "str255.h"

struct SourcePlace {
    const char* file;
    int line;
    static constexpr SourcePlace Here(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return SourcePlace{file, line};
    }
};

constexpr int TextBufferSize = 128;

struct TextFile {
    uint16_t handle;
    bool isOpen;
    bool reachesDevice;  // written through after every statement
    uint8_t used;
    char buffer[TextBufferSize];
};

// Standard output, opened on handle 1 before the program's own code runs.
extern TextFile Output;

void Write(TextFile& file, const Str255& text, SourcePlace place = SourcePlace::Here());
void Write(TextFile& file, const char* text, SourcePlace place = SourcePlace::Here());
void WriteChar(TextFile& file, char c, SourcePlace place = SourcePlace::Here());
void WriteInt(TextFile& file, int32_t value, SourcePlace place = SourcePlace::Here());
void WriteLn(TextFile& file, SourcePlace place = SourcePlace::Here());
void WriteLine(TextFile& file, const Str255& text, SourcePlace place = SourcePlace::Here());
void WriteLine(TextFile& file, const char* text, SourcePlace place = SourcePlace::Here());
void Flush(TextFile& file, SourcePlace place = SourcePlace::Here());

// Opens a stream for writing by name (create mode; on a device such as "CON"
// this just opens it). An error ends the program like a failed write.
void Rewrite(TextFile& file, const char* asciizName, SourcePlace place = SourcePlace::Here());
void Close(TextFile& file, SourcePlace place = SourcePlace::Here());

// Ends the program: standard output is flushed (and checked) first.
[[noreturn]] void Halt(uint8_t exitCode, SourcePlace place = SourcePlace::Here());

// Ends the program with a run-time error report.
[[noreturn]] void RunError(uint16_t errorNumber, SourcePlace place);

// Each program defines its main flow under this name.
void ProgramMain();

// What a platform's start-up calls: opens the standard streams, runs the
// program, ends it with exit code 0 when it returns.
[[noreturn]] void RunProgram(void (*program)());
