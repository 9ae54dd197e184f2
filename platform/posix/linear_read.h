// Reading real-mode memory on Linux (linear_memory.cpp) and on the unit tests'
// fake machine: the run's primitives out of line there, the scan's loop over
// a run in portable C++ on top of them here; the host build's link-time
// optimisation inlines the Linux reads into the scan.
#pragma once
#include <stdint.h>

#include "str255.h"
#include "word_search.h"

// Makes the run of addresses that holds `address` ready for ReadLinearByte and
// gives the run's last address, never above lastAddress. On Linux the run is
// the block read from `address` on (linear_memory.cpp).
uint32_t BeginLinearRun(uint32_t address, uint32_t lastAddress);

// The byte at a 20-bit linear address inside the run begun last. The address
// comes pointer-wide: the scan counts addresses in such a register, and the
// byte's place is then one addition away.
uint8_t ReadLinearByte(uintptr_t address);

// TakeWord: dos.h says what it does.
inline uint32_t TakeWord(const WordSearch& search, Str255& word, uint32_t address, uint32_t last) {
    const uint8_t* const classes = search.classes;
    const uint32_t kept = search.kept;
    const uintptr_t past = uintptr_t{last} + 1;
    // The byte at past + i: i counts up to 0, so that one register is both
    // the index and the count.
    intptr_t i = static_cast<intptr_t>(address) - static_cast<intptr_t>(past);
    uint32_t n = word.length;
    uint8_t c;
    for (;;) {
        if (n == 0) {
            do c = ReadLinearByte(past + static_cast<uintptr_t>(i));
            while (!(classes[c] & WordStartChars) && ++i != 0);
            if (i == 0) break;
            word.chars[0] = static_cast<char>(c);
            n = 1;
            if (++i == 0) break;
        }
        // The body while its characters are kept: `span` bytes at most, up to
        // the run's end or to the last kept place, counted by k up to 0, with
        // no other test in the loop.
        const intptr_t room = static_cast<intptr_t>(kept - n);
        const intptr_t span = -i < room ? -i : room;
        const uintptr_t stop = past + static_cast<uintptr_t>(i + span);
        char* const placesEnd = word.chars + n + span;
        intptr_t k = -span;
        while (k != 0 && (classes[c = ReadLinearByte(stop + static_cast<uintptr_t>(k))] & WordBodyChars)) {
            placesEnd[k] = static_cast<char>(c);
            ++k;
        }
        n += static_cast<uint32_t>(span + k);
        i += span + k;
        if (k == 0) {
            // Every place is kept: the rest of a longer word goes to the place
            // after them, each character over the one before.
            while (i != 0 && (classes[c = ReadLinearByte(past + static_cast<uintptr_t>(i))] & WordBodyChars)) {
                word.chars[n] = static_cast<char>(c);
                ++i;
            }
        }
        if (i == 0) break;
        // The byte at past + i ends the word.
        if (n >= search.minimum) {
            word.length = static_cast<uint8_t>(n);
            return static_cast<uint32_t>(past + static_cast<uintptr_t>(i));
        }
        n = 0;
        if (++i == 0) break;  // outside both classes, it cannot start the next word
    }
    word.length = static_cast<uint8_t>(n);
    return static_cast<uint32_t>(past);
}
