// What ZEMBRIX's scan hands the platform's TakeWord (linear_read.h): which
// bytes start and continue a word, and which words are listed. The dos
// platform's assembly reads it by the offsets of word_search_layout.h.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "word_search_layout.h"

// Bits of their own, not 1: the host compiler would take a class test's
// result for a count of 1 and keep it in a register of the scan's loop.
constexpr uint8_t WordStartChars = WORD_START_CHARS;
constexpr uint8_t WordBodyChars = WORD_BODY_CHARS;

struct WordSearch {
    uint8_t classes[256];  // a byte's classes, WordStartChars and WordBodyChars
    uint16_t minimum;      // the fewest characters a listed word has (kept ones)
    uint16_t kept;         // the most characters kept of a word, 2 to 254
    // Where a platform whose scan writes the result lines itself
    // (linear_read.h: TakeWordWritesLines) writes them, as the scan's
    // WriteResultLine would, and whether they begin with the offset.
    struct TextFile* lines;
    bool showOffsets;
};
static_assert(offsetof(WordSearch, minimum) == WORD_SEARCH_MINIMUM && offsetof(WordSearch, kept) == WORD_SEARCH_KEPT,
              "WordSearch must match word_search_layout.h");
#if __SIZEOF_POINTER__ == 2
static_assert(offsetof(WordSearch, lines) == WORD_SEARCH_LINES && offsetof(WordSearch, showOffsets) == WORD_SEARCH_OFFSETS,
              "WordSearch must match word_search_layout.h");
#endif
