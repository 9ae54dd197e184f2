// Number conversion of typed values, and the hexadecimal digits every
// program reads and writes.
#pragma once
#include <stdint.h>
#include "str255.h"

inline constexpr char HexDigits[] = "0123456789ABCDEF";
// The value of a hexadecimal digit in either case, 0 to 15; -1 for any other
// character.
int HexDigitIndex(char c);

struct LongIntResult {
    int32_t value;      // meaningful only when errorPosition is 0
    int errorPosition;  // 0, or the 1-based position of the first character that
                        // cannot belong to the number (one past the end when it
                        // ends too early)
};

// Leading blanks, an optional sign, then decimal digits or "$" and hexadecimal
// digits. A value of 2^28 or more before a digit makes that digit the error; a
// decimal result outside 32 bits is an error one past its last digit; the 32
// bits of a hexadecimal number are taken as signed ("$FFFFFFFF" is -1).
LongIntResult TextToLongInt(const Str255& text);

// The echo of a malformed number: blanks, then "^" under the error position.
Str255 CaretLine(int errorPosition);
