// Start-up on Linux: the face is chosen (face.h), the program segment prefix
// and the environment block are built from argv and environ, so the core
// reads them exactly as on MS-DOS, and then the program runs, standard output
// with a buffer of its own.
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "code_page.h"
#include "dos.h"
#include "system_text.h"
#include "system_ways.h"
#include "exit_status.h"
#include "face.h"
#include "posix_services.h"
#include "runtime.h"

bool LinuxFace = true;
uint8_t SystemWays = 0;
bool ConsoleOnStandardOutput = false;
bool TakesArgumentsAsGiven = false;
volatile sig_atomic_t InterruptPending = 0;
volatile sig_atomic_t Interrupted = 0;

extern char** environ;

namespace {

constexpr size_t EnvironmentCapacity = 32768;

uint8_t ProgramPrefix[256];
uint8_t EnvironmentBlock[EnvironmentCapacity];

// Standard output's buffer: once it has filled its first 128 bytes as on
// MS-DOS, a file or a pipe is written 32 KiB at a time. A write costs Linux far
// more than the bytes it carries, and nothing on Linux needs the small blocks.
constexpr uint16_t StandardOutputCapacity = 32 * 1024;
char StandardOutputBuffer[StandardOutputCapacity];

// The arguments as the program was given them (none for --help and --version).
int ArgumentCount = 0;
char** Arguments = nullptr;
const char* ProgramRunAs = "";

// A command line the command tail cannot carry is refused when the program
// reads its tail, which every program does before it writes anything; one that
// takes its arguments as given never does, and is given them whole.
const char* TailRefusal = nullptr;
size_t TailLength = 0;

[[noreturn]] void RefuseCommandLine(const char* program, const char* reason) {
    dprintf(STDERR_FILENO, "%s: %s\n", program, reason);
    _exit(UsageFailure);
}

[[noreturn]] void RefuseTail() {
    if (*TailRefusal == '\0') {
        dprintf(STDERR_FILENO, "%s: the arguments take %zu characters; at most %d fit an MS-DOS command line\n",
                ProgramRunAs, TailLength, CommandTailCapacity);
        _exit(UsageFailure);
    }
    RefuseCommandLine(ProgramRunAs, TailRefusal);
}

// The command tail: a blank before each argument. The Linux face reads the
// arguments as UTF-8 and gives the program their code page 437, the only
// characters it knows: a name with any other character could not be handed
// on, or shown, as typed, so such a line is refused. MS-DOS cannot hand a
// program more than 126 characters, and cutting a longer line would make
// FENDRAK or MOSSIRK act on a shorter name than the one typed, so that is
// refused too, before the program reads it.
void BuildProgramPrefix(int argc, char** argv) {
    size_t room = 0;
    for (int i = 1; i < argc; ++i) room += 1 + strlen(argv[i]);
    char* tail = static_cast<char*>(malloc(room + 1));
    if (tail == nullptr) RefuseCommandLine(argv[0], "no memory for the command line");
    size_t length = 0;
    for (int i = 1; i < argc; ++i) {
        size_t size = strlen(argv[i]);
        tail[length++] = ' ';
        if (!LinuxFace) {
            memcpy(tail + length, argv[i], size);
        } else if (!Utf8ToCp437(argv[i], tail + length, size)) {
            TailRefusal = "an argument holds a character that code page 437, the programs' "
                          "character set, has no place for";
        }
        length += size;
    }
    TailLength = length;
    if (length > CommandTailCapacity && TailRefusal == nullptr) TailRefusal = "";
    if (TailRefusal == nullptr && length > 0) memcpy(ProgramPrefix + CommandTailOffset + 1, tail, length);
    free(tail);
    if (TailRefusal != nullptr) length = 0;
    ProgramPrefix[CommandTailOffset] = static_cast<uint8_t>(length);
    ProgramPrefix[CommandTailOffset + 1 + length] = '\r';
}

bool IsSwitch(const char* argument) { return argument[0] == '/'; }

// --help (or -h) runs the program with no arguments, which shows its help, on
// standard output; --version has the program name itself, its version and its
// banner (system_ways.h). A directory or a day count cannot be named so by
// mistake: "./--help" reaches the one called --help, and "--" ends the
// options, so that "-- -h" is the directory -h and "-- -5" five days back.
// ZEMBRIX's and KALVORN's switches may come before it ("/b -- F0000 FFFFF").
// The arguments the command tail is built from come back in `argc`; `argv`
// stays as given, for the name as given (DosArgumentsAsGiven), which keeps a
// "--" among the words of a name.
void AnswerLinuxOptions(int& argc, char** argv, char** tailArguments) {
    int count = 0;
    bool ended = false;
    for (int i = 0; i < argc; ++i) {
        if (!ended && i > 0 && strcmp(argv[i], "--") == 0) {
            bool switchesOnly = true;
            for (int k = 1; k < i; ++k) switchesOnly = switchesOnly && IsSwitch(argv[k]);
            ended = true;
            if (switchesOnly) continue;
        }
        tailArguments[count++] = argv[i];
    }
    tailArguments[count] = nullptr;
    if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
        ConsoleOnStandardOutput = true;
        count = ArgumentCount = 1;
    } else if (argc == 2 && strcmp(argv[1], "--version") == 0) {
        SystemWays |= VersionAsked;
        count = ArgumentCount = 1;
    }
    argc = count;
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

// Ctrl-C is taken as MS-DOS takes it, at the start of the next request
// (dos_calls.cpp), where the run time can still write what standard output
// holds; a second one before that ends the run at once.
void OnInterrupt(int) {
    if (InterruptPending) {
        if (LinuxFace) DieBySignal(SIGINT);
        _exit(BreakExitCode);
    }
    Interrupted = 1;
    InterruptPending = 1;
    // A write that had looked for the key and not yet begun when it came
    // would wait on a reader who takes nothing: SIGALRM a second later stops
    // it as SIGINT stops the others.
    alarm(1);
}

void OnAlarm(int) {}

// Without SA_RESTART: a write that waits on a reader who takes nothing comes
// back at once, and the break is taken rather than waited for.
void TakeInterrupts() {
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    action.sa_handler = OnAlarm;
    sigaction(SIGALRM, &action, nullptr);
    action.sa_handler = OnInterrupt;
    sigaction(SIGINT, &action, nullptr);
}

// The Linux face meets a reader that has gone as the coreutils do: the write
// ends the program by SIGPIPE, quietly, whatever disposition and mask the
// program was started with. The DOS face takes it as a failed write, reported
// like any other.
void SetBrokenPipeRule() {
    if (!LinuxFace) {
        signal(SIGPIPE, SIG_IGN);
        return;
    }
    signal(SIGPIPE, SIG_DFL);
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_UNBLOCK, &pipe, nullptr);
}

}  // namespace

void DieBySignal(int number) {
    signal(number, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(number);
    _exit(128 + number);  // not reached: the signal's default action ends the program
}

uint8_t ProgramPrefixByte(uint16_t offset) {
    if (TailRefusal != nullptr && (offset & 0xFF) >= CommandTailOffset) RefuseTail();
    return ProgramPrefix[offset & 0xFF];
}

uint8_t DosSystemWays() { return SystemWays; }

const char* ProgramPath() { return ProgramRunAs; }

namespace {

// The name as given, whole, and its length; null until asked for.
char* GivenName = nullptr;
size_t GivenNameLength = 0;
int GivenNameArguments = 0;

// The name FENDRAK and MOSSIRK are given: the arguments, joined by one blank,
// after a leading "--", or after a leading -v (a job done is then reported)
// and a "--" behind it. Its length is what Linux makes of it: a name longer
// than a path takes is Linux's to refuse, as rmdir's would be.
void TakeNameAsGiven() {
    int first = 1;
    if (first < ArgumentCount && strcmp(Arguments[first], "--") == 0) {
        ++first;
    } else if (first < ArgumentCount &&
               (strcmp(Arguments[first], "-v") == 0 || strcmp(Arguments[first], "--verbose") == 0)) {
        SystemWays |= ReportAsked;
        ++first;
        if (first < ArgumentCount && strcmp(Arguments[first], "--") == 0) ++first;
    }
    size_t length = 0;
    for (int i = first; i < ArgumentCount; ++i) length += (i > first ? 1 : 0) + strlen(Arguments[i]);
    GivenName = static_cast<char*>(malloc(length + 1));
    if (GivenName == nullptr) RefuseCommandLine(ProgramRunAs, "no memory for the name");
    char* into = GivenName;
    for (int i = first; i < ArgumentCount; ++i) {
        if (i > first) *into++ = ' ';
        size_t size = strlen(Arguments[i]);
        memcpy(into, Arguments[i], size);
        into += size;
    }
    *into = '\0';
    GivenNameLength = length;
    GivenNameArguments = ArgumentCount - first;
}

}  // namespace

// In the Linux face a name is the bytes the shell gave, whatever they are:
// the program hands them to Linux and shows them unchanged.
int DosArgumentsAsGiven(Str255& text, uint32_t from) {
    text.length = 0;
    if (!LinuxFace) return -1;
    if (GivenName == nullptr) TakeNameAsGiven();
    for (size_t i = from; i < GivenNameLength && text.length < 255; ++i) Append(text, GivenName[i]);
    TakesArgumentsAsGiven = true;
    return GivenNameArguments;
}

const char* NameAsGiven() { return GivenName != nullptr ? GivenName : ""; }

uint8_t EnvironmentByte(uint16_t offset) {
    return offset < EnvironmentCapacity ? EnvironmentBlock[offset] : 0;
}

int main(int argc, char** argv) {
    const char* mode = getenv("SUITE_MODE");
    LinuxFace = mode == nullptr || strcasecmp(mode, "dos") != 0;
    ProgramRunAs = argv[0];
    ArgumentCount = argc;
    Arguments = argv;
    char** tailArguments = argv;
    if (LinuxFace) {
        SystemWays = SystemWaysOn;
        tailArguments = static_cast<char**>(malloc(sizeof(char*) * static_cast<size_t>(argc + 1)));
        if (tailArguments == nullptr) RefuseCommandLine(argv[0], "no memory for the command line");
        AnswerLinuxOptions(argc, argv, tailArguments);
    }
    BuildProgramPrefix(argc, tailArguments);
    BuildEnvironmentBlock();
    TakeInterrupts();
    SetBrokenPipeRule();
    static TextFile standardError;
    RunProgram(ProgramMain, StandardOutputBuffer, StandardOutputCapacity, LinuxFace ? &standardError : nullptr);
}
