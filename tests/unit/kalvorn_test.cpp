#include <gtest/gtest.h>

#include "fake_run.h"
#include "kalvorn.h"

namespace {

const std::string Header = Lines({"", "KALVORN, a DOS utility rebuilt. Suite Team, (Ver. 1.1) Thu 11-Dec-03",
                                  "DOS Utility Suite project: four classic tools rebuilt for DOSBox and Linux.",
                                  "Internet email address: team@x.test  World Wide Web: http://dos-suite.example", ""});
const std::string Usage = "Usage: KALVORN [\xF1numberOfDays]\r\n";
const std::string Help = Header + Usage + Lines({"", "Advance (or backtrack) the system clock's date."});
const std::string RangeLine = "Error in value, must be -32000 to 32000\r\n";

FakeMachine RunKalvorn(const std::string& tail, int year = 2003, int month = 12, int day = 11,
                    std::vector<std::string> environment = {}) {
    FakeMachine machine;
    machine.commandTail = tail;
    machine.year = year, machine.month = month, machine.day = day;
    machine.environment = environment;
    return RunFlow(Kalvorn, machine);
}

TEST(Kalvorn, HelpWithoutADayCount) {
    for (const char* tail : {"", " /?", " /q /x"}) {
        FakeMachine machine = RunKalvorn(tail);
        EXPECT_EQ(machine.output, Help) << tail;
        EXPECT_EQ(machine.setDateRequests, 0);
        EXPECT_EQ(machine.exitCode, 0);
    }
}

TEST(Kalvorn, WindowsNtNoteEndsTheHelpOnly) {
    FakeMachine machine = RunKalvorn("", 2003, 12, 11, {"OS=WINDOWS_nt"});
    EXPECT_EQ(machine.output, Help + Lines({"", "An NT/2000/XP OS Windows_NT environment variable detected.\a",
                                            "KALVORN is best suited for MS-DOS based operating systems."}));
    EXPECT_EQ(machine.exitCode, 0);
    machine = RunKalvorn(" 1", 2003, 12, 11, {"OS=windows_nt"});
    EXPECT_EQ(machine.output, Header + Lines({"The current date is Thu 11-December-2003",
                                              "Has been updated to Fri 12-December-2003"}));
}

struct Move {
    const char* tail;
    int year, month, day;
    const char* lines;  // what follows the banner block
};

TEST(Kalvorn, MovesTheDateAndReportsWhatMsDosHolds) {
    const Move moves[] = {
        {" 1", 1999, 12, 31, "The current date is Fri 31-December-1999|Has been updated to Sat 1-January-2000"},
        {" -1", 2000, 3, 1, "The current date is Wed 1-March-2000|Has been updated to Tue 29-February-2000"},
        {" 0", 2024, 2, 29, "The current date is Thu 29-February-2024|Has been updated to Thu 29-February-2024"},
        {" -1", 1980, 1, 1, "The current date is Tue 1-January-1980|Invalid date operation, system date unchanged"},
        {" 1", 2099, 12, 31, "The current date is Thu 31-December-2099|Invalid date operation, system date unchanged"},
        {" +365", 2003, 1, 1, "The current date is Wed 1-January-2003|Has been updated to Thu 1-January-2004"},
        {" $1F", 2003, 1, 1, "The current date is Wed 1-January-2003|Has been updated to Sat 1-February-2003"},
        {" -0", 2003, 1, 1, "The current date is Wed 1-January-2003|Has been updated to Wed 1-January-2003"},
        {" 32000", 1980, 1, 1, "The current date is Tue 1-January-1980|Has been updated to Fri 12-August-2067"},
        {" -32000", 2099, 12, 31, "The current date is Thu 31-December-2099|Has been updated to Mon 21-May-2012"},
        {" -32000", 1980, 1, 1, "The current date is Tue 1-January-1980|Invalid date operation, system date unchanged"},
        {" /q 5", 2003, 12, 11, "The current date is Thu 11-December-2003|Has been updated to Tue 16-December-2003"},
        {" 5 /q", 2003, 12, 11, "The current date is Thu 11-December-2003|Has been updated to Tue 16-December-2003"},
        {" 5 7", 2003, 12, 11, "The current date is Thu 11-December-2003|Has been updated to Tue 16-December-2003"},
    };
    for (const Move& move : moves) {
        FakeMachine machine = RunKalvorn(move.tail, move.year, move.month, move.day);
        std::string expected = Header + move.lines + std::string("\r\n");
        size_t bar = expected.find('|');
        expected.replace(bar, 1, "\r\n");
        EXPECT_EQ(machine.output, expected) << move.tail << " on " << move.year << '-' << move.month << '-' << move.day;
        EXPECT_EQ(machine.setDateRequests, 1);
        EXPECT_EQ(machine.exitCode, 0);
    }
}

TEST(Kalvorn, MalformedDayCountsShowTheCaretUnderTheFault) {
    const std::pair<const char*, const char*> cases[] = {
        {"12x", "  ^"},
        {"x", "^"},
        {"+", " ^"},
        {"$", " ^"},
        {"99999999999", "         ^"},
        {"2147483648", "          ^"},
        {"1.5", " ^"},
    };
    for (auto [count, caret] : cases) {
        FakeMachine machine = RunKalvorn(std::string(" ") + count);
        EXPECT_EQ(machine.output, Lines({"", count, caret}) + RangeLine + "\r\n\a" + Usage + "\r\n") << count;
        EXPECT_EQ(machine.setDateRequests, 0);
        EXPECT_EQ(machine.exitCode, 0);
    }
}

TEST(Kalvorn, OutOfRangeDayCountsAreNotEchoed) {
    for (const char* count : {"32001", "-32001", "2147483647", "-2147483648", "$7D01"}) {
        FakeMachine machine = RunKalvorn(std::string(" ") + count);
        EXPECT_EQ(machine.output, "\r\n" + RangeLine + "\r\n\a" + Usage + "\r\n") << count;
        EXPECT_EQ(machine.setDateRequests, 0);
        EXPECT_EQ(machine.exitCode, 0);
    }
}

TEST(Kalvorn, AFullDiskEndsTheRunWithError101) {
    FakeMachine machine;
    machine.commandTail = " 1";
    machine.standardOutputInfo = 0x0002;
    machine.standardOutputRoom = 200;
    machine = RunFlow(Kalvorn, machine);
    EXPECT_EQ(machine.exitCode, 101);
    EXPECT_EQ(machine.output.size(), 200u);
}

}  // namespace
