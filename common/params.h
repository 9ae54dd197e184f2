// The command line: the raw tail MS-DOS keeps in the program segment prefix,
// and the parameter list made from it (words split at every code of 20h or
// less; no quoting, so double quotes are ordinary characters).
#pragma once
#include "str255.h"

// The count byte at 80h and the characters behind it, without the closing CR.
Str255 ReadCommandTail();

int ParameterCount();
// Parameter i, counted from 1; empty when there is no such parameter.
Str255 ParameterText(int index);
