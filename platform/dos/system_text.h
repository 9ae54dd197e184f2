// The system-text primitives of dos.h on MS-DOS.
#pragma once
#include <stdint.h>

#include "str255.h"

// MS-DOS has none of it: inline, so that the programs' code for it goes.
constexpr bool SystemTextExists = false;

inline int DosArgumentsAsGiven(Str255&, uint32_t = 0) { return -1; }

inline Str255 DosRefusalReason() {
    Str255 none;
    none.length = 0;
    return none;
}

inline void DosSystemText(uint16_t, bool) {}

inline uint8_t DosSystemWays() { return 0; }
inline void DosReportWriteError(uint16_t) {}
