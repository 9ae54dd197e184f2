// The Linux build's two faces, chosen once at start (program_start.cpp). By
// default a Linux citizen: text in UTF-8 with LF line ends, diagnostics on
// standard error, an exit status that tells a failed run, --help and
// --version. With SUITE_MODE=dos in the environment it is what the MS-DOS
// programs are: the same bytes, on the same streams, with the same exit codes.
#pragma once

extern bool LinuxFace;
// --help was asked for: the console stream (ZEMBRIX's help) is standard
// output, where help belongs.
extern bool ConsoleOnStandardOutput;
// The program took its arguments as given (DosArgumentsAsGiven): the paths it
// names are Linux's own bytes, not code page 437.
extern bool TakesArgumentsAsGiven;
// The name as given, whole (DosArgumentsAsGiven gives the program a text's
// worth of it at a time): what Linux is handed when the program took it.
const char* NameAsGiven();
// The program as it was run (argv[0]), for the messages of the system's ways.
const char* ProgramPath();
