#include <gtest/gtest.h>

#include <string>

#include "fake_run.h"
#include "zembrix.h"
#include "zembrix_texts.h"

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

std::string SwitchError(const std::string& lines) { return lines + "\r\n" + Usage + "\r\n"; }

struct Failure {
    const char* tail;
    std::string console;
};

TEST(ZembrixCommandLine, EveryErrorIsReportedOnTheConsoleWithTheBellOnStandardOutput) {
    const Failure failures[] = {
        {" /x 0 1", SwitchError(Lines({"", "Error in switch /x"}))},
        {" /", SwitchError(Lines({"", "Error in switch /"}))},
        {" /? 0 1", SwitchError(Lines({"", "Error in switch /?"}))},
        {" 0 1 /Xyz", SwitchError(Lines({"", "Error in switch /Xyz"}))},
        {" /m5x 0 1", SwitchError(Lines({"", "5x", " ^", "Error in value, must be [2-79]"}))},
        {" /mx", SwitchError(Lines({"", "x", "^", "Error in value, must be [2-79]"}))},
        {" /m+", SwitchError(Lines({"", "+", " ^", "Error in value, must be [2-79]"}))},
        {" /m$", SwitchError(Lines({"", "$", " ^", "Error in value, must be [2-79]"}))},
        {" /m1 0 1", SwitchError(Lines({"", "Error in value 1, must be [2-79]"}))},
        {" /m80", SwitchError(Lines({"", "Error in value 80, must be [2-79]"}))},
        {" /m-5", SwitchError(Lines({"", "Error in value -5, must be [2-79]"}))},
        {" /m$50", SwitchError(Lines({"", "Error in value 80, must be [2-79]"}))},
        // The first bad switch stops the program, and switches come before addresses.
        {" /x /m1", SwitchError(Lines({"", "Error in switch /x"}))},
        {" /m1 /x", SwitchError(Lines({"", "Error in value 1, must be [2-79]"}))},
        {" G /q", SwitchError(Lines({"", "Error in switch /q"}))},
        // Address errors come after the banner, the start address first.
        {" G H", Header + Lines({"Error: G is not a hexadecimal digit"})},
        {" 0 h", Header + Lines({"Error: H is not a hexadecimal digit"})},
        {" 1g2", Header + Lines({"Error: G is not a hexadecimal digit"})},
        {" $", Header + Lines({"Error: $ is not a hexadecimal digit"})},
        {" $$12 FFFFF", Header + Lines({"Error: $ is not a hexadecimal digit"})},
        {" -5 10", Header + Lines({"Error: - is not a hexadecimal digit"})},
        {" 0 1234567G", Header + Lines({"Error: G is not a hexadecimal digit"})},
        {" 123456 FFFFF", Header + Lines({"Error: 123456 out of range [$0000, $FFFFF]"})},
        {" 0 $0fffff", Header + Lines({"Error: 0FFFFF out of range [$0000, $FFFFF]"})},
        {" 0 abcdef0", Header + Lines({"Error: ABCDEF0 out of range [$0000, $FFFFF]"})},
        {" 10 F", Header + Lines({"Error: You gave a starting address that is greater than the ending address"})},
        {" /b $FFFFF 0", Lines({"Error: You gave a starting address that is greater than the ending address"})},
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
        {"", Header + Help},
        {" 0", Header + Help},
        {" $FFFFF /o", Header + Help},
        {" /b", Help},
        {" /m", Header + Help},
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
        EXPECT_EQ(machine.console, Header + Footer()) << run.tail;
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
