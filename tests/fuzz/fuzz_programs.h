// The programs the command-line fuzzer drives: every program of programs.list.
#pragma once
#include "suite_programs.h"

inline void (*const* const FuzzPrograms)() = SuitePrograms;
constexpr size_t FuzzProgramCount = SuiteProgramCount;
