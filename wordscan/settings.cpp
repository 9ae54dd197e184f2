#include "settings.h"

int16_t MinimumLength;
bool BatchMode;
bool ScandinavianMode;
bool ShowOffsets;
Str255 StartAddressText;
Str255 EndAddressText;
Hundredths StartSeconds;
TextFile Console;

void EndRun() {
    // The console is written through when it is a device; where it is not (a
    // Linux standard error sent to a file) its buffer must not be lost.
    Close(Console);
    Halt(0);
}

void EndFailedRun(uint8_t status) {
    Close(Console);
    HaltFailed(status);
}
