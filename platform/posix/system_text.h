// The system-text primitives of dos.h on Linux.
#pragma once
#include <stdint.h>

#include "str255.h"

// Linux has it (program_start.cpp, dos_calls.cpp, handles.cpp); so has the
// unit tests' fake machine.
constexpr bool SystemTextExists = true;

int DosArgumentsAsGiven(Str255& text, uint32_t from = 0);
Str255 DosRefusalReason();
void DosSystemText(uint16_t handle, bool on);
uint8_t DosSystemWays();
void DosReportWriteError(uint16_t errorNumber);
