// The programs' line end on MS-DOS: CR LF, the only one MS-DOS knows.
#pragma once
#include <stdint.h>

inline uint16_t TextLineEndLength() { return 2; }
inline const char* TextLineEnd() { return "\r\n"; }
