// MS-DOS error numbers for what Linux reports in errno.
#pragma once
#include <stdint.h>

constexpr uint16_t DosInvalidFunction = 1;
constexpr uint16_t DosFileNotFound = 2;
constexpr uint16_t DosPathNotFound = 3;

uint16_t DosErrorFromErrno(int error);
