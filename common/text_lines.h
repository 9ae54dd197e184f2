// Several lines of fixed text from one literal, each its own output statement.
#pragma once
#include "runtime.h"

// Writes each line of `lines` (each one ends in '\n', an empty line too) as
// WriteLine would, one statement a line, so that a device sees each line as it
// ends: one call where a help screen would take a call a line. A failed write's
// report names this call's place, whichever of its lines failed.
void WriteLines(TextFile& stream, const char* lines, const char* file = __builtin_FILE(), int line = __builtin_LINE());
