// The programs the command-line fuzzer drives.
#pragma once
#include "fendrak.h"
#include "kalvorn.h"
#include "mossirk.h"
#include "zembrix.h"

inline void (*const FuzzPrograms[])() = {Kalvorn, Fendrak, Mossirk, Zembrix};
constexpr size_t FuzzProgramCount = sizeof(FuzzPrograms) / sizeof(FuzzPrograms[0]);
