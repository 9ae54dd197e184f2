#include "runtime.h"
#include "zembrix.h"

extern "C" const char ProgramName[] = "ZEMBRIX";
const char* const ProgramVersion = ZembrixVersion;

void ProgramMain() { Zembrix(); }
