// The memory scan: one ascending pass over a range of real-mode memory that
// writes every long enough word to standard output as it ends.
#pragma once
#include <stdint.h>

#include "str255.h"

// Lists the words between two linear addresses (both inclusive). With offsets
// each line starts with "$", the five low hexadecimal digits of the byte just
// before the word and ": ", and the longest word kept is 8 characters shorter.
void ScanMemory(int32_t startAddress, int32_t endAddress, int16_t minimumLength, int16_t maximumLength,
                bool scandinavianMode, bool showOffsets);

// The eight upper-case hexadecimal digits of a value's 32 bits ("FFFFFFFF" for -1).
Str255 HexText(int32_t value);
