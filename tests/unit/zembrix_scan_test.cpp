#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "command_line.h"
#include "fake_run.h"
#include "runtime.h"
#include "scan.h"
#include "settings.h"
#include "zembrix.h"

namespace {

// The scan is asked for as ZEMBRIX asks for it: a command tail's switches and
// addresses, read by the program's own routines into the settings, and the
// request RequestedScan makes of them.
bool RangeReversed;  // ... its ends swapped, as no command line can give them

void RunScan() {
    Rewrite(Console, "CON");
    ParseSwitches();
    ReadAddressArguments();
    Close(Console);
    ScanRequest request = RequestedScan();
    if (RangeReversed) std::swap(request.startAddress, request.endAddress);
    ScanMemory(request);
}

std::string Hex(uint32_t address) {
    Str255 digits = HexText(static_cast<int32_t>(address));
    return std::string(digits.chars + 3, 5);
}

// Memory holding `bytes` from address `at` on, zeros below; FFh past the end.
FakeMachine WithMemory(const std::string& bytes, uint32_t at = 0) {
    FakeMachine machine;
    machine.memory.assign(at, 0);
    machine.memory.insert(machine.memory.end(), bytes.begin(), bytes.end());
    return machine;
}

FakeMachine Scan(FakeMachine machine, const std::string& tail, bool reversed = false) {
    machine.commandTail = tail;
    RangeReversed = reversed;
    return RunFlow(RunScan, machine);
}

struct Case {
    const char* what;
    std::string bytes;  // from address 0
    const char* tail;   // the switches and the range, in hexadecimal
    std::string lines;
    bool reversed = false;
};

TEST(ScanMemory, WordsAreCutOutByTheCharacterClasses) {
    const std::string hundred(100, 'x');
    const Case cases[] = {
        {"a single byte never makes a word", "A", " 0 0", ""},
        {"a range ending on the last letter", std::string("\0abcd\0", 6), " 1 4", ""},
        {"its terminator in the range lists it", std::string("\0abcd\0", 6), " 1 5", Lines({"$00000: abcd"})},
        {"a run reaching the end of the range", std::string("\0abcd\0", 6), " 0 3", ""},
        {"three letters are too few, four are enough", std::string("\0abc\0wxyz\0", 10), " 0 9",
         Lines({"$00004: wxyz"})},
        {"a hyphen cannot start a word", std::string("-abc1\0", 6), " 0 5", Lines({"$00000: abc1"})},
        {"digits and underscores cannot either", std::string("\0_9ab1\0", 7), " /m3 0 6", Lines({"$00002: ab1"})},
        {"an apostrophe stays inside", std::string("\0abc's\0", 7), " 0 6", Lines({"$00000: abc's"})},
        {"8E ends a word without /s", std::string("xyz\x8E" "abc\0", 8), " 0 7", ""},
        {"... into two words of three", std::string("xyz\x8E" "abc\0", 8), " /m3 0 7",
         Lines({"$FFFFF: xyz", "$00003: abc"})},
        {"... and joins them with /s", std::string("xyz\x8E" "abc\0", 8), " /s 0 7",
         Lines({"$FFFFF: xyz\x8E" "abc"})},
        {"82 is no letter in either mode", std::string("abcd\x82" "efgh\0", 10), " /s 0 9",
         Lines({"$FFFFF: abcd", "$00004: efgh"})},
        {"/s adds the six letters and no more", std::string("\0\x84\x86\x8E\x8F\x94\x99\x81\x84" "ab\0", 12),
         " /m2 /s 0 B", Lines({"$00000: \x84\x86\x8E\x8F\x94\x99", "$00007: \x84" "ab"})},
        {"with offsets a word keeps 71 letters; the offset counts the dropped ones", hundred + '\0', " 0 64",
         Lines({"$0001C: " + hundred.substr(0, 71)})},
        {"without offsets 79", hundred + '\0', " /o 0 64", Lines({hundred.substr(0, 79)})},
        {"with offsets a minimum above 71 lists nothing", hundred + '\0', " /m72 0 64", ""},
        {"... without offsets it can", hundred + '\0', " /m72 /o 0 64", Lines({hundred.substr(0, 79)})},
        {"the cut word's run goes on to its terminator", hundred + std::string("\0abcd\0", 6), " /o 0 69",
         Lines({hundred.substr(0, 79), "abcd"})},
        {"a start above the end lists nothing", std::string("\0abcd\0", 6), " 0 5", "", true},
    };
    for (const Case& c : cases) {
        FakeMachine machine = Scan(WithMemory(c.bytes), c.tail, c.reversed);
        EXPECT_EQ(machine.output, c.lines) << c.what;
        EXPECT_EQ(machine.exitCode, 0) << c.what;
    }
}

TEST(ScanMemory, TheOffsetIsTheByteBeforeTheWord) {
    // The example of a word between zero bytes at 1FF to 205.
    FakeMachine machine = Scan(WithMemory(std::string("\0Hello\0", 7), 0x1FF), " 1FF 205");
    EXPECT_EQ(machine.output, Lines({"$001FF: Hello"}));
    // Only the five low digits: the byte before address 0 is FFFFF.
    machine = Scan(WithMemory(std::string("Zero\0", 5)), " 0 4");
    EXPECT_EQ(machine.output, Lines({"$FFFFF: Zero"}));
    machine = Scan(WithMemory(std::string("\0AbCdEf\0", 8), 0xFFFF7), " FFFF7 FFFFF");
    EXPECT_EQ(machine.output, Lines({"$FFFF7: AbCdEf"}));
}

TEST(ScanMemory, ReadsEachByteOnceInAscendingOrder) {
    FakeMachine machine = Scan(WithMemory(std::string("\0abcd\0efgh\0", 11), 0x100), " FE 10B");
    std::vector<uint32_t> expected;
    for (uint32_t a = 0x0FE; a <= 0x10B; ++a) expected.push_back(a);
    EXPECT_EQ(machine.memoryReads, expected);
    EXPECT_EQ(machine.output, Lines({"$00100: abcd", "$00105: efgh"}));
    // The platform hears of the end before the first read, so it can keep
    // any reading ahead inside the range.
    EXPECT_EQ(machine.linearReadsEnd, 0x10B);
    EXPECT_EQ(machine.readsBeforeAnnouncement, 0);
    machine = Scan(WithMemory("abcd"), " 2 3", true);
    EXPECT_TRUE(machine.memoryReads.empty());
}

TEST(ScanMemory, OffsetsGoOutBeforeEachWord) {
    // Standard output to a file is buffered; with offsets each one is handed
    // to MS-DOS before its word, without them the lines wait for the buffer.
    FakeMachine file = WithMemory(std::string("\0abcd\0efgh\0ijkl\0", 16));
    file.standardOutputInfo = 0x0002;
    FakeMachine machine = Scan(file, " 0 F");
    EXPECT_EQ(machine.output, Lines({"$00000: abcd", "$00005: efgh", "$0000A: ijkl"}));
    EXPECT_EQ(machine.writeCalls, 4);  // three offsets, then the last word at the end
    machine = Scan(file, " /o 0 F");
    EXPECT_EQ(machine.output, Lines({"abcd", "efgh", "ijkl"}));
    EXPECT_EQ(machine.writeCalls, 1);
}

TEST(ScanMemory, RunsOfMemoryChangeNothing) {
    // The platform hands memory over in runs (64 KiB on MS-DOS): words that
    // go on from one run into the next come out whole, a word cut at the end
    // of the range still is not listed, and no byte is read outside its run.
    const std::string hundred(100, 'x');
    const std::string bytes = std::string("\0abcd\0Across-runs'\0", 19) + hundred + '\0' + "tail";
    const uint32_t at = 0xFFFC;  // across the boundary at 10000 too
    const uint32_t end = at + static_cast<uint32_t>(bytes.size()) - 1;
    for (bool offsets : {true, false}) {
        const size_t kept = offsets ? 71 : 79;
        const std::string expected =
            offsets ? Lines({"$0FFFC: abcd", "$10001: Across-runs'", "$1002B: " + hundred.substr(0, kept)})
                    : Lines({"abcd", "Across-runs'", hundred.substr(0, kept)});
        for (uint32_t runSize : {1u, 2u, 3u, 7u, 0x10000u}) {
            FakeMachine memory = WithMemory(bytes, at);
            memory.linearRunSize = runSize;
            FakeMachine machine = Scan(memory, (offsets ? " " : " /o ") + Hex(at) + " " + Hex(end));
            const std::string what = "runs of " + std::to_string(runSize) + (offsets ? ", offsets" : "");
            EXPECT_EQ(machine.output, expected) << what;
            EXPECT_EQ(machine.readsOutsideRun, 0) << what;
            std::vector<uint32_t> ascending;
            for (uint32_t a = at; a <= end; ++a) ascending.push_back(a);
            EXPECT_EQ(machine.memoryReads, ascending) << what;
        }
    }
}

TEST(HexText, EightUpperCaseDigitsOfThe32Bits) {
    const std::pair<int32_t, const char*> cases[] = {
        {0, "00000000"}, {-1, "FFFFFFFF"}, {0x1FF, "000001FF"}, {0xABCDEF, "00ABCDEF"},
        {INT32_MIN, "80000000"}, {INT32_MAX, "7FFFFFFF"}, {-0x100000, "FFF00000"},
    };
    for (auto [value, expected] : cases) {
        Str255 text = HexText(value);
        EXPECT_EQ(std::string(text.chars, text.length), expected) << value;
    }
}

}  // namespace
