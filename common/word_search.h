// What ZEMBRIX's scan hands the platform's TakeWord (linear_read.h): which
// bytes start and continue a word, and which words are listed. The dos
// platform's assembly reads it by these offsets.
#pragma once
#include <stddef.h>
#include <stdint.h>

constexpr uint8_t WordStartChars = 1;  // a letter: a word begins with one
constexpr uint8_t WordBodyChars = 2;   // a letter, digit, hyphen, underscore or apostrophe

struct WordSearch {
    uint8_t classes[256];  // a byte's classes, WordStartChars and WordBodyChars
    uint16_t minimum;      // the fewest characters a listed word has (kept ones)
    uint16_t kept;         // the most characters kept of a word, 2 to 254
};
static_assert(offsetof(WordSearch, minimum) == 256 && offsetof(WordSearch, kept) == 258,
              "WordSearch must match platform/dos/linear_run.S");
