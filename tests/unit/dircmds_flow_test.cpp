#include <gtest/gtest.h>

#include "fake_run.h"
#include "fendrak.h"
#include "mossirk.h"

namespace {

const std::string Contact = "Internet email address: team@x.test  World Wide Web: http://dos-suite.example";
const std::string Affiliation = "DOS Utility Suite project: four classic tools rebuilt for DOSBox and Linux.";

std::string Banner(const std::string& title) {
    return Lines({title + ", a DOS utility rebuilt. Suite Team, (Ver. 1.1) Thu 11-Dec-2003", Affiliation});
}

std::string NtNote(const std::string& program) {
    return Lines({"", "An NT/2000/XP OS Windows_NT environment variable detected.\a", program + " is meant for MS-DOS only."});
}

const std::string FendrakHelp =
    Lines({"", "", "", "", "", "", ""}) + Banner("FENDRAK") +
    Lines({Contact, "", "Usage: FENDRAK [DirectoryName]", "",
           "FENDRAK is an enhanced rmdir command. It can remove also directories with",
           "blanks in the directory name. Double quotes can be used to delimit the", "directory name. For example", "",
           " FENDRAK \"My dir\"", "", "It is highly advisable to check with dir what directory name was actually",
           "removed if you use special characters. MS-DOS can cause unexpected results",
           "in some cases. Besides no advance error checking is made for the directory", "name or syntax you use."});

const std::string MossirkHelp =
    Lines({"", "", "", "", "", ""}) + Banner("MOSSIRK") +
    Lines({Contact, "", "Usage: MOSSIRK [DirectoryName]", "",
           "MOSSIRK is an enhanced chdir command. It can also go to directories with",
           "blanks in the directory name. Double quotes can be used to delimit the", "directory name. For example", "",
           " MOSSIRK \"My dir\"", "", "The name will be capitalized.", "",
           "Warning: Use this command with extra caution and at your own risk.",
           "Writing to an unconventionally named directory can confuse some",
           "programs, and you might even lose some data on your disk."});

FakeMachine RunWith(void (*program)(), const std::string& tail, std::vector<std::string> environment = {}) {
    FakeMachine machine;
    machine.commandTail = tail;
    machine.environment = environment;
    return RunFlow(program, machine);
}

struct Program {
    const char* title;
    void (*run)();
    const std::string* help;
};
const Program Both[] = {{"FENDRAK", Fendrak, &FendrakHelp}, {"MOSSIRK", Mossirk, &MossirkHelp}};

bool TouchedNothing(const FakeMachine& m) {
    return m.removed.empty() && m.changed.empty() && m.selectedDrives.empty();
}

TEST(DirectoryCommands, HelpScreenForAnEmptyTailOrOneBlank) {
    for (const Program& p : Both)
        for (const char* tail : {"", " "}) {
            FakeMachine m = RunWith(p.run, tail);
            EXPECT_EQ(m.output, *p.help) << p.title << " [" << tail << ']';
            EXPECT_EQ(m.exitCode, 0);
            EXPECT_TRUE(TouchedNothing(m)) << p.title;
        }
}

TEST(DirectoryCommands, WindowsNtNoteStopsBeforeAnyRequest) {
    for (const Program& p : Both) {
        for (const char* os : {"OS=Windows_NT", "OS=WINDOWS_NT", "OS=windows_nt"}) {
            FakeMachine m = RunWith(p.run, " \"My dir\"", {"PATH=C:\\", os});
            EXPECT_EQ(m.output, Banner(p.title) + Lines({Contact}) + NtNote(p.title)) << p.title << ' ' << os;
            EXPECT_EQ(m.exitCode, 0);
            EXPECT_TRUE(TouchedNothing(m)) << p.title << ' ' << os;
        }
        // On the help screen the contact line is not repeated.
        FakeMachine m = RunWith(p.run, "", {"OS=windows_nt"});
        EXPECT_EQ(m.output, *p.help + NtNote(p.title)) << p.title;
        EXPECT_EQ(m.exitCode, 0);
        EXPECT_TRUE(TouchedNothing(m));
        // Near misses go on with the run.
        for (const char* os : {"OS=Windows_NT ", "OS=Windows_NTx", "os=Windows_NT", "OS="}) {
            FakeMachine other = RunWith(p.run, " x", {os});
            EXPECT_EQ(other.output.find("NT/2000"), std::string::npos) << p.title << " [" << os << ']';
            EXPECT_EQ(other.removed.size() + other.changed.size(), 1u) << p.title << " [" << os << ']';
        }
    }
}

struct Removal {
    const char* tail;
    const char* request;  // exactly as typed
    uint16_t answer;      // what MS-DOS says
    const char* report;
};

TEST(Fendrak, RemovesTheNameAsTypedAndReportsTheMask) {
    const Removal cases[] = {
        {" \"My dir\"", "My dir", 0, "Removed directory using mask MY DIR"},
        {" \"My dir\"", "My dir", 5, "Unable to remove directory MY DIR"},    // not empty
        {" My dir", "My dir", 3, "Unable to remove directory MY DIR"},        // not there
        {" /?", "/?", 3, "Unable to remove directory /?"},
        {" p\x86ske", "p\x86ske", 0, "Removed directory using mask P\x8FSKE"},
        {" \x84\x94\x91\x81\x82", "\x84\x94\x91\x81\x82", 0, "Removed directory using mask \x8E\x99\x91\x81\x82"},
        {" *.?", "*.?", 3, "Unable to remove directory *.?"},
        {" \"\"", "", 3, "Unable to remove directory "},
        {"  ", " ", 0, "Removed directory using mask  "},
    };
    for (const Removal& c : cases) {
        FakeMachine machine;
        machine.commandTail = c.tail;
        machine.removeResults[c.request] = c.answer;
        FakeMachine m = RunFlow(Fendrak, machine);
        EXPECT_EQ(m.output, Banner("FENDRAK") + Lines({"", c.report})) << '[' << c.tail << ']';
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
};

// The machine has drives A: to D: and starts on C:.
TEST(Mossirk, SwitchesDriveAndDirectoryByTheDriveRule) {
    const Change cases[] = {
        {" \"My dir\"", {}, {"My dir"}, 0, 2, "Changed directory using mask MY DIR"},
        {" My dir", {}, {"My dir"}, 3, 2, "Unable to go to directory MY DIR"},
        {" d:", {3}, {}, 0, 3, "Changed directory using mask D:"},                      // drive alone
        {" D:", {3}, {}, 0, 3, "Changed directory using mask D:"},
        {" d:\\sub", {3}, {"d:\\sub"}, 0, 3, "Changed directory using mask D:\\SUB"},  // whole path to 3Bh
        {" d:\\nowhere", {3}, {"d:\\nowhere"}, 3, 3, "Unable to go to directory D:\\NOWHERE"},  // drive stays
        {" \"a:\"", {0}, {}, 0, 0, "Changed directory using mask A:"},
        {" q:\\x", {16}, {}, 0, 2, "Unable to go to directory Q:\\X"},       // no such drive: 15
        {" 1:", {208}, {}, 0, 2, "Unable to go to directory 1:"},             // 31h, bit 5 cleared, minus 65
        {" @:", {255}, {}, 0, 2, "Unable to go to directory @:"},             // 8-bit wrap, not -1
        {" \x84:", {67}, {}, 0, 2, "Unable to go to directory \x8E:"},
        {" \"\"", {}, {}, 0, 2, "Changed directory using mask "},            // empty: no request, result 0
        {" :x", {}, {":x"}, 3, 2, "Unable to go to directory :X"},
        {" /?", {}, {"/?"}, 3, 2, "Unable to go to directory /?"},
        {" p\x86ske", {}, {"p\x86ske"}, 0, 2, "Changed directory using mask P\x8FSKE"},
    };
    for (const Change& c : cases) {
        FakeMachine machine;
        machine.commandTail = c.tail;
        machine.drives = {0, 1, 2, 3};
        for (const std::string& path : c.changed) machine.changeResults[path] = c.answer;
        FakeMachine m = RunFlow(Mossirk, machine);
        EXPECT_EQ(m.output, Banner("MOSSIRK") + Lines({"", c.report})) << '[' << c.tail << ']';
        EXPECT_EQ(m.selectedDrives, c.selected) << '[' << c.tail << ']';
        EXPECT_EQ(m.changed, c.changed) << '[' << c.tail << ']';
        EXPECT_EQ(m.currentDrive, c.driveAfter) << '[' << c.tail << ']';
        EXPECT_TRUE(m.removed.empty());
        EXPECT_EQ(m.exitCode, 0);
    }
}

}  // namespace
