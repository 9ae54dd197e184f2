#include <gtest/gtest.h>

#include "expected_texts.h"
#include "fake_run.h"
#include "params.h"
#include "runtime.h"
#include "text_lines.h"

namespace {

// The run time's report of a failure at a line of this file, its error number in three digits.
std::string Report(int code, int line) {
    std::string number = std::to_string(code);
    number.insert(0, 3 - number.size(), '0');
    return TextsOf("suite")("runtime_error", {number, "tests/unit/runtime_test.cpp", std::to_string(line)}) + "\r\n";
}

const int TwoHundredLinesLine = __LINE__ + 2;
void TwoHundredLines() {
    for (int i = 0; i < 200; ++i) WriteLine(Output, "0123456789");
}

TEST(TextStreams, ADeviceIsWrittenThroughAFileIsBufferedIn128Bytes) {
    FakeMachine console = RunFlow(TwoHundredLines, FakeMachine{});
    EXPECT_EQ(console.writeCalls, 200);
    FakeMachine file;
    file.standardOutputInfo = 0x0002;  // a file on drive C:
    file = RunFlow(TwoHundredLines, file);
    EXPECT_EQ(file.output.size(), 2400u);
    EXPECT_EQ(file.writeCalls, (2400 + 127) / 128);  // the last, partial buffer goes out at the end
    EXPECT_EQ(file.exitCode, 0);
}

TEST(OutputCheck, AFullDiskEndsTheProgramWithError101) {
    FakeMachine machine;
    machine.standardOutputInfo = 0x0002;
    machine.standardOutputRoom = 300;
    machine = RunFlow(TwoHundredLines, machine);
    EXPECT_EQ(machine.exitCode, 101);
    EXPECT_EQ(machine.output.size(), 300u);  // the report itself finds the disk full too
}

// The report that standard output cannot take, whole, is written on the screen.
// A critical error is the same error whether the kernel fails the write with
// the carry set (MS-DOS) or with a short count alone (FreeDOS).
TEST(OutputCheck, AReportStandardOutputCannotTakeGoesToHandle2) {
    struct Case {
        uint16_t writeError;
        long room;
        int failingWrites;
        bool shortCount;
        uint16_t code;
        size_t written;
        bool onScreen;
    };
    const Case cases[] = {
        {0, 300, -1, false, 101, 300, true},   // a full disk: the report's write comes out short
        {152, -1, -1, false, 152, 0, true},    // a drive not ready: every write fails
        {152, -1, 1, false, 152, 0, false},    // the drive ready again for the report: on standard output
        {152, -1, -1, true, 152, 0, true},     // every write short, no carry, the critical error pending
        {152, -1, 1, true, 152, 0, false},     // ... the drive ready again for the report
    };
    for (const Case& c : cases) {
        FakeMachine machine;
        machine.standardOutputInfo = 0x0002;
        machine.writeError = c.writeError;
        machine.standardOutputRoom = c.room;
        machine.failingWrites = c.failingWrites;
        machine.shortCountOnFail = c.shortCount;
        machine = RunFlow(TwoHundredLines, machine);
        std::string report = Report(c.code, TwoHundredLinesLine);
        EXPECT_EQ(machine.exitCode, c.code);
        EXPECT_EQ(machine.output.size(), c.written + (c.onScreen ? 0 : report.size())) << c.code;
        EXPECT_EQ(machine.standardError, c.onScreen ? report : "") << c.code;
    }
}

// Ctrl-C at the start of each request in turn: what standard output holds is
// written, that of a write the key came at included, once, and the run ends
// with 255. A file then ends at the last whole line of the run, with what it
// held before (">>") and without what MS-DOS 4.0 echoed into it. Request 1 asks
// what standard output is, request 2 where its file stands (a key at either
// comes before the run knows where its bytes begin: the echo is left); request
// 2 + w is the w-th write of 128 bytes, the last one the run's end. On the screen each
// statement is a write of its own: request 1 + w writes the w-th line.
TEST(CtrlC, WritesWhatStandardOutputHoldsOnceAndAFileKeepsWholeLines) {
    FakeMachine file;
    file.standardOutputInfo = 0x0002;
    const FakeMachine whole = RunFlow(TwoHundredLines, file);
    ASSERT_EQ(whole.requests.size(), 22u);
    ASSERT_EQ(whole.requests[1], 0x4201);
    const size_t line = 12;
    for (bool echo : {false, true}) {
        for (const std::string held : {"", "kept\r\n"}) {
            for (int k = 1; k <= 22; ++k) {
                FakeMachine machine = file;
                machine.output = held;
                machine.breakEcho = echo;
                machine.breakAtRequest = k;
                machine = RunFlow(TwoHundredLines, machine);
                size_t written = std::min(whole.output.size(), static_cast<size_t>(128 * (k > 2 ? k - 2 : 0)));
                std::string unknown = echo && k <= 2 ? "^C\r\n" : "";
                EXPECT_EQ(machine.exitCode, 255) << k;
                EXPECT_EQ(machine.output, held + unknown + whole.output.substr(0, written - written % line))
                    << k << (echo ? " echo" : "") << (held.empty() ? "" : " appended");
            }
        }
    }
    for (int k = 1; k <= 201; ++k) {
        FakeMachine screen;
        screen.breakEcho = true;  // not into the file it is not
        screen.breakAtRequest = k;
        screen = RunFlow(TwoHundredLines, screen);
        EXPECT_EQ(screen.exitCode, 255) << k;
        EXPECT_EQ(screen.output, whole.output.substr(0, line * static_cast<size_t>(k - 1))) << k;
    }
}

// A literal's lines, an empty one among them, each a statement: the screen
// sees a write a line, a file the same bytes, and a failure names the call.
TEST(TextStreams, WriteLinesWritesEachLineAsAStatement) {
    static int linesLine;
    auto threeLines = [] {
        linesLine = __LINE__ + 1;
        WriteLines(Output, "first\n\nthird line\n");
    };
    FakeMachine screen = RunFlow(threeLines, FakeMachine{});
    EXPECT_EQ(screen.output, "first\r\n\r\nthird line\r\n");
    EXPECT_EQ(screen.writeCalls, 3);
    FakeMachine failing;
    failing.writeError = 29;
    failing.failingWrites = 1;  // the first line's: the report then goes out
    failing = RunFlow(threeLines, failing);
    EXPECT_EQ(failing.exitCode, 29);
    EXPECT_EQ(failing.output, Report(29, linesLine));
}

int FailingLine;

void WriteTwoLines() {
    FailingLine = __LINE__ + 1;
    WriteLine(Output, "lost");
    WriteLine(Output, "never written");
}

TEST(OutputCheck, TheReportNamesTheErrorNumberAndTheFailingStatement) {
    FakeMachine machine;
    machine.writeError = 152;  // a critical error (drive not ready) failing the write
    machine.failingWrites = 1;
    machine = RunFlow(WriteTwoLines, machine);
    EXPECT_EQ(machine.exitCode, 152);
    EXPECT_EQ(machine.output, Report(152, FailingLine));
}

// The number's last three digits, zeros first, and the line's digits, five
// of them at most where an int has 16 bits.
TEST(OutputCheck, TheReportsNumberHasThreeDigitsAndItsLineAllOfThem) {
    struct Case {
        uint16_t errorNumber;
        int line;
        const char* number;
        const char* lineText;
    };
    static const Case cases[] = {
        {7, 1, "007", "1"}, {29, 10, "029", "10"}, {999, 99, "999", "99"},
        {1000, 10000, "000", "10000"}, {1234, 32767, "234", "32767"},
    };
    static const Case* current;
    for (const Case& c : cases) {
        current = &c;
        FakeMachine machine = RunFlow([] { RunError(current->errorNumber, "F.CPP", current->line); }, FakeMachine{});
        EXPECT_EQ(machine.exitCode, c.errorNumber & 0xFF) << c.errorNumber;
        EXPECT_EQ(machine.output, TextsOf("suite")("runtime_error", {c.number, "F.CPP", c.lineText}) + "\r\n");
    }
}

void WriteThenFailToOpen() {
    WriteLine(Output, "kept");
    TextFile file;
    FailingLine = __LINE__ + 1;
    Rewrite(file, "NOWHERE");
}

TEST(OutputCheck, ReportGoesToStandardOutputAfterWhatItHeld) {
    FakeMachine machine;
    machine.standardOutputInfo = 0x0002;
    machine = RunFlow(WriteThenFailToOpen, machine);
    EXPECT_EQ(machine.exitCode, 5);
    EXPECT_EQ(machine.output, "kept\r\n" + Report(5, FailingLine));
}

std::string Parameters;
void ListParameters() {
    Parameters.clear();
    for (int i = 1; i <= ParameterCount(); ++i) {
        Str255 word = ParameterText(i);
        Parameters += "[" + std::string(word.chars, word.length) + "]";
    }
}

TEST(ParameterList, SplitsAtEveryControlCharacterAndBlankWithoutQuoting) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"   ", ""},
        {" 5", "[5]"},
        {" /q  5\t7", "[/q][5][7]"},
        {"\"My dir\"", "[\"My][dir\"]"},
        {"a\x01" "b\x1F" "c\x20" "d\x21", "[a][b][c][d!]"},
    };
    for (auto [tail, expected] : cases) {
        FakeMachine machine;
        machine.commandTail = tail;
        RunFlow(ListParameters, machine);
        EXPECT_EQ(Parameters, expected) << '"' << tail << '"';
    }
}

}  // namespace
