#include "mossirk.h"

#include "directory_command.h"

namespace {

[[noreturn]] void ShowHelp() { ShowDirectoryCommandHelp(MossirkCommand); }

// MS-DOS keeps the current drive and directory for the whole system, so the
// change outlasts the program: that is its whole purpose. A refused change
// leaves both as they were, the drive a leading letter switched included.
void ChangeDirectoryAndReport(Str255 name) { OperateAndReport(MossirkCommand, name); }

}  // namespace

void Mossirk() { RunDirectoryCommand(MossirkCommand, ShowHelp, ChangeDirectoryAndReport); }
