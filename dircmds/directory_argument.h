// The directory-name argument of FENDRAK and MOSSIRK, and the pieces of their
// flows that concern it. The command interpreter would split a name with
// blanks into several parameters, so both programs read the raw command tail
// instead, hand the name to MS-DOS exactly as typed, and show it in capitals
// (the "mask") only in their report line.
#pragma once
#include <stdint.h>

#include "dircmds_texts.h"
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

// Reads what the name will come from: the command tail, or the arguments as
// the system gave them where it has names of its own (NameAsGiven).
void ReadDirectoryArgument();
// Whether that asks for the help screen rather than naming a directory.
bool HelpRequested();
// The name, taken from what ReadDirectoryArgument read.
Str255 DirectoryArgument();

// Typing the program name alone leaves an empty tail or a single blank; any
// other tail, two blanks or "/?" included, is taken as a name.
bool IsHelpRequest(const Str255& commandTail);
// With two or more double quotes, the text strictly between the first and the
// last one, every blank kept; otherwise everything after the first character,
// the separator typed after the program name, up to the last character that is
// not a blank. No case is changed.
Str255 ExtractDirectoryName(Str255 text);

// The help's two lines on how the name is given, after the line that ends in
// "directories with": the quote rule, or the arguments as given.
void WriteNameRule();

// The report of a directory request that has been made with the name as
// typed (result: 0 or the MS-DOS error code): successText or failureText
// followed by the mask, formed only now, so that MS-DOS never sees it, as one
// line. The error code itself is never shown; a refusal is followed by the
// system's own words for it, when it has some, and ends the run as failed. A
// name as given is shown as it is, in a line of system text. The programs pass
// their texts' report lines (dircmds_texts.h: TEXT_UNABLE_TO_REMOVE_0, ...).
void ReportDirectoryResult(uint16_t result, Str255 name, const char* successText, const char* failureText);
