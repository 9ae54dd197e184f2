// The directory-name argument of FENDRAK and MOSSIRK. The command interpreter
// would split a name with blanks into several parameters, so both programs read
// the raw command tail instead, hand the name to MS-DOS exactly as typed, and
// show it in capitals (the "mask") only in their report line.
#pragma once
#include <stdint.h>

#include "str255.h"
#include "system_text.h"

// The raw command tail, and the name taken from it: set once near the start.
extern Str255 CommandTail;
extern Str255 DirectoryName;
// The name is the system's own, the arguments as given (DosArgumentsAsGiven):
// no quote rule, no capitals, and the report line is system text.
extern bool NameAsGiven;
// NameAsGiven where the system has names of its own: constant false on
// MS-DOS, so that the programs' code for such names goes there.
inline bool ShownAsGiven() { return SystemTextExists && NameAsGiven; }

// Typing the program name alone leaves an empty tail or a single blank; any
// other tail, two blanks or "/?" included, is taken as a name.
bool IsHelpRequest(const Str255& commandTail);

// With two or more double quotes, the text strictly between the first and the
// last one; otherwise everything after the first character, the separator
// typed after the program name. Nothing is trimmed and no case is changed.
Str255 ExtractDirectoryName(Str255 text);

// A directory request: 0 on success, otherwise the MS-DOS error code.
using DirectoryOperation = uint16_t (*)(const Str255& path);

// Makes the request with the name as typed and only then forms the mask, so
// MS-DOS never sees the capitalized form; writes successText or failureText
// followed by the mask as one line. The error code itself is never shown; a
// refusal is followed by the system's own words for it, when it has some.
// A name as given is shown as it is, in a line of system text.
void OperateAndReport(DirectoryOperation operation, Str255 name, const char* successText, const char* failureText);
