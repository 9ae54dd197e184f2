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
        WriteBanner(Console, Text("ZEMBRIX"), Text("1.1b"), Text("Thu 11-Dec-03"), true);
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
    if (!BatchMode) WriteClosingMessages();
    EndRun();
}
