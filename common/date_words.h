// A date in words, as every date the suite writes shows it: the day name, the
// day, the month name and the year, "Thu 11-December-2003".
#pragma once
#include <stdint.h>

#include "str255.h"

// dayOfWeek 0 is Sunday; a month outside 1 to 12 has no name and shows none.
Str255 DateWords(uint8_t dayOfWeek, int day, int month, int year);
