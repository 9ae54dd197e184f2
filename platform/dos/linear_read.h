// Reading real-mode memory on MS-DOS (linear_run.S): a run is the part of the
// range inside one 64 KiB segment whose number is a multiple of 1000h, so that
// an address's low 16 bits are its offset there (a whole segment is two runs:
// its last byte is one of its own). The scan's loop is 8086 assembly for the
// 8088's 8-bit bus: runs of one pair between words at three instructions a
// pair, five a byte inside a word; it writes the result lines itself.
#pragma once
#include <stdint.h>

#include "str255.h"
#include "word_search.h"

extern "C" {
// Makes the run that holds `address` the one read and gives its last address:
// the run ends where its segment does, or at lastAddress.
uint32_t BeginLinearRun(uint32_t address, uint32_t lastAddress);
// TakeWord: dos.h says what it does; here it also writes each word to list
// itself, as the scan's WriteResultLine would, to search.lines (standard
// output, whose books for a break it keeps as the run time's WriteBuffer
// does), and reads on: it returns at the run's end only.
uint32_t TakeWord(const WordSearch& search, Str255& word, uint32_t address, uint32_t last);
// The scan's: ends the run when a write of TakeWord's lines failed with
// `error`, as a failed output statement ends it.
[[noreturn]] void LinesFailed(uint16_t error);
}
constexpr bool TakeWordWritesLines = true;
