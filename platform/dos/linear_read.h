// Reading real-mode memory on MS-DOS (linear_run.S): a run is the part of the
// range inside one 64 KiB segment whose number is a multiple of 1000h, so that
// an address's low 16 bits are its offset there. The scan's loops are 8086
// string instructions, four a byte, between words and inside one.
#pragma once
#include <stdint.h>

#include "str255.h"
#include "word_search.h"

extern "C" {
// Makes the run that holds `address` the one read and gives its last address:
// the run ends where its segment does, or at lastAddress.
uint32_t BeginLinearRun(uint32_t address, uint32_t lastAddress);
// Reads on from `address` to `last` (both inside the run begun last) and
// stops at the byte that ends a word to list: one that begins with a byte of
// the start class, goes on with bytes of the body class and keeps at least
// search.minimum characters. That byte's address is the result; `word` holds
// the word, cut to search.kept characters. Bytes between words, and words
// kept shorter, are passed over. When the run ends first the result is
// last + 1 and `word` holds what the run's end left open (empty when no word
// was): a word that `word` holds on entry goes on at `address`.
uint32_t TakeWord(const WordSearch& search, Str255& word, uint32_t address, uint32_t last);
}
