// Code page 437, the MS-DOS programs' character set, and UTF-8, Linux's: the
// Linux face writes its texts in UTF-8 and reads its command line from it.
#pragma once
#include <stddef.h>
#include <stdint.h>

// The UTF-8 bytes of a code page 437 character (1 to 3); `into` holds 3.
int Cp437ToUtf8(uint8_t c, char* into);
// Code page 437 of the UTF-8 text `from` (zero-terminated), written to `into`
// (as many bytes as `from` at most) with its length; false when a character
// has no place in code page 437 or the text is not UTF-8.
bool Utf8ToCp437(const char* from, char* into, size_t& length);
