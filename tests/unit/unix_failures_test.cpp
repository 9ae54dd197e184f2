// A run that reports failure the Unix way (the Linux build's own face) writes
// the same bytes as on MS-DOS, but its diagnostics go to standard error and a
// failed run ends with a status of its own, and its help says what holds
// where failures are so reported (on Linux).
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "fake_run.h"
#include "fendrak.h"
#include "kalvorn.h"
#include "mossirk.h"
#include "zembrix.h"

namespace {

struct FailureCase {
    const char* name;
    void (*program)();
    const char* tail;
    const char* environment;  // one entry, or ""
    const char* diagnostics;  // how standard error begins; "" when nothing goes there
    int status;
};

const FailureCase Cases[] = {
    {"a malformed day count", Kalvorn, " x1", "", "\r\nx1\r\n^\r\nError in value", 1},
    {"a day count out of range", Kalvorn, " 40000", "", "\r\nError in value, must be -32000 to 32000", 1},
    {"a date the system refuses", Kalvorn, " 1", "", "Invalid date operation, system date unchanged\r\n", 13},
    {"a directory the system keeps", Fendrak, " kept", "", "Unable to remove directory KEPT\r\n", 5},
    {"a drive that is not there", Mossirk, " q:\\games", "", "Unable to go to directory Q:\\GAMES\r\n", 15},
    {"a Windows NT system", Fendrak, " dir", "OS=Windows_NT", "\r\nAn NT/2000/XP OS Windows_NT", 120},
    {"a bad switch", Zembrix, " /x 0 1", "", "\a", 1},
    {"the help", Kalvorn, "", "", "", 0},
    {"the help on the console", Zembrix, "", "", "", 0},
    {"the help under Windows NT", Mossirk, "", "OS=windows_nt", "\r\nAn NT/2000/XP OS Windows_NT", 0},
    {"a directory removed", Fendrak, " gone", "", "", 0},
};

// The text with the lines of the help where failures are reported the Unix way
// given back as the MS-DOS help has them.
std::string AsDosHelp(std::string text) {
    const char* const Lines[][2] = {
        {"to the screen (standard error).", "to the screen (the standard\r\noutput device)."},
    };
    for (const auto& line : Lines) {
        size_t at = text.find(line[0]);
        if (at != std::string::npos) text.replace(at, strlen(line[0]), line[1]);
    }
    return text;
}

FakeMachine RunCase(const FailureCase& c, bool unixFailures) {
    FakeMachine machine;
    machine.commandTail = c.tail;
    if (*c.environment != '\0') machine.environment = {c.environment};
    machine.year = 2099, machine.month = 12, machine.day = 31;
    machine.removeResults["kept"] = 5;
    machine.unixFailures = unixFailures;
    return RunFlow(c.program, machine);
}

TEST(UnixFailures, DiagnosticsOnStandardErrorAndAStatusOfTheirOwn) {
    for (const FailureCase& c : Cases) {
        FakeMachine dos = RunCase(c, false);
        FakeMachine unix = RunCase(c, true);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dos.exitCode, 0);
        EXPECT_EQ(dos.standardError, "");
        // The same bytes, cut where the diagnostics begin.
        EXPECT_EQ(AsDosHelp(unix.output + unix.standardError), dos.output);
        EXPECT_EQ(unix.standardError.substr(0, strlen(c.diagnostics)), c.diagnostics);
        EXPECT_EQ(unix.standardError.empty(), *c.diagnostics == '\0');
        EXPECT_EQ(AsDosHelp(unix.console), dos.console);
        EXPECT_EQ(unix.exitCode, c.status);
    }
}

}  // namespace
