#include "fendrak.h"

#include "banner.h"
#include "directory_argument.h"
#include "dos.h"
#include "params.h"
#include "runtime.h"

namespace {

constexpr int HelpTopMargin = 7;

Str255 CommandTail;
Str255 DirectoryName;

void WriteProgramBanner() {
    WriteBanner(Output, Text("FENDRAK"), Text(FendrakVersion), Text("Thu 11-Dec-2003"), false);
}

void CheckForWindowsNT(bool contactLineFirst) {
    CheckWindowsNT(Text("FENDRAK"), Text(" is meant for MS-DOS only."), contactLineFirst);
}

void ShowUsage() {
    WriteLine(Output, "Usage: FENDRAK [DirectoryName]");
}

[[noreturn]] void ShowHelp() {
    for (int i = 0; i < HelpTopMargin; ++i) WriteLn(Output);
    WriteProgramBanner();
    WriteLine(Output, ContactLine());
    WriteLn(Output);
    ShowUsage();
    WriteLn(Output);
    WriteLine(Output, "FENDRAK is an enhanced rmdir command. It can remove also directories with");
    WriteLine(Output, "blanks in the directory name. Double quotes can be used to delimit the");
    WriteLine(Output, "directory name. For example");
    WriteLn(Output);
    WriteLine(Output, " FENDRAK \"My dir\"");
    WriteLn(Output);
    WriteLine(Output, "It is highly advisable to check with dir what directory name was actually");
    WriteLine(Output, "removed if you use special characters. MS-DOS can cause unexpected results");
    WriteLine(Output, "in some cases. Besides no advance error checking is made for the directory");
    WriteLine(Output, "name or syntax you use.");
    // The help screen has shown the contact line already.
    CheckForWindowsNT(false);
    Halt(0);
}

// MS-DOS removes only an empty directory and decides everything else itself:
// nothing is checked beforehand and nothing is retried.
void RemoveDirectoryAndReport(Str255 name) {
    OperateAndReport(DosRemoveDirectory, name, "Removed directory using mask ", "Unable to remove directory ");
}

}  // namespace

void Fendrak() {
    CommandTail = ReadCommandTail();
    if (IsHelpRequest(CommandTail)) ShowHelp();
    WriteProgramBanner();
    // Under Windows NT the run ends here, before any directory is touched.
    CheckForWindowsNT(true);
    DirectoryName = ExtractDirectoryName(CommandTail);
    WriteLn(Output);
    RemoveDirectoryAndReport(DirectoryName);
}
