// What the programs' own routines make of a command line, asked on the fake
// machine as the programs ask them, so that the fuzzers hold a run to what its
// parser said rather than to a parser of their own: ZEMBRIX's switches and
// addresses (command_line.h), FENDRAK's and MOSSIRK's name (directory_argument.h)
// and the request made with it (dos.h).
#pragma once
#include <stdint.h>

#include <string>

#include "banner.h"
#include "command_line.h"
#include "directory_argument.h"
#include "dos.h"
#include "fake_dos.h"
#include "params.h"
#include "runtime.h"
#include "scan.h"
#include "settings.h"
#include "zembrix.h"

// ZEMBRIX's command line, as ParseSwitches and ReadAddressArguments read it
// into the settings, and the scan RequestedScan makes of them: the program's
// own steps, so that a setting reaches the fuzzers as it reaches the scan.
struct ZembrixRequest {
    bool switchesUnderstood = false;   // no bad switch or /m value
    bool addressesUnderstood = false;  // ... nor a bad address
    bool batch = false;                // BatchMode: no header or footer on the console
    ScanRequest switches{};            // the scan the switches alone ask for (its range is of no account)
    bool scans = false;                // an end address: a scan, not the help
    ScanRequest scan{};                // the scan asked for, the addresses read too
    std::string console, output;       // what the routines wrote: a refusal's message, its bell

    // `like` gives the memory that two readings of the switches must scan alike.
    bool SameAs(const ZembrixRequest& other, const FakeMachine& like) const;
    bool SameSwitchesAs(const ZembrixRequest& other, const FakeMachine& like) const;
};

namespace parsed_command_line {

inline ZembrixRequest* Asked;

inline void ReadZembrixCommandLine() {
    Rewrite(Console, "CON");
    ParseSwitches();
    ZembrixRequest& asked = *Asked;
    asked.switchesUnderstood = true;
    asked.batch = BatchMode;
    asked.switches = RequestedScan();
    ReadAddressArguments();
    asked.addressesUnderstood = true;
    asked.scans = EndAddressText.length > 0;
    asked.scan = RequestedScan();
    Close(Console);
}

inline ScanRequest Scanned;

inline void ScanAsAsked() { ScanMemory(Scanned); }

inline void WriteZembrixHelp() {
    Rewrite(Console, "CON");
    WriteHelp();
    Close(Console);
}

inline bool WindowsNtFound;

inline void CheckForWindowsNt() {
    WindowsNtFound = true;
    CheckWindowsNT("", "", false);  // ends the run when it finds Windows NT
    WindowsNtFound = false;
}

struct DirectoryName {
    bool help;
    Str255 name;
};
inline DirectoryName* Named;

inline void ReadDirectoryName() {
    ReadDirectoryArgument();
    *Named = DirectoryName{HelpRequested(), DirectoryArgument()};
}

inline uint16_t (*Operation)(const Str255& path);
inline Str255 OperatedOn;
inline uint16_t Answer;

inline void Operate() { Answer = Operation(OperatedOn); }

}  // namespace parsed_command_line

// What ZEMBRIX's routines make of the command tail of `like`, in its face.
inline ZembrixRequest AskZembrix(const FakeMachine& like) {
    FakeMachine machine;
    machine.commandTail = like.commandTail;
    machine.unixFailures = like.unixFailures;
    ZembrixRequest asked;
    parsed_command_line::Asked = &asked;
    RunOnFake(machine, parsed_command_line::ReadZembrixCommandLine);
    asked.console = machine.console;
    asked.output = machine.output + machine.standardError;
    return asked;
}

// The scan `request` makes of `like`'s memory: what it writes and reads.
inline FakeMachine ScanWith(FakeMachine like, const ScanRequest& request) {
    like.commandTail.clear();
    parsed_command_line::Scanned = request;
    RunOnFake(like, parsed_command_line::ScanAsAsked);
    return like;
}

// The scan ZEMBRIX makes of `like`'s memory with what its routines read.
inline FakeMachine ScanAsAsked(const FakeMachine& like, const ZembrixRequest& asked) { return ScanWith(like, asked.scan); }

// Two readings of the switches are the same when they set the same batch
// mode and make the same scan of the whole of `like`'s memory and the byte
// past it.
inline bool ZembrixRequest::SameSwitchesAs(const ZembrixRequest& other, const FakeMachine& like) const {
    if (!switchesUnderstood || !other.switchesUnderstood) return switchesUnderstood == other.switchesUnderstood;
    auto all = [&](ScanRequest request) {
        request.startAddress = 0;
        request.endAddress = static_cast<int32_t>(like.memory.size());
        return ScanWith(like, request).output;
    };
    return batch == other.batch && all(switches) == all(other.switches);
}

inline bool ZembrixRequest::SameAs(const ZembrixRequest& other, const FakeMachine& like) const {
    return switchesUnderstood == other.switchesUnderstood && addressesUnderstood == other.addressesUnderstood &&
           SameSwitchesAs(other, like) && scans == other.scans && scan.startAddress == other.scan.startAddress &&
           scan.endAddress == other.scan.endAddress && console == other.console && output == other.output;
}

// ZEMBRIX's help in a face, as it writes it to the console.
inline std::string ZembrixHelp(bool unixFailures) {
    FakeMachine machine;
    machine.unixFailures = unixFailures;
    RunOnFake(machine, parsed_command_line::WriteZembrixHelp);
    return machine.console;
}

// FENDRAK's and MOSSIRK's command tail, as ReadDirectoryArgument, HelpRequested
// and DirectoryArgument read it, whether the programs take the system for
// Windows NT (CheckWindowsNT), and what their request for the name does.
struct DirectoryRequest {
    bool help = false;
    bool windowsNt = false;
    std::string name;
    uint16_t answer = 0;      // the request's MS-DOS error, 0 when it was done
    FakeMachine done;         // the machine after the request alone
};

inline DirectoryRequest AskDirectoryCommand(const FakeMachine& like, uint16_t (*operation)(const Str255& path)) {
    DirectoryRequest asked;
    parsed_command_line::DirectoryName named{};
    parsed_command_line::Named = &named;
    FakeMachine machine = like;
    RunOnFake(machine, parsed_command_line::ReadDirectoryName);
    asked.help = named.help;
    asked.name.assign(named.name.chars, named.name.length);
    machine = like;
    RunOnFake(machine, parsed_command_line::CheckForWindowsNt);
    asked.windowsNt = parsed_command_line::WindowsNtFound;
    asked.done = like;
    parsed_command_line::Operation = operation;
    parsed_command_line::OperatedOn = named.name;
    RunOnFake(asked.done, parsed_command_line::Operate);
    asked.answer = parsed_command_line::Answer;
    return asked;
}
