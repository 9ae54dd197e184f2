// What a program reads from its command line is that command line's alone: a
// run that follows one whose command line set something (a switch, a count, a
// name as the system gave it) behaves as if it ran first. Each program's
// settings live in variables that outlast a run in these tests, as they would
// in a resident copy of the program, and the program sets each one back to its
// default when it reads a command line. A default's reset left out shows here:
// the bare run after the reading shows what the reading set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_texts.h"
#include "fake_run.h"
#include "fendrak.h"
#include "kalvorn.h"
#include "mossirk.h"
#include "usage_switches.h"
#include "zembrix.h"

namespace {

// A run's command line and what else the machine gives it.
struct Reading {
    std::string what;
    FakeMachine machine;
};

// A program, the run that sets nothing and what it shows, and runs that do set
// something, each shown differently.
struct ProgramReadings {
    const char* name;
    void (*run)();
    FakeMachine bare;
    std::string bareConsole, bareOutput;
    std::vector<Reading> readings;
};

// Words that show each of ZEMBRIX's switches: two letters (the minimum of
// /m), a Scandinavian letter (/s), words of four and more in lower case.
const std::string ZembrixMemory = std::string("\0ab\0abcd\0\x8E" "bcde\0abcdefg\0", 23);
const char* const ZembrixRange = " 0 16";

FakeMachine ZembrixWith(const std::string& switches) {
    FakeMachine machine;
    machine.commandTail = switches + ZembrixRange;
    machine.memory.assign(ZembrixMemory.begin(), ZembrixMemory.end());
    return machine;
}

// Every switch that ZEMBRIX's usage line names, each in the spellings it
// takes: the first two characters in either case, then anything where it
// takes no number.
std::vector<std::vector<std::string>> ZembrixSwitchSpellings() {
    std::vector<std::vector<std::string>> switches;
    for (const std::string& typed : UsageSwitches(TextsOf("zembrix")["SYNOPSIS"])) {
        std::string capital = typed;
        capital[1] = static_cast<char>(toupper(capital[1]));
        if (typed.size() > 2) switches.push_back({typed, capital});
        else switches.push_back({typed, capital, capital + "ogus"});
    }
    return switches;
}

std::vector<Reading> ZembrixSwitches() {
    std::vector<Reading> readings;
    for (const std::vector<std::string>& spellings : ZembrixSwitchSpellings())
        for (const std::string& spelling : spellings) readings.push_back({spelling, ZembrixWith(" " + spelling)});
    return readings;
}

FakeMachine Tail(const std::string& tail) {
    FakeMachine machine;
    machine.commandTail = tail;
    return machine;
}

// A name as a system with names of its own gives it: no tail to read.
FakeMachine GivenName(const std::string& name) {
    FakeMachine machine;
    machine.unixFailures = true;
    machine.argumentsAsGiven = 1;
    machine.givenArguments = name;
    return machine;
}

std::vector<ProgramReadings> Programs() {
    const ExpectedTexts& dircmds = TextsOf("dircmds");
    const std::string zembrixConsole =
        TextsOf("zembrix")["HEADER"] + TextsOf("zembrix")("footer", {FakeDate, FakeTime, "00:00:00.00"});
    return {
        {"ZEMBRIX", Zembrix, ZembrixWith(""), zembrixConsole, Lines({"$00003: abcd", "$00009: bcde", "$0000E: abcdefg"}),
         ZembrixSwitches()},
        {"KALVORN", Kalvorn, Tail(""), "", TextsOf("kalvorn")["HELP"],
         {{"+1", Tail(" +1")}, {"-5 /x", Tail(" -5 /x")}, {"a bad count", Tail(" 1x")}}},
        {"FENDRAK", Fendrak, Tail(""), "", dircmds["FENDRAK_HELP"],
         {{"SUB", Tail(" SUB")}, {"SUB as given", GivenName("SUB")}}},
        {"MOSSIRK", Mossirk, Tail(""), "", dircmds["MOSSIRK_HELP"],
         {{"SUB", Tail(" SUB")}, {"SUB as given", GivenName("SUB")}}},
    };
}

TEST(CommandLine, EverySettingIsBackAtItsDefaultInTheRunAfter) {
    for (const ProgramReadings& program : Programs()) {
        ASSERT_FALSE(program.readings.empty()) << program.name;
        for (const Reading& reading : program.readings) {
            const std::string what = std::string(program.name) + " after " + reading.what;
            const FakeMachine read = RunFlow(program.run, reading.machine);
            // The reading shows: else the bare run could not tell it was there.
            EXPECT_NE(read.console + read.output, program.bareConsole + program.bareOutput) << what;
            const FakeMachine bare = RunFlow(program.run, program.bare);
            EXPECT_EQ(bare.console, program.bareConsole) << what;
            EXPECT_EQ(bare.output, program.bareOutput) << what;
            EXPECT_EQ(bare.exitCode, 0) << what;
        }
    }
}

// A switch is known by its first two characters in either case.
TEST(CommandLine, EachZembrixSwitchReadsAlikeInEverySpelling) {
    const std::vector<std::vector<std::string>> switches = ZembrixSwitchSpellings();
    ASSERT_FALSE(switches.empty());
    for (const std::vector<std::string>& spellings : switches) {
        const FakeMachine expected = RunFlow(Zembrix, ZembrixWith(" " + spellings[0]));
        for (const std::string& spelling : spellings) {
            const FakeMachine run = RunFlow(Zembrix, ZembrixWith(" " + spelling));
            EXPECT_EQ(run.output, expected.output) << spelling;
            EXPECT_EQ(run.console, expected.console) << spelling;
        }
    }
}

}  // namespace
