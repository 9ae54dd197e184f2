// The flow FENDRAK and MOSSIRK share. The two differ only in data: their
// identity, the help screen, the directory request and its two report texts;
// each program keeps its own routines (ShowHelp, the request and report), thin
// calls of the shared ones with its data.
#pragma once
#include "directory_argument.h"
#include "str255.h"
#include "system_text.h"

struct DirectoryCommand {
    const char* name;         // banner title, usage line, Windows NT note
    const char* version;
    const char* buildDate;
    int helpTopMargin;        // empty lines above the help screen
    const char* likeCommand;  // what the help compares the program to: "rmdir", "chdir"
    const char* whatItCanDo;  // ... and what it can do to names with blanks
    const char* const* helpClosing;  // the help's last lines; "" is an empty line
    int helpClosingLines;
    const char* helpClosingFirstAsGiven;  // the first of them for a name as given, or null: as it is
    DirectoryOperation operation;
    const char* successText;  // each followed by the mask
    const char* failureText;
};

// The two programs (directory_command_records.cpp).
extern const DirectoryCommand FendrakCommand;
extern const DirectoryCommand MossirkCommand;

// The main flow: the program's help for an empty tail, else the banner, the
// Windows NT check (before anything is touched), the name and the program's
// request and report.
void RunDirectoryCommand(const DirectoryCommand& command, void (*showHelp)(), void (*operateAndReport)(Str255 name));

// What the programs' own routines are made of.
[[noreturn]] void ShowDirectoryCommandHelp(const DirectoryCommand& command);
void OperateAndReport(const DirectoryCommand& command, Str255 name);
