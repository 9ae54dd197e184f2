// Reading real-mode memory on Linux (linear_read.cpp) and on the unit tests'
// fake machine: the run's primitives out of line there, the scan's loop over
// a run in portable C++ on top of them here; the host build's link-time
// optimisation inlines the Linux reads into the scan.
#pragma once
#include <stdint.h>

#include "str255.h"
#include "word_search.h"

// Makes the run of addresses that holds `address` ready for ReadLinearByte and
// gives the run's last address, never above lastAddress. On Linux the run is
// the block read from `address` on (linear_read.cpp).
uint32_t BeginLinearRun(uint32_t address, uint32_t lastAddress);

// The byte at a 20-bit linear address inside the run begun last. The address
// comes pointer-wide: the scan counts addresses in such a register, and the
// byte's place is then one addition away.
uint8_t ReadLinearByte(uintptr_t address);

// Passes over the bytes from past + i on that may not start a word
// (word_start_skip.h), each read once, in ascending order, as by
// ReadLinearByte: gives the index of the first that may, or 0 at the run's
// end. The byte found is not read yet.
intptr_t SkipLinearBytes(const uint8_t* classes, uintptr_t past, intptr_t i);

// The body of the word whose first n characters `word` holds, read from
// past + i on; gives the index of the byte that ends it, 0 when the run ends
// first, with the count of the kept characters in word.length.
[[gnu::always_inline]] inline intptr_t TakeWordBody(const WordSearch& search, Str255& word, uintptr_t past, intptr_t i,
                                                    intptr_t n) {
    const uint8_t* const classes = search.classes;
    // While its characters are kept: `span` bytes at most, up to the run's
    // end or to the last kept place, counted by k up to 0, with no other
    // test in the loop.
    const intptr_t room = static_cast<intptr_t>(search.kept) - n;
    const intptr_t span = -i < room ? -i : room;
    const uintptr_t stop = past + static_cast<uintptr_t>(i + span);
    char* const placesEnd = word.chars + n + span;
    intptr_t k = -span;
    uint8_t c;
    while (k != 0 && (classes[c = ReadLinearByte(stop + static_cast<uintptr_t>(k))] & WordBodyChars)) {
        placesEnd[k] = static_cast<char>(c);
        ++k;
    }
    n += span + k;
    i += span + k;
    if (k == 0) {
        // Every place is kept, or the run has ended (i is 0): the rest of a
        // longer word goes to the place after them, each character over the
        // one before.
        while (i != 0 && (classes[c = ReadLinearByte(past + static_cast<uintptr_t>(i))] & WordBodyChars)) {
            word.chars[n] = static_cast<char>(c);
            ++i;
        }
    }
    word.length = static_cast<uint8_t>(n);
    return i;
}

// TakeWord: dos.h says what it does.
// The scan writes each word TakeWord returns.
constexpr bool TakeWordWritesLines = false;

inline uint32_t TakeWord(const WordSearch& search, Str255& word, uint32_t address, uint32_t last) {
    const uint8_t* const classes = search.classes;
    const uintptr_t past = uintptr_t{last} + 1;
    // The byte at past + i: i counts up to 0, so that one register is both
    // the index and the count.
    intptr_t i = static_cast<intptr_t>(address) - static_cast<intptr_t>(past);
    const intptr_t kept = search.kept;
    const intptr_t minimum = search.minimum;
    if (word.length != 0) {
        // A word the run before left open goes on; apart from the loop
        // below, which knows a new word's count, 1, in advance.
        i = TakeWordBody(search, word, past, i, word.length);
        if (i == 0) return static_cast<uint32_t>(past);
        if (word.length >= minimum) return static_cast<uint32_t>(past + static_cast<uintptr_t>(i));
        if (++i == 0) {
            word.length = 0;
            return static_cast<uint32_t>(past);
        }
    }
    for (;;) {
        uint8_t c;
        for (;;) {
            c = ReadLinearByte(past + static_cast<uintptr_t>(i));
            if (classes[c] & WordStartChars) break;
            if (++i == 0) {
                word.length = 0;
                return static_cast<uint32_t>(past);
            }
            c = ReadLinearByte(past + static_cast<uintptr_t>(i));
            if (classes[c] & WordStartChars) break;
            // Two bytes between words: more are likely, and text's usual
            // gap has cost no call.
            if (++i == 0 || (i = SkipLinearBytes(classes, past, i)) == 0) {
                word.length = 0;
                return static_cast<uint32_t>(past);
            }
        }
        word.chars[0] = static_cast<char>(c);
        if (i < 1 - kept) {
            // The run goes on past the last kept place, as it mostly does:
            // the places bound the body alone, and they are the same for
            // every word, the loop's count too.
            const uintptr_t stop = past + static_cast<uintptr_t>(i + kept);
            char* const placesEnd = word.chars + kept;
            intptr_t k = 1 - kept;  // below 0: at least two places are kept
            // Two characters a round: one jump back for the two.
            for (;;) {
                c = ReadLinearByte(stop + static_cast<uintptr_t>(k));
                if (!(classes[c] & WordBodyChars)) break;
                placesEnd[k] = static_cast<char>(c);
                if (++k == 0) break;
                c = ReadLinearByte(stop + static_cast<uintptr_t>(k));
                if (!(classes[c] & WordBodyChars)) break;
                placesEnd[k] = static_cast<char>(c);
                if (++k == 0) break;
            }
            const intptr_t n = kept + k;
            i += n;
            if (k == 0) {
                // Every place is kept: the rest of a longer word goes to the
                // place after them, each character over the one before.
                while (i != 0 && (classes[c = ReadLinearByte(past + static_cast<uintptr_t>(i))] & WordBodyChars)) {
                    word.chars[kept] = static_cast<char>(c);
                    ++i;
                }
                if (i == 0) {
                    word.length = static_cast<uint8_t>(kept);
                    return static_cast<uint32_t>(past);
                }
            }
            if (n >= minimum) {
                word.length = static_cast<uint8_t>(n);
                return static_cast<uint32_t>(past + static_cast<uintptr_t>(i));
            }
        } else {
            if (++i == 0) {
                word.length = 1;
                return static_cast<uint32_t>(past);
            }
            i = TakeWordBody(search, word, past, i, 1);
            if (i == 0) return static_cast<uint32_t>(past);
            if (word.length >= minimum) return static_cast<uint32_t>(past + static_cast<uintptr_t>(i));
        }
        // The byte at past + i ends a word too short to list.
        if (++i == 0) {  // outside both classes, it cannot start the next word
            word.length = 0;
            return static_cast<uint32_t>(past);
        }
    }
}
