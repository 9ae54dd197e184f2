#include <gtest/gtest.h>

#include <string>

#include "closing.h"
#include "expected_texts.h"
#include "fake_run.h"
#include "runtime.h"
#include "settings.h"
#include "zembrix.h"

namespace {

const ExpectedTexts& Texts() { return TextsOf("zembrix"); }

std::string Footer(const std::string& date, const std::string& time, const std::string& elapsed = "00:00:00.00") {
    return Texts()("footer", {date, time, elapsed});
}

const std::string Hello = std::string("\0Hello\0", 7);

FakeMachine RunWithOutput(const std::string& tail, uint16_t standardOutputInfo) {
    FakeMachine machine;
    machine.commandTail = tail;
    machine.memory.assign(Hello.begin(), Hello.end());
    machine.standardOutputInfo = standardOutputInfo;
    return RunFlow(Zembrix, machine);
}

TEST(ZembrixClosing, TheNoticeShowsWheneverResultsMissTheConsole) {
    const std::pair<uint16_t, bool> destinations[] = {
        {0x80D3, false},  // the console
        {0x0002, true},   // a file on drive C: (bit 1 there is the drive number)
        {0x0040, true},   // a file not yet written
        {0x8084, true},   // NUL
        {0x80A0, true},   // a printer
        {0x8082, false},  // a console output device, whatever the other bits
    };
    for (auto [info, redirected] : destinations) {
        FakeMachine machine = RunWithOutput(" 0 6", info);
        EXPECT_EQ(machine.output, Lines({"$00000: Hello"})) << std::hex << info;
        EXPECT_EQ(machine.console, Texts()["HEADER"] + (redirected ? Texts()["NOTICE"] : "") + Footer(FakeDate, FakeTime))
            << std::hex << info;
        EXPECT_EQ(machine.exitCode, 0);
    }
}

// Without offsets a few results stay in standard output's buffer until the
// scan is over. A Ctrl-C anywhere in the closing part (MS-DOS takes it at the
// console's next write when BREAK is OFF, at any request when it is ON) finds
// them in their file already.
TEST(ZembrixClosing, CtrlCDuringTheClosingLinesFindsEveryResultWritten) {
    FakeMachine whole = RunWithOutput(" /o 0 6", 0x0002);
    // The closing part begins where ZEMBRIX asks again what standard output is.
    size_t closing = 0;
    for (size_t i = 0; i < whole.requests.size(); ++i)
        if (whole.requests[i] == 0x4401) closing = i;
    ASSERT_GT(closing, 0u);
    for (size_t k = closing + 1; k <= whole.requests.size(); ++k) {
        FakeMachine machine;
        machine.commandTail = " /o 0 6";
        machine.memory.assign(Hello.begin(), Hello.end());
        machine.standardOutputInfo = 0x0002;
        machine.breakAtRequest = static_cast<int>(k);
        machine = RunFlow(Zembrix, machine);
        EXPECT_EQ(machine.output, Lines({"Hello"})) << k;
        EXPECT_EQ(machine.exitCode, 255) << k;
        EXPECT_EQ(machine.console.substr(0, Texts()["HEADER"].size()), Texts()["HEADER"]) << k;
    }
}

// Ctrl-C at each request of a run in turn, its results with offsets in a file
// into which MS-DOS 4.0 echoes the break: each offset is written before its
// word, yet the file ends with a whole result line (or holds none), and the
// echo is gone. The console's write that the key came at is made all the same.
TEST(ZembrixClosing, CtrlCLeavesWholeResultLinesAndTheConsoleStatementItCameAt) {
    const std::string words = std::string("\0Hello\0World\0Again\0", 19);
    FakeMachine file;
    file.commandTail = " 0 12";
    file.memory.assign(words.begin(), words.end());
    file.standardOutputInfo = 0x0002;
    file.breakEcho = true;
    const FakeMachine whole = RunFlow(Zembrix, file);
    ASSERT_EQ(whole.output, Lines({"$00000: Hello", "$00006: World", "$0000C: Again"}));
    // Requests 1 and 2 come before the run knows where its file begins.
    size_t consoleWrites = 0;
    for (size_t k = 3; k <= whole.requests.size(); ++k) {
        FakeMachine machine = file;
        machine.breakAtRequest = static_cast<int>(k);
        machine = RunFlow(Zembrix, machine);
        EXPECT_EQ(machine.exitCode, 255) << k;
        const std::string& kept = machine.output;
        EXPECT_EQ(whole.output.substr(0, kept.size()), kept) << k;
        EXPECT_TRUE(kept.empty() || kept.back() == '\n') << k << ' ' << kept;
        if (whole.requests[k - 1] != 0x4005) continue;  // a console write
        size_t shown = 0;
        for (size_t w = 0; w <= consoleWrites; ++w) shown += whole.consoleWrites[w];
        ++consoleWrites;
        EXPECT_EQ(machine.console, whole.console.substr(0, shown)) << k;
    }
}

TEST(ZembrixClosing, BatchModeWritesOnlyTheResults) {
    for (uint16_t info : {uint16_t{0x80D3}, uint16_t{0x0002}, uint16_t{0x8084}}) {
        FakeMachine machine = RunWithOutput(" /b 0 6", info);
        EXPECT_EQ(machine.output, Lines({"$00000: Hello"}));
        EXPECT_EQ(machine.console, "");
    }
}

TEST(ZembrixClosing, AFailedDeviceRequestIsReportedOnStandardOutput) {
    FakeMachine machine;
    machine.commandTail = " 0 6";
    machine.memory.assign(Hello.begin(), Hello.end());
    machine.deviceInfoFails = true;
    machine = RunFlow(Zembrix, machine);
    EXPECT_EQ(machine.output, Lines({"$00000: Hello", Texts()["PIPEDOFN_FAILED"]}));
    EXPECT_EQ(machine.console, Texts()["HEADER"]);
    EXPECT_EQ(machine.exitCode, 0);
}

TEST(ZembrixClosing, TheFooterReadsTheClockAfresh) {
    // Each reading moves the clock on five seconds: the start, the time of
    // the date stamp and the reading for the elapsed time are three.
    FakeMachine machine;
    machine.commandTail = " 0 6";
    machine.memory.assign(Hello.begin(), Hello.end());
    machine.secondsPerTimeRead = 5;
    machine = RunFlow(Zembrix, machine);
    EXPECT_EQ(machine.console, Texts()["HEADER"] + Footer(FakeDate, "14:05:14", "00:00:10.00"));
}

Hundredths ProbeStart;

void ElapsedProbe() {
    Rewrite(Console, "CON");
    WriteElapsed(ProbeStart);
    Close(Console);
}

struct Elapsed {
    int32_t start;  // hundredths of a second since midnight
    int hour, minute, second, hundredths;  // the clock when the run ends
    const char* elapsed;  // as shown
};

TEST(ZembrixClosing, ElapsedTimeInHundredthsAcrossMidnight) {
    const Elapsed cases[] = {
        {8639950, 0, 0, 0, 25, "00:00:00.75"},
        {5070400, 14, 5, 9, 0, "00:00:05.00"},
        {10, 0, 0, 0, 30, "00:00:00.20"},
        {0, 23, 59, 59, 99, "23:59:59.99"},
        {8639999, 0, 0, 0, 0, "00:00:00.01"},
        {100, 0, 0, 0, 0, "23:59:59.00"},
        {4320001, 11, 59, 59, 99, "23:59:59.98"},  // a day less two hundredths
        {372304, 13, 37, 45, 67, "12:35:42.63"},
        {5070900, 14, 5, 9, 0, "00:00:00.00"},
        // A clock past a day, and a start a day and more ahead of it: every
        // field is its quotient by 10 and its remainder, in full and signed.
        {0, 200, 0, 1, 2, "200:00:01.02"},
        {20000000, 0, 0, 0, 0, "-3-1:-3-3:-20.00"},
    };
    for (const Elapsed& c : cases) {
        FakeMachine machine;
        machine.hour = c.hour, machine.minute = c.minute, machine.second = c.second;
        machine.hundredths = c.hundredths;
        ProbeStart = Hundredths{c.start};
        machine = RunFlow(ElapsedProbe, machine);
        EXPECT_EQ(machine.console, Texts()("elapsed", {c.elapsed})) << c.start;
    }
}

}  // namespace
