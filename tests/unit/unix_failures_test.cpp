// A run that reports failure the Unix way (the Linux build's own face) writes
// the same bytes as on MS-DOS, but its diagnostics go to standard error and a
// failed run ends with a status of its own, and its help says what holds
// where failures are so reported (on Linux).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_texts.h"
#include "fake_run.h"
#include "fendrak.h"
#include "kalvorn.h"
#include "mossirk.h"
#include "system_ways.h"
#include "zembrix.h"

namespace {

struct FailureCase {
    const char* name;
    void (*program)();
    const char* tail;
    const char* environment;  // one entry, or ""
    std::string diagnostics;  // all that goes to standard error
    int status;
};

std::vector<FailureCase> Cases() {
    const ExpectedTexts &kalvorn = TextsOf("kalvorn"), &dircmds = TextsOf("dircmds"), &zembrix = TextsOf("zembrix");
    return {
        {"a malformed day count", Kalvorn, " x1", "", kalvorn("malformed_count", {"x1", "^"}), 1},
        {"a day count out of range", Kalvorn, " 40000", "", kalvorn["OUT_OF_RANGE"], 1},
        {"a date the system refuses", Kalvorn, " 1", "", kalvorn["REFUSED"] + "\r\n", 13},
        {"a directory the system keeps", Fendrak, " kept", "", dircmds("unable_to_remove", {"KEPT"}) + "\r\n", 5},
        {"a drive that is not there", Mossirk, " q:\\games", "", dircmds("unable_to_go_to", {"Q:\\GAMES"}) + "\r\n", 15},
        {"a Windows NT system", Fendrak, " dir", "OS=Windows_NT", dircmds["FENDRAK_NT_NOTE"], 120},
        {"a bad switch", Zembrix, " /x 0 1", "", zembrix["BELL"], 1},
        {"the help", Kalvorn, "", "", "", 0},
        {"the help on the console", Zembrix, "", "", "", 0},
        {"the help under Windows NT", Mossirk, "", "OS=windows_nt", dircmds["MOSSIRK_NT_NOTE"], 0},
        {"a directory removed", Fendrak, " gone", "", "", 0},
    };
}

// The text with ZEMBRIX's help where failures are reported the Unix way given
// back as the MS-DOS help has it.
std::string AsDosHelp(std::string text) {
    const ExpectedTexts& zembrix = TextsOf("zembrix");
    size_t at = text.find(zembrix["UNIX_HELP"]);
    if (at != std::string::npos) text.replace(at, zembrix["UNIX_HELP"].size(), zembrix["HELP"]);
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
    for (const FailureCase& c : Cases()) {
        FakeMachine dos = RunCase(c, false);
        FakeMachine unix = RunCase(c, true);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dos.exitCode, 0);
        EXPECT_EQ(dos.standardError, "");
        // The same bytes, cut where the diagnostics begin.
        EXPECT_EQ(AsDosHelp(unix.output + unix.standardError), dos.output);
        EXPECT_EQ(unix.standardError, c.diagnostics);
        EXPECT_EQ(AsDosHelp(unix.console), dos.console);
        EXPECT_EQ(unix.exitCode, c.status);
    }
}

// Where the system's ways hold, a failed write is reported as the system's
// tools report one, in the platform's words, with the exit code it always had.
TEST(UnixFailures, AFailedWriteInTheSystemsWaysIsTheSystemsReport) {
    for (uint16_t error : {uint16_t{29}, uint16_t{101}}) {
        FakeMachine machine;
        machine.commandTail = " 0";
        machine.unixFailures = true;
        machine.systemWays = SystemWaysOn;
        machine.writeError = error;
        FakeMachine done = RunFlow(Kalvorn, machine);
        EXPECT_EQ(done.standardError, "write error " + std::to_string(error) + "\n");
        EXPECT_EQ(done.exitCode, error);
    }
}

}  // namespace
