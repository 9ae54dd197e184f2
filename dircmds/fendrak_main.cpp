#include "fendrak.h"
#include "runtime.h"

void ProgramMain() { Fendrak(); }
