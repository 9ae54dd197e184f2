// Identification banner, contact line and the small text helpers every
// program shares.
#pragma once
#include "runtime.h"
#include "str255.h"
#include "system_ways.h"

// Two lines: title, maker notice, maker, version and build date; then the
// maker's affiliation. With leadingEmptyLine, an empty line comes first.
//
// The notice and the maker's name are never one text: each is a row of
// single-character constants (banner.cpp) that the banner and MakerName
// place in an array at every call, so that the name exists only while a
// banner is written and no text of the program holds it whole, to be found
// or changed in one place. That holds for the source only: the dos build's
// image keeps each array's bytes together (`strings FENDRAK.COM` shows
// "Suite Team, a DOS utility rebuilt") and the Linux build's instructions
// carry them in runs of a few characters, so a search of a program file
// still finds them.
void WriteBanner(TextFile& destination, const char* title, const char* version, const char* date, bool leadingEmptyLine);
// The 77-character line with the maker's e-mail address and home page.
Str255 ContactLine();
// The maker's 10-character name, put together at each call.
Str255 MakerName();
// The bell character with the diagnostics, no line end: on standard output on
// MS-DOS, so that a redirected run finds it in its file; on standard error,
// with the message it follows, where failures are reported the Unix way.
void Beep();

// a-z to A-Z, and the Finnish and Swedish letters å ä ö to Å Ä Ö (code page 437).
Str255 UpperCaseNordic(Str255 text);
// A-Z to a-z only.
Str255 LowerCaseText(Str255 text);

// Returns when OS is anything but Windows_NT in any case of letters. Otherwise
// writes the note with the diagnostics (after the contact line on standard
// output when contactLineFirst, as in a normal run) and ends the program: with
// exit code 0 on MS-DOS; where failures are reported the Unix way, with
// NotForThisSystem for a normal run, whose job is then not done, and 0 on a
// help screen (no contactLineFirst), where help was what was asked.
void CheckWindowsNT(const char* programName, const char* closingText, bool contactLineFirst);

// --version where the system's ways hold (system_ways.h): the program's name
// and version as the system's tools give theirs ("kalvorn 1.1"), then its
// banner and contact line, on standard output, and the run ends. Returns when
// the version was not asked for.
inline void AnswerVersionRequest(const char* title, const char* version, const char* date) {
    if (!HasSystemWays(VersionAsked)) return;
    Str255 line = LowerCaseText(Text(title));
    Append(line, ' ');
    Append(line, version);
    WriteLine(Output, line);
    WriteBanner(Output, title, version, date, false);
    WriteLine(Output, ContactLine());
    Halt(0);
}
