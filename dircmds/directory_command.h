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

// The help's two lines on the name and its closing lines. A name from the
// command tail has the quote rule and is shown in capitals; a name as given
// (NameAsGiven, where SystemTextExists) is the arguments the shell unquoted,
// joined by one blank, and keeps its case, which MOSSIRK's first closing line
// says instead. Macros, so that each text is where the help writes it and
// MS-DOS, which has no names as given, keeps only its own lines, in their order.
#define HELP_NAME_RULE_FIRST_LINE                                                             \
    (SystemTextExists && NameAsGiven                                                          \
         ? "blanks in the directory name. The name is the arguments as the shell gives"       \
         : "blanks in the directory name. Double quotes can be used to delimit the")
#define HELP_NAME_RULE_SECOND_LINE                                                            \
    (SystemTextExists && NameAsGiven                                                          \
         ? "them, joined by one blank; quotes left in them are part of it. For example"       \
         : "directory name. For example")
#define HELP_CLOSING_LINE(command, line)                                                      \
    (SystemTextExists && NameAsGiven && (line) == 0 && &(command) == &MossirkCommand         \
         ? "The name will not be capitalized."                                                \
         : (command).helpClosing[line])
