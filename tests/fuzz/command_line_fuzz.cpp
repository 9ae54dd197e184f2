// libFuzzer target: every program's whole flow on the fake machine, with any
// command tail and any OS variable. The first byte picks the program, the rest
// up to a zero byte is the tail; what follows is the value of OS. The
// sanitizers turn any out-of-bounds access or undefined operation into a find.
// Each input runs twice: as on MS-DOS, and reporting failure the Unix way,
// which must write the same bytes, split between standard output and error,
// wherever the two read the command line alike.
//
// Each run is held to what the program's own routines make of its command
// line (parsed_command_line.h), never to a reading of the fuzzer's own:
// ZEMBRIX's refusal, help or scan with the switches and addresses it read;
// FENDRAK's and MOSSIRK's help, Windows NT note or request for the name they
// read, and its answer as the status. KALVORN's reading of its day count is
// the program's alone: its run is held to what its status says of the date
// requests it made.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "exit_status.h"
#include "fake_dos.h"
#include "fendrak.h"
#include "fuzz_input.h"
#include "fuzz_programs.h"
#include "kalvorn.h"
#include "mossirk.h"
#include "parsed_command_line.h"
#include "zembrix.h"

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The console with ZEMBRIX's help of the Unix way given back as the MS-DOS
// help has it: the one place the two may differ.
std::string AsDosHelp(std::string text) {
    static const std::string Unix = ZembrixHelp(true), Dos = ZembrixHelp(false);
    size_t at = text.find(Unix);
    if (at != std::string::npos) text.replace(at, Unix.size(), Dos);
    return text;
}

// Ends with the exit code the run should have: 0 on MS-DOS, the status of
// `failure` where failures are reported the Unix way.
void RequireStatus(const FakeMachine& run, int failure) { Require(run.exitCode == (run.unixFailures ? failure : 0)); }

// A run: the machine before it and after it.
struct Run {
    const FakeMachine& before;
    const FakeMachine& after;
};

void CheckZembrix(const Run& run, const ZembrixRequest& asked) {
    const FakeMachine& after = run.after;
    const std::string written = after.output + after.standardError;
    if (!asked.addressesUnderstood) {
        // The refusal's message, the bell, and nothing read; only switches
        // that are understood let the banner come first.
        Require(written == asked.output && after.memoryReads.empty());
        Require(asked.switchesUnderstood && !asked.batch ? EndsWith(after.console, asked.console)
                                                          : after.console == asked.console);
        RequireStatus(after, UsageFailure);
        return;
    }
    RequireStatus(after, 0);
    if (!asked.scans) {
        const std::string help = ZembrixHelp(after.unixFailures);
        Require(written.empty() && after.memoryReads.empty());
        Require(asked.batch ? after.console == help : EndsWith(after.console, help));
        return;
    }
    // The scan of the range it read with the switches it read, and only that.
    const FakeMachine scan = ScanAsAsked(run.before, asked);
    Require(written == scan.output && after.memoryReads == scan.memoryReads);
    Require(after.console.empty() == asked.batch);
}

void CheckDirectoryCommand(const Run& run, uint16_t (*operation)(const Str255& path)) {
    const DirectoryRequest asked = AskDirectoryCommand(run.before, operation);
    const FakeMachine& after = run.after;
    if (asked.help || asked.windowsNt) {
        Require(after.removed.empty() && after.changed.empty() && after.selectedDrives.empty());
        RequireStatus(after, asked.help ? 0 : NotForThisSystem);
        return;
    }
    // The one request for the name as read, with its answer as the status.
    Require(after.removed == asked.done.removed && after.changed == asked.done.changed &&
            after.selectedDrives == asked.done.selectedDrives && after.currentDrive == asked.done.currentDrive);
    RequireStatus(after, asked.answer);
}

void CheckKalvorn(const Run& run) {
    // The help or a bad count asks for no date, a move for one.
    const FakeMachine& after = run.after;
    const int status = after.unixFailures ? after.exitCode : 0;
    Require(after.exitCode == status);
    if (status == UsageFailure) Require(after.setDateRequests == 0);
    else if (status == DateRefused) Require(after.setDateRequests == 1);
    else Require(status == 0 && after.setDateRequests <= 1);
}

// Each run against what the program's routines make of its command line;
// true when both faces read it alike.
bool CheckRuns(void (*program)(), const Run& dos, const Run& unix) {
    if (program == Zembrix) {
        const ZembrixRequest dosAsked = AskZembrix(dos.before), unixAsked = AskZembrix(unix.before);
        CheckZembrix(dos, dosAsked);
        CheckZembrix(unix, unixAsked);
        // The faces differ in the addresses alone (0x before one on Linux).
        Require(dosAsked.switchesUnderstood == unixAsked.switchesUnderstood);
        Require(dosAsked.SameSwitchesAs(unixAsked, dos.before));
        return dosAsked.SameAs(unixAsked, dos.before);
    }
    if (program == Fendrak || program == Mossirk) {
        uint16_t (*operation)(const Str255&) = program == Fendrak ? DosRemoveDirectory : DosChangeDirectory;
        CheckDirectoryCommand(dos, operation);
        CheckDirectoryCommand(unix, operation);
        return true;
    }
    if (program == Kalvorn) {
        CheckKalvorn(dos);
        CheckKalvorn(unix);
    }
    return true;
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
    FakeMachine unixMachine = machine;
    unixMachine.unixFailures = true;
    void (*program)() = FuzzPrograms[data[0] % FuzzProgramCount];
    FakeMachine dos = machine, unix = unixMachine;
    RunOnFake(dos, program);
    RunOnFake(unix, program);
    Require(dos.exitCode == 0);  // every path a program ends itself gives 0
    if (CheckRuns(program, Run{machine, dos}, Run{unixMachine, unix}))
        Require(unix.output + unix.standardError == dos.output && AsDosHelp(unix.console) == dos.console);
    return 0;
}
