// The programs the command-line fuzzer drives.
#pragma once
#include "kalvorn.h"

inline void (*const FuzzPrograms[])() = {Kalvorn};
constexpr size_t FuzzProgramCount = sizeof(FuzzPrograms) / sizeof(FuzzPrograms[0]);
