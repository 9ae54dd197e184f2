// The ways of a system whose own tools the programs stand beside (Linux, in
// its own face), as the platform's DosSystemWays() gives them: a tool that
// did its job says nothing (rmdir and cd say nothing), its banner answers
// --version, its help begins with its usage line, and its messages say what
// failed and why in the system's words. MS-DOS has ways of its own only: there
// DosSystemWays() is the constant 0, and the code for them goes from the build.
#pragma once
#include <stdint.h>

#include "system_text.h"

// The system's ways hold for this run.
constexpr uint8_t SystemWaysOn = 1;
// -v: a job done is reported all the same.
constexpr uint8_t ReportAsked = 2;
// --version: the program's name, version and banner are the run's whole job.
constexpr uint8_t VersionAsked = 4;

inline bool HasSystemWays(uint8_t which = SystemWaysOn) {
    return SystemTextExists && (DosSystemWays() & which) != 0;
}
