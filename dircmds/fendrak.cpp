#include "fendrak.h"

#include "directory_command.h"

namespace {

[[noreturn]] void ShowHelp() { ShowDirectoryCommandHelp(FendrakCommand); }

// MS-DOS removes only an empty directory and decides everything else itself:
// nothing is checked beforehand and nothing is retried.
void RemoveDirectoryAndReport(Str255 name) { OperateAndReport(FendrakCommand, name); }

}  // namespace

void Fendrak() { RunDirectoryCommand(FendrakCommand, ShowHelp, RemoveDirectoryAndReport); }
