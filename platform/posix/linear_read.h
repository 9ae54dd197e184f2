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

// The byte at a 20-bit linear address inside the run begun last.
uint8_t ReadLinearByte(uint32_t address);

// TakeWord: dos.h says what it does.
inline uint32_t TakeWord(const WordSearch& search, Str255& word, uint32_t address, uint32_t last) {
    // The bytes from address to last, the address of each being past + i: i
    // counts up to 0, so one register is both the index and the count. Every
    // character is stored, those past the kept ones in the place after them.
    const uint8_t* const classes = search.classes;
    const uint32_t past = last + 1;
    int32_t i = static_cast<int32_t>(address - past);
    uint32_t n = word.length;
    const uint32_t kept = search.kept;
    for (;;) {
        uint32_t c;
        if (n == 0) {
            do c = ReadLinearByte(past + static_cast<uint32_t>(i));
            while (!(classes[c] & WordStartChars) && ++i != 0);
            if (i == 0) break;
            word.chars[0] = static_cast<char>(c);
            n = 1;
            if (++i == 0) break;
        }
        do {
            c = ReadLinearByte(past + static_cast<uint32_t>(i));
            if (!(classes[c] & WordBodyChars)) break;
            word.chars[n] = static_cast<char>(c);
            n += n < kept;
        } while (++i != 0);
        if (i == 0) break;
        if (n >= search.minimum) {
            word.length = static_cast<uint8_t>(n);
            return past + static_cast<uint32_t>(i);
        }
        n = 0;
        if (++i == 0) break;
    }
    word.length = static_cast<uint8_t>(n);
    return past;
}
