// libFuzzer target: every program's whole flow on the fake machine, with any
// command tail and any OS variable. The first byte picks the program, the rest
// up to a zero byte is the tail; what follows is the value of OS. The
// sanitizers turn any out-of-bounds access or undefined operation into a find.
// Each input runs twice: as on MS-DOS, and reporting failure the Unix way,
// which must write the same bytes, split between standard output and error.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "fake_dos.h"
#include "fuzz_input.h"
#include "fuzz_programs.h"
#include "zembrix.h"

namespace {

// What a run on the fake machine can end with, reporting failure the Unix
// way: done or help, usage, a refused date, a drive that is not there, a
// Windows NT system.
bool IsFailureStatus(int status) {
    return status == 0 || status == 1 || status == 13 || status == 15 || status == 120;
}

// What a run that reports failure the Unix way takes as a DOS run takes the
// tail this gives: a word that starts with 0x and goes on is ZEMBRIX's
// hexadecimal address, as the DOS programs write it with $.
std::string WithDollarsFor0x(const std::string& tail) {
    std::string dos;
    for (size_t i = 0; i < tail.size(); ++i) {
        bool wordStart = (i == 0 || static_cast<uint8_t>(tail[i - 1]) <= 0x20);
        if (wordStart && i + 2 < tail.size() && tail[i] == '0' && (tail[i + 1] == 'x' || tail[i + 1] == 'X') &&
            static_cast<uint8_t>(tail[i + 2]) > 0x20) {
            dos += '$';
            ++i;
            continue;
        }
        dos += tail[i];
    }
    return dos;
}

// The console with ZEMBRIX's help line of the Unix way given back as the
// MS-DOS help has it: the one place the two may differ. Both runs take the
// command tail, so FENDRAK's and MOSSIRK's help, which differs only for a name
// as given, is the same in both.
std::string AsDosHelp(std::string text) {
    static const std::string Unix = "to the screen (standard error).";
    static const std::string Dos = "to the screen (the standard\r\noutput device).";
    size_t at = text.find(Unix);
    if (at != std::string::npos) text.replace(at, Unix.size(), Dos);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FakeMachine machine;
    TailAndRest input = SplitAtZero(data + 1, size - 1);
    machine.commandTail = input.tail;
    if (input.hasRest) machine.environment = {"OS=" + input.rest};
    machine.memory.assign(256, 0);
    for (size_t i = 0; i < machine.memory.size() && i < size; ++i) machine.memory[i] = data[i];
    FakeMachine unix = machine;
    unix.unixFailures = true;
    void (*program)() = FuzzPrograms[data[0] % FuzzProgramCount];
    if (program == Zembrix) machine.commandTail = WithDollarsFor0x(input.tail);
    RunOnFake(machine, program);
    Require(machine.exitCode == 0);  // every path a program ends itself gives 0
    RunOnFake(unix, program);
    Require(unix.output + unix.standardError == machine.output && AsDosHelp(unix.console) == machine.console);
    Require(IsFailureStatus(unix.exitCode));
    return 0;
}
