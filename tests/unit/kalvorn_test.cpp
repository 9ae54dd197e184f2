/*
 * Runs Kalvorn whole on a fake machine with a chosen command tail, date and environment, then
 * compares standard output and the exit code with what is expected. RunKalvorn builds a fresh
 * machine for each run, so no case sees a date that another one left. Expected reports come from
 * the kalvorn data file, with dates or day counts filled into their placeholders. The count of
 * set-date requests tells a run that asked MS-DOS for a new date (1) from one that stopped before
 * asking (0).
 */
#include <gtest/gtest.h>

#include "expected_texts.h"
#include "fake_run.h"
#include "kalvorn.h"

namespace {

const ExpectedTexts& Texts() { return TextsOf("kalvorn"); }

FakeMachine RunKalvorn(const std::string& tail, int year = 2003, int month = 12, int day = 11,
                    std::vector<std::string> environment = {}) {
    FakeMachine machine;
    machine.commandTail = tail;
    machine.year = year, machine.month = month, machine.day = day;
    machine.environment = environment;
    return RunFlow(Kalvorn, machine);
}

TEST(Kalvorn, HelpWithoutADayCount) {
    // Switches alone, even two of them, do not stand for a day count.
    for (const char* tail : {"", " /?", " /q /x"}) {
        FakeMachine machine = RunKalvorn(tail);
        EXPECT_EQ(machine.output, Texts()["HELP"]) << tail;
        EXPECT_EQ(machine.setDateRequests, 0);
        EXPECT_EQ(machine.exitCode, 0);
    }
}

TEST(Kalvorn, WindowsNtNoteEndsTheHelpOnly) {
    FakeMachine machine = RunKalvorn("", 2003, 12, 11, {"OS=WINDOWS_nt"});
    EXPECT_EQ(machine.output, Texts()["NT_HELP"]);
    EXPECT_EQ(machine.exitCode, 0);
    // The value of OS matches in any case, yet a run with a day count reports without the note.
    machine = RunKalvorn(" 1", 2003, 12, 11, {"OS=windows_nt"});
    EXPECT_EQ(machine.output, Texts()("updated", {"Thu 11-December-2003", "Fri 12-December-2003"}));
}

struct Move {
    const char* tail;
    int year, month, day;
    const char* today;  // as the run shows them
    const char* moved;  // nullptr: MS-DOS refused the date
};

TEST(Kalvorn, MovesTheDateAndReportsWhatMsDosHolds) {
    // The edges are leap days, year ends and MS-DOS's own range of 1980 to 2099. $1F is 31 days,
    // so 1 January becomes 1 February. The first word that is no switch is the count: " 5 7" moves
    // by 5.
    const Move moves[] = {
        {" 1", 1999, 12, 31, "Fri 31-December-1999", "Sat 1-January-2000"},
        {" -1", 2000, 3, 1, "Wed 1-March-2000", "Tue 29-February-2000"},
        {" 0", 2024, 2, 29, "Thu 29-February-2024", "Thu 29-February-2024"},
        {" -1", 1980, 1, 1, "Tue 1-January-1980", nullptr},
        {" 1", 2099, 12, 31, "Thu 31-December-2099", nullptr},
        {" +365", 2003, 1, 1, "Wed 1-January-2003", "Thu 1-January-2004"},
        {" $1F", 2003, 1, 1, "Wed 1-January-2003", "Sat 1-February-2003"},
        {" -0", 2003, 1, 1, "Wed 1-January-2003", "Wed 1-January-2003"},
        {" 32000", 1980, 1, 1, "Tue 1-January-1980", "Fri 12-August-2067"},
        {" -32000", 2099, 12, 31, "Thu 31-December-2099", "Mon 21-May-2012"},
        {" -32000", 1980, 1, 1, "Tue 1-January-1980", nullptr},
        {" /q 5", 2003, 12, 11, "Thu 11-December-2003", "Tue 16-December-2003"},
        {" 5 /q", 2003, 12, 11, "Thu 11-December-2003", "Tue 16-December-2003"},
        {" 5 7", 2003, 12, 11, "Thu 11-December-2003", "Tue 16-December-2003"},
    };
    for (const Move& move : moves) {
        FakeMachine machine = RunKalvorn(move.tail, move.year, move.month, move.day);
        std::string expected =
            move.moved ? Texts()("updated", {move.today, move.moved}) : Texts()("refused", {move.today});
        EXPECT_EQ(machine.output, expected) << move.tail << " on " << move.year << '-' << move.month << '-' << move.day;
        // A refused date counts as a request too, and so does a move by 0 days.
        EXPECT_EQ(machine.setDateRequests, 1);
        EXPECT_EQ(machine.exitCode, 0);
    }
}

TEST(Kalvorn, MalformedDayCountsShowTheCaretUnderTheFault) {
    // The caret stands under the first bad character: two blanks for the x of "12x". When the text
    // ends too early, as "+" does, it stands one past the end.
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
        EXPECT_EQ(machine.output, Texts()("malformed_count", {count, caret})) << count;
        EXPECT_EQ(machine.setDateRequests, 0);
        EXPECT_EQ(machine.exitCode, 0);
    }
}

TEST(Kalvorn, OutOfRangeDayCountsAreNotEchoed) {
    // These convert without error but lie beyond 32000 either way; $7D01 is 32001.
    for (const char* count : {"32001", "-32001", "2147483647", "-2147483648", "$7D01"}) {
        FakeMachine machine = RunKalvorn(std::string(" ") + count);
        EXPECT_EQ(machine.output, Texts()["OUT_OF_RANGE"]) << count;
        EXPECT_EQ(machine.setDateRequests, 0);
        EXPECT_EQ(machine.exitCode, 0);
    }
}

TEST(Kalvorn, AFullDiskEndsTheRunWithError101) {
    FakeMachine machine;
    machine.commandTail = " 1";
    machine.standardOutputInfo = 0x0002;
    // Room for one full buffer of 128 bytes and 72 of the next, so a write comes out short.
    machine.standardOutputRoom = 200;
    machine = RunFlow(Kalvorn, machine);
    EXPECT_EQ(machine.exitCode, 101);
    EXPECT_EQ(machine.output.size(), 200u);
}

}  // namespace
