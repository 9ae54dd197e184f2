// ZEMBRIX's main flow, top to bottom. The command line's routines
// (command_line.cpp) set the run's settings (settings.h), from which the scan
// is asked for; the closing lines are closing.cpp's. A command-line error ends
// the run where it is found, through ErrorHalt and the switch errors, with
// exit code 0 on MS-DOS and UsageFailure where failures are reported the Unix
// way.
#include "zembrix.h"

#include "banner.h"
#include "clock.h"
#include "closing.h"
#include "command_line.h"
#include "runtime.h"
#include "scan.h"
#include "settings.h"

// The scan the command line asked for, from the settings that ParseSwitches
// and ReadAddressArguments set. The unit tests and the fuzzers ask for it too,
// after those same routines, so that a setting reaches them as it reaches the
// scan, and no test keeps a reading of the command line of its own. (Inlined
// into Zembrix, as a routine of this file alone would be.)
ScanRequest RequestedScan() {
    ScanRequest request;
    request.startAddress = HexValue(StartAddressText);
    request.endAddress = HexValue(EndAddressText);
    request.minimumLength = MinimumLength;
    request.maximumLength = MaxWordLength;
    request.scandinavianMode = ScandinavianMode;
    request.showOffsets = ShowOffsets;
    return request;
}

void Zembrix() {
    // First of all, so that the elapsed time covers the whole run.
    StartSeconds = CurrentTimeSeconds();
    AnswerVersionRequest("ZEMBRIX", ZembrixVersion, "Thu 11-Dec-03");
    Rewrite(Console, "CON");
    ParseSwitches();
    // The system's tools keep their banner for --version (system_ways.h).
    if (!BatchMode && !HasSystemWays()) {
        WriteBanner(Console, "ZEMBRIX", ZembrixVersion, "Thu 11-Dec-03", true);
        WriteLine(Console, ContactLine());
        WriteLn(Console);
    }
    ReadAddressArguments();
    if (EndAddressText.length == 0) {
        WriteHelp();
        EndRun();
    }
    ScanMemory(RequestedScan());
    // Every result is in its file before the console says so, and before a
    // Ctrl-C that MS-DOS notices only at the console's next write (BREAK OFF)
    // can end the run.
    Flush(Output);
    if (!BatchMode) WriteClosingMessages(StartSeconds);
    EndRun();
}
