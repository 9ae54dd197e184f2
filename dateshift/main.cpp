#include "kalvorn.h"
#include "runtime.h"

extern "C" const char ProgramName[] = "KALVORN";
const char* const ProgramVersion = KalvornVersion;

void ProgramMain() { Kalvorn(); }
