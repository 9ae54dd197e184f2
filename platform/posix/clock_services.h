// How the Linux clock reads as MS-DOS's, apart from the requests so that the
// mapping itself can be tested.
#pragma once
#include <stdint.h>

// Hundredths of a second (0 to 99) in the sub-second part of a reading.
constexpr uint8_t HundredthsOf(long nanoseconds) { return static_cast<uint8_t>(nanoseconds / 10000000); }
