// The memory scan: one ascending pass over a range of real-mode memory that
// writes every long enough word to standard output as it ends.
#pragma once
#include <stdint.h>

#include "str255.h"

// What the scan is asked to do: the range and the settings it is read with.
struct ScanRequest {
    int32_t startAddress;   // linear addresses, both inclusive: nothing is
    int32_t endAddress;     // read when the start lies above the end
    int16_t minimumLength;  // the fewest characters a listed word has
    int16_t maximumLength;  // the most characters of a word a line holds without an
                            // offset: a longer word is listed cut
    bool scandinavianMode;  // ä å ö Ä Å Ö of code page 437 count as letters
    bool showOffsets;
};

// Lists the words of the range. With offsets each line starts with "$", the
// five low hexadecimal digits of the byte just before the word and ": ", and
// the longest word kept is 8 characters shorter.
void ScanMemory(const ScanRequest& request);

// The eight upper-case hexadecimal digits of a value's 32 bits ("FFFFFFFF" for -1).
Str255 HexText(int32_t value);
