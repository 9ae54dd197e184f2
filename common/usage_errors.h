// The pieces a command-line error is reported with, the same in every program
// that reads a number: the echo of the malformed text, and the usage lines
// the report closes with.
#pragma once
#include "runtime.h"
#include "str255.h"

// An empty line, the text as typed, and a line with a caret under the first
// character that cannot belong to the number (errorPosition, 1-based).
void WriteMalformedNumber(TextFile& stream, const Str255& text, int errorPosition);
// An empty line, the bell (with the diagnostics), the program's usage lines
// and an empty line. The caller then ends the run its own way.
void WriteUsageClosing(TextFile& stream, void (*writeUsage)(TextFile& stream));
