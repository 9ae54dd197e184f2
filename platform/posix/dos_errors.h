// MS-DOS error numbers for what Linux reports in errno.
#pragma once
#include <stdint.h>

constexpr uint16_t DosInvalidFunction = 1;
constexpr uint16_t DosFileNotFound = 2;
constexpr uint16_t DosPathNotFound = 3;
constexpr uint16_t DosAccessDenied = 5;
constexpr uint16_t DosSectorNotFound = 27;
constexpr uint16_t DosReadFault = 30;

uint16_t DosErrorFromErrno(int error);
// The error of a failed write on `handle`: as above, except that a handle
// open for reading only is "access denied", as MS-DOS says, where Linux says
// EBADF as for a closed one.
uint16_t DosWriteError(int handle, int error);
