// ZEMBRIX's main flow, top to bottom. Each step lives in a file of its own:
//
//   step                                file             globals (settings.h)
//   the start time, the console         here             sets StartSeconds, Console
//   the switches                        command_line.cpp sets MinimumLength, BatchMode,
//                                                          ScandinavianMode, ShowOffsets
//   the banner (unless /b)              here, banner.h   reads BatchMode
//   the two addresses                   command_line.cpp sets StartAddressText, EndAddressText
//   the help, or the scan               command_line.cpp, scan.cpp: everything passed as
//                                                          arguments, nothing read
//   the notice and the footer           closing.cpp      the start time passed in; writes Console
//   the end                             settings.cpp     EndRun closes Console
//
// Every command-line error ends the run where it is found (ErrorHalt and the
// switch errors in command_line.cpp), with exit code 0.
#include "zembrix.h"

#include "banner.h"
#include "clock.h"
#include "closing.h"
#include "command_line.h"
#include "runtime.h"
#include "scan.h"
#include "settings.h"

void Zembrix() {
    // First of all, so that the elapsed time covers the whole run.
    StartSeconds = CurrentTimeSeconds();
    Rewrite(Console, "CON");
    ParseSwitches();
    if (!BatchMode) {
        WriteBanner(Console, Text("ZEMBRIX"), Text(ZembrixVersion), Text("Thu 11-Dec-03"), true);
        WriteLine(Console, ContactLine());
        WriteLn(Console);
    }
    ReadAddressArguments();
    if (EndAddressText.length == 0) {
        WriteHelp();
        EndRun();
    }
    ScanMemory(HexValue(StartAddressText), HexValue(EndAddressText), MinimumLength, MaxWordLength, ScandinavianMode,
               ShowOffsets);
    // Every result is in its file before the console says so, and before a
    // Ctrl-C that MS-DOS notices only at the console's next write (BREAK OFF)
    // can end the run.
    Flush(Output);
    if (!BatchMode) WriteClosingMessages(StartSeconds);
    EndRun();
}
