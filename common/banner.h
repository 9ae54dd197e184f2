// Identification banner, contact line and the small text helpers every
// program shares.
#pragma once
#include "runtime.h"
#include "str255.h"

// Two lines: title, maker notice, maker, version and build date; then the
// maker's affiliation. With leadingEmptyLine, an empty line comes first.
void WriteBanner(TextFile& destination, Str255 title, Str255 version, Str255 date, bool leadingEmptyLine);
// The 77-character line with the maker's e-mail address and home page.
Str255 ContactLine();
// The maker's 10-character name, assembled at each call.
Str255 MakerName();
// The bell character on standard output, no line end.
void Beep();

// a-z to A-Z, and the Finnish and Swedish letters å ä ö to Å Ä Ö (code page 437).
Str255 UpperCaseNordic(Str255 text);
// A-Z to a-z only.
Str255 LowerCaseText(Str255 text);

// When OS is Windows_NT in any case of letters: writes the note (after the
// contact line when contactLineFirst) and ends the program with exit code 0.
void CheckWindowsNT(Str255 programName, Str255 closingText, bool contactLineFirst);
