// The programs' line end on Linux: LF in the Linux face, so that the text of
// a plain ASCII line goes out as the program wrote it, with nothing to
// translate; CR LF in the DOS face. (The unit tests' fake machine is the DOS
// face.)
#pragma once
#include <stdint.h>

extern bool LinuxFace;

// LF is the tail of CR LF: one addition rather than a choice, in a run time
// that ends a line of results in a few instructions.
inline uint16_t TextLineEndLength() { return static_cast<uint16_t>(2 - LinuxFace); }
inline constexpr char CrLf[] = "\r\n";
inline const char* TextLineEnd() { return CrLf + LinuxFace; }
