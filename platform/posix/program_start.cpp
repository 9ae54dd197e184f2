// Start-up on Linux: the program segment prefix and the environment block are
// built from argv and environ, so the core reads them exactly as on MS-DOS,
// and then the program runs, standard output with a buffer of its own.
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "dos.h"
#include "runtime.h"

extern char** environ;

namespace {

constexpr size_t EnvironmentCapacity = 32768;
constexpr int CommandLineTooLong = 1;

uint8_t ProgramPrefix[256];
uint8_t EnvironmentBlock[EnvironmentCapacity];

// Standard output's buffer: once it has filled its first 128 bytes as on
// MS-DOS, a file or a pipe is written 32 KiB at a time. A write costs Linux far
// more than the bytes it carries, and nothing on Linux needs the small blocks.
constexpr uint16_t StandardOutputCapacity = 32 * 1024;
char StandardOutputBuffer[StandardOutputCapacity];

// MS-DOS cannot hand a program more than 126 characters. Cutting a longer
// Linux command line would make FENDRAK or MOSSIRK act on a shorter name than
// the one typed, so such a line is refused before the program runs.
void BuildProgramPrefix(int argc, char** argv) {
    size_t length = 0;
    for (int i = 1; i < argc; ++i) length += 1 + strlen(argv[i]);
    if (length > CommandTailCapacity) {
        dprintf(STDERR_FILENO, "%s: the arguments take %zu characters; at most %d fit an MS-DOS command line\n",
                argv[0], length, CommandTailCapacity);
        _exit(CommandLineTooLong);
    }
    uint8_t* tail = ProgramPrefix + CommandTailOffset + 1;
    for (int i = 1; i < argc; ++i) {
        *tail++ = ' ';
        for (const char* c = argv[i]; *c != '\0'; ++c) *tail++ = static_cast<uint8_t>(*c);
    }
    ProgramPrefix[CommandTailOffset] = static_cast<uint8_t>(length);
    *tail = '\r';
}

// Entries that do not fit are left out whole; the block always ends in two zeros.
void BuildEnvironmentBlock() {
    size_t used = 0;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        size_t size = strlen(*entry) + 1;
        if (used + size + 1 > EnvironmentCapacity) continue;
        memcpy(EnvironmentBlock + used, *entry, size);
        used += size;
    }
    EnvironmentBlock[used] = 0;
}

[[noreturn]] void OnInterrupt(int) { _exit(255); }

}  // namespace

uint8_t ProgramPrefixByte(uint16_t offset) { return ProgramPrefix[offset & 0xFF]; }

uint8_t EnvironmentByte(uint16_t offset) {
    return offset < EnvironmentCapacity ? EnvironmentBlock[offset] : 0;
}

int main(int argc, char** argv) {
    BuildProgramPrefix(argc, argv);
    BuildEnvironmentBlock();
    signal(SIGINT, OnInterrupt);
    signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write, reported like any other
    RunProgram(ProgramMain, StandardOutputBuffer, StandardOutputCapacity);
}
