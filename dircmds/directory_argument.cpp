#include "directory_argument.h"

#include "banner.h"
#include "dos.h"
#include "params.h"
#include "runtime.h"
#include "system_text.h"
#include "system_ways.h"
#include "text_lines.h"

namespace {

constexpr uint8_t DoubleQuote = 34;

}  // namespace

Str255 CommandTail;
Str255 DirectoryName;
bool NameAsGiven = false;

namespace {

// The arguments as given, and how many there were (-1: the system gives
// none, only the command tail).
Str255 GivenArguments;
int GivenArgumentCount = -1;

// A line of system text, apart from what the stream holds before it: `lead`,
// then the name as given when `withName` (in pieces: it may be longer than a
// text holds). The line end is the program's own, so that a line end inside
// the name shows as any other control character does.
void WriteSystemLine(TextFile& stream, const Str255& lead, bool withName) {
    Flush(stream);
    DosSystemText(stream.handle, true);
    Write(stream, lead);
    Str255 piece;
    for (uint32_t from = 0; withName && (DosArgumentsAsGiven(piece, from), piece.length > 0); from += piece.length)
        Write(stream, piece);
    Flush(stream);
    DosSystemText(stream.handle, false);
    WriteLn(stream);
}

void WriteReportLine(TextFile& stream, const char* lead, const Str255& mask) {
    if (ShownAsGiven()) return WriteSystemLine(stream, Text(lead), true);
    Str255 line = Text(lead);
    Append(line, mask);
    WriteLine(stream, line);
}

}  // namespace

void ReadDirectoryArgument() {
    // A system with names of its own gives them as typed to its shell, which
    // has split and unquoted them already: the arguments are the name, joined
    // by one blank as at a DOS prompt, and no argument asks for the help.
    GivenArgumentCount = DosArgumentsAsGiven(GivenArguments);
    NameAsGiven = GivenArgumentCount >= 0;
    if (!ShownAsGiven()) CommandTail = ReadCommandTail();
}

bool HelpRequested() { return ShownAsGiven() ? GivenArgumentCount == 0 : IsHelpRequest(CommandTail); }

Str255 DirectoryArgument() { return ShownAsGiven() ? GivenArguments : ExtractDirectoryName(CommandTail); }

bool IsHelpRequest(const Str255& commandTail) {
    return commandTail.length == 0 || (commandTail.length == 1 && CharAt(commandTail, 1) == ' ');
}

Str255 ExtractDirectoryName(Str255 text) {
    int length = text.length;
    int last = 0;
    for (int i = 1; i <= length; ++i)
        if (CharAt(text, i) == DoubleQuote) last = i;
    int first = 0;
    for (int i = last - 1; i >= 1; --i)
        if (CharAt(text, i) == DoubleQuote) first = i;
    if (first > 0 && last > 0) return Copy(text, first + 1, last - first - 1);
    // Unquoted, the name ends at its last character that is not a blank:
    // MS-DOS's own shells leave the blank typed before a redirection ("FENDRAK
    // OLD >LOG") in the tail, MS-DOS ignores trailing blanks in a name, and
    // nobody means them. Only quotes keep them.
    while (length > 1 && CharAt(text, length) == ' ') --length;
    return Copy(text, 2, length - 1);
}

void WriteNameRule() {
    if (ShownAsGiven())
        WriteLines(Output,
                   "blanks in the directory name. The name is the arguments as the shell gives\n"
                   "them, joined by one blank; quotes left in them are part of it. For example\n");
    else
        WriteLines(Output,
                   "blanks in the directory name. Double quotes can be used to delimit the\n"
                   "directory name. For example\n");
}

void ReportDirectoryResult(uint16_t result, Str255 name, const char* successText, const char* failureText) {
    Str255 mask = ShownAsGiven() ? name : UpperCaseNordic(name);
    if (result == 0) {
        // The system's tools report a job done only when asked to (-v).
        if (!HasSystemWays() || HasSystemWays(ReportAsked)) WriteReportLine(Output, successText, mask);
        return;
    }
    // A refusal ends the run with MS-DOS's own error number.
    WriteReportLine(Diagnostics(), failureText, mask);
    Str255 reason = DosRefusalReason();
    if (reason.length > 0) WriteSystemLine(Diagnostics(), reason, false);
    HaltFailed(static_cast<uint8_t>(result));
}
