#include <gtest/gtest.h>

#include <string>

#include "expected_texts.h"
#include "fake_run.h"
#include "zembrix.h"

namespace {

using namespace zembrix_texts;

// Memory words of two to seven letters, so that the minimum length shows.
const std::string Words = std::string("\0ab\0abc\0abcd\0abcde\0abcdefg\0", 27);

FakeMachine RunZembrix(const std::string& tail, const std::string& memory = Words) {
    FakeMachine machine;
    machine.commandTail = tail;
    machine.memory.assign(memory.begin(), memory.end());
    return RunFlow(Zembrix, machine);
}

struct Failure {
    const char* tail;
    std::string console;
};

TEST(ZembrixCommandLine, EveryErrorIsReportedOnTheConsoleWithTheBellOnStandardOutput) {
    const Failure failures[] = {
        {" /x 0 1", unknown_switch("/x")},
        {" /", unknown_switch("/")},
        {" /? 0 1", unknown_switch("/?")},
        {" 0 1 /Xyz", unknown_switch("/Xyz")},
        {" /m5x 0 1", malformed_value("5x", " ^")},
        {" /mx", malformed_value("x", "^")},
        {" /m+", malformed_value("+", " ^")},
        {" /m$", malformed_value("$", " ^")},
        {" /m1 0 1", value_out_of_range("1")},
        {" /m80", value_out_of_range("80")},
        {" /m-5", value_out_of_range("-5")},
        {" /m$50", value_out_of_range("80")},
        // The first bad switch stops the program, and switches come before addresses.
        {" /x /m1", unknown_switch("/x")},
        {" /m1 /x", value_out_of_range("1")},
        {" G /q", unknown_switch("/q")},
        // Address errors come after the banner, the start address first.
        {" G H", not_hexadecimal("G")},
        {" 0 h", not_hexadecimal("H")},
        {" 1g2", not_hexadecimal("G")},
        {" $", not_hexadecimal("$")},
        {" $$12 FFFFF", not_hexadecimal("$")},
        {" -5 10", not_hexadecimal("-")},
        {" 0 1234567G", not_hexadecimal("G")},
        {" 123456 FFFFF", address_out_of_range("123456")},
        {" 0 $0fffff", address_out_of_range("0FFFFF")},
        {" 0 abcdef0", address_out_of_range("ABCDEF0")},
        {" 10 F", address_error(GREATER)},
        {" /b $FFFFF 0", Lines({GREATER})},
    };
    for (const Failure& f : failures) {
        FakeMachine machine = RunZembrix(f.tail);
        EXPECT_EQ(machine.console, f.console) << f.tail;
        EXPECT_EQ(machine.output, "\a") << f.tail;
        EXPECT_TRUE(machine.memoryReads.empty()) << f.tail;
        EXPECT_EQ(machine.exitCode, 0) << f.tail;
    }
}

TEST(ZembrixCommandLine, WithoutAnEndAddressTheHelpIsShown) {
    const std::pair<const char*, std::string> cases[] = {
        {"", HEADER + HELP},
        {" 0", HEADER + HELP},
        {" $FFFFF /o", HEADER + HELP},
        {" /b", HELP},
        {" /m", HEADER + HELP},
    };
    for (const auto& [tail, console] : cases) {
        FakeMachine machine = RunZembrix(tail);
        EXPECT_EQ(machine.console, console) << tail;
        EXPECT_EQ(machine.output, "") << tail;
        EXPECT_EQ(machine.exitCode, 0) << tail;
    }
}

struct Accepted {
    const char* tail;
    std::string results;
};

TEST(ZembrixCommandLine, SwitchesAreKnownByTheirFirstTwoCharactersInAnyCase) {
    const Accepted runs[] = {
        {" 0 1A", Lines({"$00007: abcd", "$0000C: abcde", "$00012: abcdefg"})},
        {" /O 0 1A", Lines({"abcd", "abcde", "abcdefg"})},
        {" /Omit 0 1a", Lines({"abcd", "abcde", "abcdefg"})},
        {" /o /m2 0 $1A", Lines({"ab", "abc", "abcd", "abcde", "abcdefg"})},
        {" /o /m3 0 1A /m5", Lines({"abcde", "abcdefg"})},  // the last /m wins
        {" /o /m5 /m 0 1A", Lines({"abcde", "abcdefg"})},   // /m alone changes nothing
        {" /o /m+7 0 1A", Lines({"abcdefg"})},
        {" /o /M$3 0 1A", Lines({"abc", "abcd", "abcde", "abcdefg"})},
        {" /o /m$4F 0 1A", ""},
        {" /o 0 1A 0", Lines({"abcd", "abcde", "abcdefg"})},  // a third address is ignored
        {" /o 0 1A G", Lines({"abcd", "abcde", "abcdefg"})},
        {" /o\t0\t1a", Lines({"abcd", "abcde", "abcdefg"})},
        {" /o 0C 0c", ""},  // equal addresses: one byte
        {" /o 00000 fffff", Lines({"abcd", "abcde", "abcdefg"})},
    };
    for (const Accepted& run : runs) {
        FakeMachine machine = RunZembrix(run.tail);
        EXPECT_EQ(machine.output, run.results) << run.tail;
        EXPECT_EQ(machine.console, HEADER + footer(FakeDate, FakeTime)) << run.tail;
        EXPECT_EQ(machine.exitCode, 0) << run.tail;
    }
}

TEST(ZembrixCommandLine, BatchAndScandinavianSwitches) {
    const std::string nordic = std::string("\0\x8E" "ppel\x94\0", 8);
    for (const char* tail : {" /b /s 0 7", " /B /S 0 7", " /Bogus /Sx 0 7", " /batch /s 0 7"}) {
        FakeMachine machine = RunZembrix(tail, nordic);
        EXPECT_EQ(machine.output, Lines({"$00000: \x8E" "ppel\x94"})) << tail;
        EXPECT_EQ(machine.console, "") << tail;
        EXPECT_EQ(machine.exitCode, 0) << tail;
    }
    FakeMachine plain = RunZembrix(" /b 0 7", nordic);
    EXPECT_EQ(plain.output, Lines({"$00001: ppel"}));
}

TEST(ZembrixCommandLine, TheRangeReadIsTheOneTyped) {
    FakeMachine machine = RunZembrix(" /b 5 $c", std::string(16, '\0'));
    std::vector<uint32_t> expected = {5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(machine.memoryReads, expected);
    machine = RunZembrix(" /b fffff FFFFF", "");
    EXPECT_EQ(machine.memoryReads, std::vector<uint32_t>{0xFFFFF});
}

}  // namespace
