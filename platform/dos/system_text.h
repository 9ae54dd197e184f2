// The system's own text. MS-DOS knows one text, code page 437: the command
// tail, the names a program hands on and everything it writes. A system whose
// names are bytes of its own (Linux, in its own face) also gives a program its
// arguments as they are, and shows them as they are.
//
// int DosArgumentsAsGiven(Str255& text)
//     the program's arguments as the system gave them, joined by one blank,
//     and their number; -1 where the system gives nothing but the command tail;
// Str255 DosRefusalReason()
//     the system's own words for the last path or drive request it refused,
//     as system text; empty when it has none;
// void DosSystemText(uint16_t handle, bool on)
//     what is written to `handle` from now on is system text (`on`: bytes
//     shown as they are, apart from what would not show or would steer a
//     terminal), or the program's own again.
#pragma once
#include <stdint.h>

#include "str255.h"

// MS-DOS has none of it: inline, so that the programs' code for it goes.
constexpr bool SystemTextExists = false;

inline int DosArgumentsAsGiven(Str255&) { return -1; }

inline Str255 DosRefusalReason() {
    Str255 none;
    none.length = 0;
    return none;
}

inline void DosSystemText(uint16_t, bool) {}
