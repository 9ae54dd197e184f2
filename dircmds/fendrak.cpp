// FENDRAK's main flow, top to bottom: the help for an empty command line, the
// banner, the Windows NT check, the name, the request and its report.
#include "fendrak.h"

#include "banner.h"
#include "directory_argument.h"
#include "dos.h"
#include "runtime.h"
#include "system_ways.h"
#include "text_lines.h"

namespace {

void WriteProgramBanner() {
    WriteBanner(Output, "FENDRAK", FendrakVersion, "Thu 11-Dec-2003", false);
}

// Returns only when the system is no Windows NT; the contact line comes first
// unless the help has shown it already.
void CheckForWindowsNT(bool contactLineFirst) {
    CheckWindowsNT("FENDRAK", " is meant for MS-DOS only.", contactLineFirst);
}

void ShowUsage() { WriteLine(Output, "Usage: FENDRAK [DirectoryName]"); }

[[noreturn]] void ShowHelp() {
    // The system's tools begin their help with the usage line.
    if (!HasSystemWays()) {
        for (int i = 0; i < 7; ++i) WriteLn(Output);
        WriteProgramBanner();
        WriteLine(Output, ContactLine());
        WriteLn(Output);
    }
    ShowUsage();
    WriteLines(Output,
               "\n"
               "FENDRAK is an enhanced rmdir command. It can remove also directories with\n");
    WriteNameRule();
    WriteLines(Output,
               "\n"
               " FENDRAK \"My dir\"\n"
               "\n"
               "It is highly advisable to check with dir what directory name was actually\n"
               "removed if you use special characters. MS-DOS can cause unexpected results\n"
               "in some cases. Besides no advance error checking is made for the directory\n"
               "name or syntax you use.\n");
    CheckForWindowsNT(false);
    Halt(0);
}

// MS-DOS removes only an empty directory and decides everything else itself:
// nothing is checked beforehand and nothing is retried.
void RemoveDirectoryAndReport(Str255 name) {
    uint16_t result = DosRemoveDirectory(name);
    ReportDirectoryResult(result, name, TEXT_REMOVED_USING_MASK_0, TEXT_UNABLE_TO_REMOVE_0);
}

}  // namespace

void Fendrak() {
    AnswerVersionRequest("FENDRAK", FendrakVersion, "Thu 11-Dec-2003");
    ReadDirectoryArgument();
    if (HelpRequested()) ShowHelp();
    // Where the system's tools do their job in silence, so does this one.
    if (!HasSystemWays()) WriteProgramBanner();
    // Under Windows NT the run ends here, before any directory is touched.
    CheckForWindowsNT(true);
    DirectoryName = DirectoryArgument();
    if (!HasSystemWays()) WriteLn(Output);
    RemoveDirectoryAndReport(DirectoryName);
}
