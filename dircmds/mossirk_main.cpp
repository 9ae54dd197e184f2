#include "mossirk.h"
#include "runtime.h"

extern "C" const char ProgramName[] = "MOSSIRK";
const char* const ProgramVersion = MossirkVersion;

void ProgramMain() { Mossirk(); }
