#include "mossirk.h"
#include "runtime.h"

void ProgramMain() { Mossirk(); }
