// The passage between words, 16 bytes at a time: on a PC's first megabyte
// most bytes lie in long runs outside every word, and a byte-by-byte class
// test there costs four instructions a byte where a block of 16 costs about
// as many for all of them. Pure, so that the Linux memory and the unit tests'
// fake machine share it and the image fuzzer covers it.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "word_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// How many of the count bytes from `bytes` on may not start a word: all of
// them, or up to the first whose class has WordStartChars. The block test
// only rules bytes out: a block with a letter, or with a byte above 7Fh where
// the classes let such a byte start a word, is decided byte by byte by the
// classes. (It rests on every byte that may start a word being a letter or
// above 7Fh, as ZEMBRIX's classes make them.)
[[gnu::always_inline]] inline size_t BytesOutsideWords(const uint8_t* bytes, size_t count, const uint8_t* classes) {
    size_t n = 0;
    // A gap of a few bytes, the usual one in text, costs no block's set-up.
    for (; n < count && n < 4; ++n)
        if (classes[bytes[n]] & WordStartChars) return n;
#if defined(__SSE2__)
    if (count - n >= 16) {
        // 0 until a block holds a byte above 7Fh; then whether such a byte
        // may start a word.
        int highStarts = -1;
        const __m128i caseBit = _mm_set1_epi8(0x20);
        // a..z moved to -128..-103, the lowest of the signed bytes.
        const __m128i toLow = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
        const __m128i pastZ = _mm_set1_epi8(static_cast<char>(0x80 + 26));
        do {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + n));
            const __m128i folded = _mm_add_epi8(_mm_or_si128(block, caseBit), toLow);
            unsigned letters = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(folded, pastZ)));
            const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(block));
            if (high != 0) {
                if (highStarts < 0) {
                    __m128i any = _mm_setzero_si128();
                    for (int c = 0x80; c < 0x100; c += 16)
                        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(classes + c)));
                    const __m128i start = _mm_and_si128(any, _mm_set1_epi8(static_cast<char>(WordStartChars)));
                    highStarts = _mm_movemask_epi8(_mm_cmpeq_epi8(start, _mm_setzero_si128())) != 0xFFFF;
                }
                if (highStarts) letters |= high;
            }
            if (letters != 0) {
                // A candidate may still be outside the classes (a byte above
                // 7Fh that is not one of them): the classes decide.
                do {
                    const size_t at = n + static_cast<size_t>(__builtin_ctz(letters));
                    if (classes[bytes[at]] & WordStartChars) return at;
                    letters &= letters - 1;
                } while (letters != 0);
            }
            n += 16;
        } while (count - n >= 16);
    }
#endif
    for (; n < count; ++n)
        if (classes[bytes[n]] & WordStartChars) return n;
    return n;
}
