// The programs the command-line fuzzer drives.
#pragma once
#include "fendrak.h"
#include "kalvorn.h"
#include "mossirk.h"

inline void (*const FuzzPrograms[])() = {Kalvorn, Fendrak, Mossirk};
constexpr size_t FuzzProgramCount = sizeof(FuzzPrograms) / sizeof(FuzzPrograms[0]);
