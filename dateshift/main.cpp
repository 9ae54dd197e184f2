#include "kalvorn.h"
#include "runtime.h"

void ProgramMain() { Kalvorn(); }
