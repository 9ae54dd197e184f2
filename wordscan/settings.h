// What a ZEMBRIX run is told and where its messages go: set once at the start
// by the command line, read by the main flow, which asks the scan for what
// they say, and by the closing messages.
#pragma once
#include <stdint.h>

#include "clock.h"
#include "runtime.h"
#include "str255.h"

// The longest word a result line holds, and so the upper bound of "/m".
constexpr int16_t MaxWordLength = 79;

extern int16_t MinimumLength;
extern bool BatchMode;
extern bool ScandinavianMode;
extern bool ShowOffsets;
extern Str255 StartAddressText;
extern Str255 EndAddressText;
extern Hundredths StartSeconds;

// Everything but the results: opened on the console device, so that it reaches
// the screen wherever standard output has been sent.
extern TextFile Console;

// Ends the run with exit code 0, the console's last messages written first.
[[noreturn]] void EndRun();
// The same for a run whose job was not done (HaltFailed).
[[noreturn]] void EndFailedRun(uint8_t status);
