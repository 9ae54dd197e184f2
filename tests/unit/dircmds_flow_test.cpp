#include <gtest/gtest.h>
#include <errno.h>
#include <string.h>

#include "expected_texts.h"
#include "fake_run.h"
#include "system_ways.h"
#include "fendrak.h"
#include "mossirk.h"

namespace {

const ExpectedTexts& Texts() { return TextsOf("dircmds"); }

FakeMachine RunWith(void (*program)(), const std::string& tail, std::vector<std::string> environment = {}) {
    FakeMachine machine;
    machine.commandTail = tail;
    machine.environment = environment;
    return RunFlow(program, machine);
}

// Each program's texts are its title's: FENDRAK_HELP, ...; its reports are
// named in `done` and `refused`.
struct Program {
    const char* title;
    void (*run)();
    const char *done, *doneLine, *refused;

    const std::string& Text(const std::string& name) const { return Texts()[title + ("_" + name)]; }
};
const Program Both[] = {{"FENDRAK", Fendrak, "removed", "removed_using_mask", "unable_to_remove"},
                        {"MOSSIRK", Mossirk, "changed", "changed_using_mask", "unable_to_go_to"}};

bool TouchedNothing(const FakeMachine& m) {
    return m.removed.empty() && m.changed.empty() && m.selectedDrives.empty();
}

TEST(DirectoryCommands, HelpScreenForAnEmptyTailOrOneBlank) {
    for (const Program& p : Both)
        for (const char* tail : {"", " "}) {
            FakeMachine m = RunWith(p.run, tail);
            EXPECT_EQ(m.output, p.Text("HELP")) << p.title << " [" << tail << ']';
            EXPECT_EQ(m.exitCode, 0);
            EXPECT_TRUE(TouchedNothing(m)) << p.title;
        }
}

TEST(DirectoryCommands, WindowsNtNoteStopsBeforeAnyRequest) {
    for (const Program& p : Both) {
        for (const char* os : {"OS=Windows_NT", "OS=WINDOWS_NT", "OS=windows_nt"}) {
            FakeMachine m = RunWith(p.run, " \"My dir\"", {"PATH=C:\\", os});
            EXPECT_EQ(m.output, p.Text("NT_STOP")) << p.title << ' ' << os;
            EXPECT_EQ(m.exitCode, 0);
            EXPECT_TRUE(TouchedNothing(m)) << p.title << ' ' << os;
        }
        // On the help screen the contact line is not repeated.
        FakeMachine m = RunWith(p.run, "", {"OS=windows_nt"});
        EXPECT_EQ(m.output, p.Text("NT_HELP")) << p.title;
        EXPECT_EQ(m.exitCode, 0);
        EXPECT_TRUE(TouchedNothing(m));
        // Near misses go on with the run, and say nothing of Windows NT.
        for (const char* os : {"OS=Windows_NT ", "OS=Windows_NTx", "os=Windows_NT", "OS="}) {
            FakeMachine other = RunWith(p.run, " x", {os});
            EXPECT_EQ(other.output, Texts()(p.done, {"X"})) << p.title << " [" << os << ']';
            EXPECT_EQ(other.output.find(p.Text("NT_NOTE")), std::string::npos) << p.title << " [" << os << ']';
            EXPECT_EQ(other.removed.size() + other.changed.size(), 1u) << p.title << " [" << os << ']';
        }
    }
}

// What a run writes is named by its report, from the mask: removed,
// not_removed, changed, not_changed.
struct Removal {
    const char* tail;
    const char* request;  // exactly as typed
    uint16_t answer;      // what MS-DOS says
    const char* report;
    const char* mask;
};

TEST(Fendrak, RemovesTheNameAsTypedAndReportsTheMask) {
    const Removal cases[] = {
        {" \"My dir\"", "My dir", 0, "removed", "MY DIR"},
        {" \"My dir\"", "My dir", 5, "not_removed", "MY DIR"},  // not empty
        {" My dir", "My dir", 3, "not_removed", "MY DIR"},      // not there
        {" /?", "/?", 3, "not_removed", "/?"},
        {" p\x86ske", "p\x86ske", 0, "removed", "P\x8FSKE"},
        {" \x84\x94\x91\x81\x82", "\x84\x94\x91\x81\x82", 0, "removed", "\x8E\x99\x91\x81\x82"},
        {" *.?", "*.?", 3, "not_removed", "*.?"},
        {" \"\"", "", 3, "not_removed", ""},
        {"  ", "", 3, "not_removed", ""},                        // blanks alone: no name
        {" OLD ", "OLD", 0, "removed", "OLD"},                    // the blank before ">LOG"
    };
    for (const Removal& c : cases) {
        FakeMachine machine;
        machine.commandTail = c.tail;
        machine.removeResults[c.request] = c.answer;
        FakeMachine m = RunFlow(Fendrak, machine);
        EXPECT_EQ(m.output, Texts()(c.report, {c.mask})) << '[' << c.tail << ']';
        EXPECT_EQ(m.removed, std::vector<std::string>{c.request}) << '[' << c.tail << ']';
        EXPECT_TRUE(m.changed.empty() && m.selectedDrives.empty());
        EXPECT_EQ(m.exitCode, 0);
    }
}

struct Change {
    const char* tail;
    std::vector<int> selected;         // drives asked for with 0Eh
    std::vector<std::string> changed;  // paths given to 3Bh
    uint16_t answer;                   // 3Bh's error for that path
    int driveAfter;
    const char* report;
    const char* mask;
};

// The machine has drives A: to D: and starts on C:.
TEST(Mossirk, SwitchesDriveAndDirectoryByTheDriveRule) {
    const Change cases[] = {
        {" \"My dir\"", {}, {"My dir"}, 0, 2, "changed", "MY DIR"},
        {" My dir", {}, {"My dir"}, 3, 2, "not_changed", "MY DIR"},
        {" d:", {3}, {}, 0, 3, "changed", "D:"},                                        // drive alone
        {" D:", {3}, {}, 0, 3, "changed", "D:"},
        {" D: ", {3}, {}, 0, 3, "changed", "D:"},                                       // "MOSSIRK D: >LOG"
        {" SUB ", {}, {"SUB"}, 0, 2, "changed", "SUB"},                                 // no C:\SUB with a blank
        {" d:\\sub", {3}, {"d:\\sub"}, 0, 3, "changed", "D:\\SUB"},                     // whole path to 3Bh
        {" d:\\nowhere", {3, 2}, {"d:\\nowhere"}, 3, 2, "not_changed", "D:\\NOWHERE"},  // C: again
        {" d:\\sub", {3, 2}, {"d:\\sub"}, 152, 2, "not_changed", "D:\\SUB"},            // not ready
        {" c:\\nowhere", {2}, {"c:\\nowhere"}, 3, 2, "not_changed", "C:\\NOWHERE"},     // the same drive
        {" \"a:\"", {0}, {}, 0, 0, "changed", "A:"},
        {" q:\\x", {16}, {}, 0, 2, "not_changed", "Q:\\X"},                             // no such drive: 15
        {" 1:", {208}, {}, 0, 2, "not_changed", "1:"},                                  // 31h, bit 5 cleared, minus 65
        {" @:", {255}, {}, 0, 2, "not_changed", "@:"},                                  // 8-bit wrap, not -1
        {" \x84:", {67}, {}, 0, 2, "not_changed", "\x8E:"},
        {" \"\"", {}, {}, 0, 2, "changed", ""},                                         // empty: no request, result 0
        {" :x", {}, {":x"}, 3, 2, "not_changed", ":X"},
        {" /?", {}, {"/?"}, 3, 2, "not_changed", "/?"},
        {" p\x86ske", {}, {"p\x86ske"}, 0, 2, "changed", "P\x8FSKE"},
    };
    for (const Change& c : cases) {
        FakeMachine machine;
        machine.commandTail = c.tail;
        machine.drives = {0, 1, 2, 3};
        for (const std::string& path : c.changed) machine.changeResults[path] = c.answer;
        FakeMachine m = RunFlow(Mossirk, machine);
        EXPECT_EQ(m.output, Texts()(c.report, {c.mask})) << '[' << c.tail << ']';
        EXPECT_EQ(m.selectedDrives, c.selected) << '[' << c.tail << ']';
        EXPECT_EQ(m.changed, c.changed) << '[' << c.tail << ']';
        EXPECT_EQ(m.currentDrive, c.driveAfter) << '[' << c.tail << ']';
        EXPECT_TRUE(m.removed.empty());
        EXPECT_EQ(m.exitCode, 0);
    }
}

// Ctrl-C at each request in turn: until the directory change is over, a
// drive MOSSIRK switched is selected back; after it, the change stays.
TEST(Mossirk, CtrlCBeforeTheChangeIsOverLeavesTheDriveAsItWas) {
    for (const char* tail : {" D:\\SUB", " D:\\NOWHERE", " D:"}) {
        FakeMachine machine;
        machine.commandTail = tail;
        machine.drives = {0, 1, 2, 3};
        machine.changeResults["D:\\NOWHERE"] = 3;
        const FakeMachine whole = RunFlow(Mossirk, machine);
        // The request that ends the change: 3Bh, or for a drive alone the 19h that checks it.
        size_t last = 0;
        for (size_t i = 0; i < whole.requests.size(); ++i)
            if (whole.requests[i] == 0x3B00 || whole.requests[i] == 0x1900) last = i + 1;
        for (size_t k = 1; k <= whole.requests.size(); ++k) {
            FakeMachine broken = machine;
            broken.breakAtRequest = static_cast<int>(k);
            broken = RunFlow(Mossirk, broken);
            EXPECT_EQ(broken.exitCode, 255) << tail << ' ' << k;
            EXPECT_EQ(broken.currentDrive, k <= last ? 2 : whole.currentDrive) << tail << ' ' << k;
        }
    }
}

// MOSSIRK A:\SUB >>C:\LOG with A: not ready and C: full: the critical error
// belongs to the directory request, and the report's short write that follows
// is a full disk.
TEST(Mossirk, AFullDiskAfterACriticalErrorIsAFullDisk) {
    FakeMachine machine;
    machine.commandTail = " A:\\SUB";
    machine.standardOutputInfo = 0x0002;
    const std::vector<uint16_t> requests = RunFlow(Mossirk, machine).requests;
    size_t change = 0;
    while (change < requests.size() && requests[change] != 0x3B00) ++change;
    ASSERT_LT(change, requests.size());
    machine.writeError = 152;
    machine.failingWrites = 0;
    machine.shortCountOnFail = true;
    machine.criticalErrorAtRequest = static_cast<int>(change + 1);
    const FakeMachine whole = RunFlow(Mossirk, machine);
    ASSERT_EQ(whole.output, Texts()("not_changed", {"A:\\SUB"}));
    machine.standardOutputRoom = static_cast<long>(whole.output.size()) - 5;
    FakeMachine full = RunFlow(Mossirk, machine);
    EXPECT_EQ(full.exitCode, 101);
    EXPECT_EQ(full.output, whole.output.substr(0, whole.output.size() - 5));
    EXPECT_EQ(full.currentDrive, 2);
}

}  // namespace

// A system with names of its own: the arguments as given are the name, shown
// as they are in a line of system text, and a refusal adds the system's words.
TEST(DirectoryCommands, NameAsGivenIsHandedOnAndShownAsItIs) {
    for (const Program& p : Both) {
        FakeMachine machine;
        machine.unixFailures = true;
        machine.argumentsAsGiven = 1;
        machine.givenArguments = "x\"y\"z my";
        machine.commandTail = " ignored";
        FakeMachine done = RunFlow(p.run, machine);
        const std::string& requested = p.run == Fendrak ? done.removed.at(0) : done.changed.at(0);
        EXPECT_EQ(requested, "x\"y\"z my") << p.title;
        // The line's end is the program's own: a line end in a name is shown as the system shows it.
        std::string line = Texts()(p.doneLine, {"x\"y\"z my"});
        EXPECT_EQ(done.systemText, line) << p.title;
        EXPECT_EQ(done.output.substr(done.output.size() - line.size() - 4), "\r\n" + line + "\r\n") << p.title;
        EXPECT_EQ(done.exitCode, 0);

        machine.argumentsAsGiven = 0;
        EXPECT_EQ(RunFlow(p.run, machine).output, p.Text("HELP_AS_GIVEN")) << p.title;
    }
    FakeMachine machine;
    machine.unixFailures = true;
    machine.argumentsAsGiven = 1;
    machine.givenArguments = "full";
    machine.removeResults["full"] = 5;
    machine.refusalReason = strerror(ENOTEMPTY);  // the system's words, passed on as they are
    FakeMachine done = RunFlow(Fendrak, machine);
    EXPECT_EQ(done.standardError, Texts()("unable_to_remove", {"full"}) + "\r\n" + machine.refusalReason + "\r\n");
    EXPECT_EQ(done.systemText, Texts()("unable_to_remove", {"full"}) + machine.refusalReason);
    EXPECT_EQ(done.exitCode, 5);
}

// Where the system's tools do their job in silence, so do FENDRAK and MOSSIRK:
// no banner, no report unless -v asked for it, and then the name whole, however
// long, and no help lines before the usage line.
TEST(DirectoryCommands, TheSystemsWaysAreSilenceAndTheNameWhole) {
    const std::string name = std::string(300, 'n') + "!";
    for (const Program& p : Both) {
        FakeMachine machine;
        machine.unixFailures = true;
        machine.argumentsAsGiven = 1;
        machine.givenArguments = name;
        machine.systemWays = SystemWaysOn;
        FakeMachine quiet = RunFlow(p.run, machine);
        EXPECT_EQ(quiet.output + quiet.standardError, "") << p.title;
        EXPECT_EQ(quiet.exitCode, 0) << p.title;
        machine.systemWays = SystemWaysOn | ReportAsked;
        EXPECT_EQ(RunFlow(p.run, machine).output, Texts()(p.doneLine, {name}) + "\r\n") << p.title;
        machine.argumentsAsGiven = 0;
        EXPECT_EQ(RunFlow(p.run, machine).output, p.Text("LINUX_HELP")) << p.title;
    }
}
