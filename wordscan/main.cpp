#include "runtime.h"
#include "zembrix.h"

void ProgramMain() { Zembrix(); }
