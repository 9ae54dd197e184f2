#include "fendrak.h"
#include "runtime.h"

extern "C" const char ProgramName[] = "FENDRAK";
const char* const ProgramVersion = FendrakVersion;

void ProgramMain() { Fendrak(); }
