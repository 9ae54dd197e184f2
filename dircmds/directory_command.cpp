#include "directory_command.h"

#include "banner.h"
#include "dos.h"
#include "params.h"
#include "runtime.h"
#include "system_text.h"

namespace {

void WriteProgramBanner(const DirectoryCommand& command) {
    WriteBanner(Output, Text(command.name), Text(command.version), Text(command.buildDate), false);
}

void CheckForWindowsNT(const DirectoryCommand& command, bool contactLineFirst) {
    CheckWindowsNT(Text(command.name), Text(" is meant for MS-DOS only."), contactLineFirst);
}

// The help's two lines on the name: the quote rule of a name from the command
// tail, or what a name as given is: the arguments the shell unquoted, joined
// by one blank.
const char* NameRuleFirstLine() {
    return ShownAsGiven() ? "blanks in the directory name. The name is the arguments as the shell gives"
                          : "blanks in the directory name. Double quotes can be used to delimit the";
}

const char* NameRuleSecondLine() {
    return ShownAsGiven() ? "them, joined by one blank; quotes left in them are part of it. For example"
                          : "directory name. For example";
}

const char* HelpClosingLine(const DirectoryCommand& command, int line) {
    if (ShownAsGiven() && line == 0 && command.helpClosingFirstAsGiven != nullptr)
        return command.helpClosingFirstAsGiven;
    return command.helpClosing[line];
}

void ShowUsage(const DirectoryCommand& command) {
    Str255 line = Text("Usage: ");
    Append(line, command.name);
    Append(line, " [DirectoryName]");
    WriteLine(Output, line);
}

}  // namespace

void ShowDirectoryCommandHelp(const DirectoryCommand& command) {
    for (int i = 0; i < command.helpTopMargin; ++i) WriteLn(Output);
    WriteProgramBanner(command);
    WriteLine(Output, ContactLine());
    WriteLn(Output);
    ShowUsage(command);
    WriteLn(Output);
    Str255 line = Text(command.name);
    Append(line, " is an enhanced ");
    Append(line, command.likeCommand);
    Append(line, " command. It can ");
    Append(line, command.whatItCanDo);
    Append(line, " directories with");
    WriteLine(Output, line);
    WriteLine(Output, NameRuleFirstLine());
    WriteLine(Output, NameRuleSecondLine());
    WriteLn(Output);
    line = Text(" ");
    Append(line, command.name);
    Append(line, " \"My dir\"");
    WriteLine(Output, line);
    WriteLn(Output);
    for (int i = 0; i < command.helpClosingLines; ++i) WriteLine(Output, HelpClosingLine(command, i));
    // The help screen has shown the contact line already.
    CheckForWindowsNT(command, false);
    Halt(0);
}

void OperateAndReport(const DirectoryCommand& command, Str255 name) {
    OperateAndReport(command.operation, name, command.successText, command.failureText);
}

void RunDirectoryCommand(const DirectoryCommand& command, void (*showHelp)(), void (*operateAndReport)(Str255 name)) {
    // A system with names of its own gives them as typed to its shell, which
    // has split and unquoted them already: the arguments are the name, joined
    // by one blank as at a DOS prompt, and no argument asks for the help.
    Str255 given;
    int arguments = DosArgumentsAsGiven(given);
    NameAsGiven = arguments >= 0;
    if (ShownAsGiven()) {
        if (arguments == 0) showHelp();  // never returns
    } else {
        CommandTail = ReadCommandTail();
        if (IsHelpRequest(CommandTail)) showHelp();  // never returns
    }
    WriteProgramBanner(command);
    // Under Windows NT the run ends here, before any drive or directory changes.
    CheckForWindowsNT(command, true);
    DirectoryName = ShownAsGiven() ? given : ExtractDirectoryName(CommandTail);
    WriteLn(Output);
    operateAndReport(DirectoryName);
}
