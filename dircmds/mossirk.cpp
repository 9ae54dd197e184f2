#include "mossirk.h"

#include "banner.h"
#include "directory_argument.h"
#include "dos.h"
#include "params.h"
#include "runtime.h"

namespace {

constexpr int HelpTopMargin = 6;

Str255 CommandTail;
Str255 DirectoryName;

void WriteProgramBanner() {
    WriteBanner(Output, Text("MOSSIRK"), Text(MossirkVersion), Text("Thu 11-Dec-2003"), false);
}

void CheckForWindowsNT(bool contactLineFirst) {
    CheckWindowsNT(Text("MOSSIRK"), Text(" is meant for MS-DOS only."), contactLineFirst);
}

void ShowUsage() {
    WriteLine(Output, "Usage: MOSSIRK [DirectoryName]");
}

[[noreturn]] void ShowHelp() {
    for (int i = 0; i < HelpTopMargin; ++i) WriteLn(Output);
    WriteProgramBanner();
    WriteLine(Output, ContactLine());
    WriteLn(Output);
    ShowUsage();
    WriteLn(Output);
    WriteLine(Output, "MOSSIRK is an enhanced chdir command. It can also go to directories with");
    WriteLine(Output, "blanks in the directory name. Double quotes can be used to delimit the");
    WriteLine(Output, "directory name. For example");
    WriteLn(Output);
    WriteLine(Output, " MOSSIRK \"My dir\"");
    WriteLn(Output);
    WriteLine(Output, "The name will be capitalized.");
    WriteLn(Output);
    WriteLine(Output, "Warning: Use this command with extra caution and at your own risk.");
    WriteLine(Output, "Writing to an unconventionally named directory can confuse some");
    WriteLine(Output, "programs, and you might even lose some data on your disk.");
    // The help screen has shown the contact line already.
    CheckForWindowsNT(false);
    Halt(0);
}

// MS-DOS keeps the current drive and directory for the whole system, so the
// change outlasts the program: that is its whole purpose. A drive switched by
// a leading letter stays switched even when the directory is refused.
void ChangeDirectoryAndReport(Str255 name) {
    OperateAndReport(DosChangeDirectory, name, "Changed directory using mask ", "Unable to go to directory ");
}

}  // namespace

void Mossirk() {
    CommandTail = ReadCommandTail();
    if (IsHelpRequest(CommandTail)) ShowHelp();
    WriteProgramBanner();
    // Under Windows NT the run ends here, before any drive or directory changes.
    CheckForWindowsNT(true);
    DirectoryName = ExtractDirectoryName(CommandTail);
    WriteLn(Output);
    ChangeDirectoryAndReport(DirectoryName);
}
