/*
 * Runs Zembrix on a fake machine whose memory holds short words between zero bytes, and checks
 * what each command tail leads to: an error, the help or a scan. The two outputs tell these apart.
 * An error puts its message on the console and the bell on standard output, the help goes to the
 * console alone, and a scan writes its results to standard output with the banner and footer on
 * the console. Batch mode takes the banner and footer away but keeps error messages and help.
 */
#include <gtest/gtest.h>

#include <string>

#include "expected_texts.h"
#include "fake_run.h"
#include "zembrix.h"

namespace {

const ExpectedTexts& Texts() { return TextsOf("zembrix"); }

// Memory words of two to seven letters, so that the minimum length shows.
const std::string Words = std::string("\0ab\0abc\0abcd\0abcde\0abcdefg\0", 27);

// Addresses in the tests are indexes into this memory: in Words, 1A (26) is the last zero byte.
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
    const ExpectedTexts& texts = Texts();
    auto UnknownSwitch = [&](const char* text) { return texts("unknown_switch", {text}); };
    auto MalformedValue = [&](const char* value, const char* caret) { return texts("malformed_value", {value, caret}); };
    auto ValueOutOfRange = [&](const char* value) { return texts("value_out_of_range", {value}); };
    auto NotHexadecimal = [&](const char* digit) { return texts("not_hexadecimal", {digit}); };
    auto AddressOutOfRange = [&](const char* address) { return texts("address_out_of_range", {address}); };
    const std::string& greater = texts["GREATER"];
    // Minimum lengths run from 2 to 79, and a refused one is echoed in decimal: $50 comes back as
    // 80. An address may have five digits at most, so $0fffff is out of range although its value
    // is FFFFF. It is echoed in capitals without the dollar sign. A bad digit comes before the
    // length: 1234567G names the G.
    const Failure failures[] = {
        {" /x 0 1", UnknownSwitch("/x")},
        {" /", UnknownSwitch("/")},
        {" /? 0 1", UnknownSwitch("/?")},
        {" 0 1 /Xyz", UnknownSwitch("/Xyz")},
        {" /m5x 0 1", MalformedValue("5x", " ^")},
        {" /mx", MalformedValue("x", "^")},
        {" /m+", MalformedValue("+", " ^")},
        {" /m$", MalformedValue("$", " ^")},
        {" /m1 0 1", ValueOutOfRange("1")},
        {" /m80", ValueOutOfRange("80")},
        {" /m-5", ValueOutOfRange("-5")},
        {" /m$50", ValueOutOfRange("80")},
        // The first bad switch stops the program, and switches come before addresses.
        {" /x /m1", UnknownSwitch("/x")},
        {" /m1 /x", ValueOutOfRange("1")},
        {" G /q", UnknownSwitch("/q")},
        // Address errors come after the banner, the start address first.
        {" G H", NotHexadecimal("G")},
        {" 0 h", NotHexadecimal("H")},
        {" 1g2", NotHexadecimal("G")},
        {" $", NotHexadecimal("$")},
        {" $$12 FFFFF", NotHexadecimal("$")},
        {" -5 10", NotHexadecimal("-")},
        {" 0 1234567G", NotHexadecimal("G")},
        {" 123456 FFFFF", AddressOutOfRange("123456")},
        {" 0 $0fffff", AddressOutOfRange("0FFFFF")},
        {" 0 abcdef0", AddressOutOfRange("ABCDEF0")},
        {" 10 F", texts["HEADER"] + Lines({greater})},
        {" /b $FFFFF 0", Lines({greater})},
    };
    for (const Failure& f : failures) {
        FakeMachine machine = RunZembrix(f.tail);
        EXPECT_EQ(machine.console, f.console) << f.tail;
        EXPECT_EQ(machine.output, texts["BELL"]) << f.tail;
        // An error must end the run before the scan reads its first byte.
        EXPECT_TRUE(machine.memoryReads.empty()) << f.tail;
        EXPECT_EQ(machine.exitCode, 0) << f.tail;
    }
}

TEST(ZembrixCommandLine, WithoutAnEndAddressTheHelpIsShown) {
    const std::string &header = Texts()["HEADER"], &help = Texts()["HELP"];
    // A start address alone is not enough, whatever switches come with it. With /b the help comes
    // without the banner.
    const std::pair<const char*, std::string> cases[] = {
        {"", header + help},
        {" 0", header + help},
        {" $FFFFF /o", header + help},
        {" /b", help},
        {" /m", header + help},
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
    // Without /m the minimum is four letters, so ab and abc are missing. The address shown is that
    // of the byte before the word: abcd starts at 8 and is listed at $00007. A minimum of $4F (79)
    // is accepted but longer than any word here. The third address is not even checked for being
    // hexadecimal.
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
        // The fake clock stands still between readings here, so the elapsed time is zero.
        EXPECT_EQ(machine.console, Texts()["HEADER"] + Texts()("footer", {FakeDate, FakeTime, "00:00:00.00"}))
            << run.tail;
        EXPECT_EQ(machine.exitCode, 0) << run.tail;
    }
}

TEST(ZembrixCommandLine, BatchAndScandinavianSwitches) {
    // The length is given because the text starts with a zero byte, at which a plain literal would
    // end.
    const std::string nordic = std::string("\0\x8E" "ppel\x94\0", 8);
    for (const char* tail : {" /b /s 0 7", " /B /S 0 7", " /Bogus /Sx 0 7", " /batch /s 0 7"}) {
        FakeMachine machine = RunZembrix(tail, nordic);
        EXPECT_EQ(machine.output, Lines({"$00000: \x8E" "ppel\x94"})) << tail;
        EXPECT_EQ(machine.console, "") << tail;
        EXPECT_EQ(machine.exitCode, 0) << tail;
    }
    // Without /s the bytes 8E and 94 do not belong to a word: ppel is left, and its address moves
    // from 0 to 1.
    FakeMachine plain = RunZembrix(" /b 0 7", nordic);
    EXPECT_EQ(plain.output, Lines({"$00001: ppel"}));
}

TEST(ZembrixCommandLine, TheRangeReadIsTheOneTyped) {
    // Both ends are included and each byte is read once, in rising order: 5 to $c (12) makes eight
    // reads.
    FakeMachine machine = RunZembrix(" /b 5 $c", std::string(16, '\0'));
    std::vector<uint32_t> expected = {5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(machine.memoryReads, expected);
    // The highest address, typed as both start and end, makes a single read.
    machine = RunZembrix(" /b fffff FFFFF", "");
    EXPECT_EQ(machine.memoryReads, std::vector<uint32_t>{0xFFFFF});
}

}  // namespace
