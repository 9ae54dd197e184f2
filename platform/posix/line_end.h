// The programs' line end on Linux: LF in the Linux face, so that the text of
// a plain ASCII line goes out as the program wrote it, with nothing to
// translate; CR LF in the DOS face. (The unit tests' fake machine is the DOS
// face.)
#pragma once
#include <stdint.h>

extern bool LinuxFace;

inline uint16_t TextLineEndLength() { return LinuxFace ? 1 : 2; }
inline const char* TextLineEnd() { return LinuxFace ? "\n" : "\r\n"; }
