// MOSSIRK's main flow, top to bottom: the help for an empty command line, the
// banner, the Windows NT check, the name, the request and its report.
#include "mossirk.h"

#include "banner.h"
#include "directory_argument.h"
#include "dos.h"
#include "runtime.h"
#include "system_ways.h"
#include "text_lines.h"

namespace {

void WriteProgramBanner() {
    WriteBanner(Output, "MOSSIRK", MossirkVersion, "Thu 11-Dec-2003", false);
}

// Returns only when the system is no Windows NT; the contact line comes first
// unless the help has shown it already.
void CheckForWindowsNT(bool contactLineFirst) {
    CheckWindowsNT("MOSSIRK", " is meant for MS-DOS only.", contactLineFirst);
}

void ShowUsage() { WriteLine(Output, "Usage: MOSSIRK [DirectoryName]"); }

[[noreturn]] void ShowHelp() {
    // The system's tools begin their help with the usage line.
    if (!HasSystemWays()) {
        for (int i = 0; i < 6; ++i) WriteLn(Output);
        WriteProgramBanner();
        WriteLine(Output, ContactLine());
        WriteLn(Output);
    }
    ShowUsage();
    WriteLines(Output,
               "\n"
               "MOSSIRK is an enhanced chdir command. It can also go to directories with\n");
    WriteNameRule();
    WriteLines(Output,
               "\n"
               " MOSSIRK \"My dir\"\n"
               "\n");
    // A name as given keeps its case.
    if (ShownAsGiven()) WriteLine(Output, "The name will not be capitalized.");
    else WriteLine(Output, "The name will be capitalized.");
    WriteLines(Output,
               "\n"
               "Warning: Use this command with extra caution and at your own risk.\n"
               "Writing to an unconventionally named directory can confuse some\n"
               "programs, and you might even lose some data on your disk.\n");
    CheckForWindowsNT(false);
    Halt(0);
}

// MS-DOS keeps the current drive and directory for the whole system, so the
// change outlasts the program: that is its whole purpose. A refused change
// leaves both as they were, the drive a leading letter switched included.
void ChangeDirectoryAndReport(Str255 name) {
    uint16_t result = DosChangeDirectory(name);
    ReportDirectoryResult(result, name, TEXT_CHANGED_USING_MASK_0, TEXT_UNABLE_TO_GO_TO_0);
}

}  // namespace

void Mossirk() {
    AnswerVersionRequest("MOSSIRK", MossirkVersion, "Thu 11-Dec-2003");
    ReadDirectoryArgument();
    if (HelpRequested()) ShowHelp();
    // Where the system's tools do their job in silence, so does this one.
    if (!HasSystemWays()) WriteProgramBanner();
    // Under Windows NT the run ends here, before any drive or directory changes.
    CheckForWindowsNT(true);
    DirectoryName = DirectoryArgument();
    if (!HasSystemWays()) WriteLn(Output);
    ChangeDirectoryAndReport(DirectoryName);
}
