// Real-mode memory on Linux: a memory image file (ZEMBRIX_MEMORY) or /dev/mem,
// read in blocks into one fixed buffer. A byte of the block at hand costs a
// subtraction, a compare and a load; everything else lives out of line.
#pragma once
#include <stdint.h>

constexpr uint32_t LinearBlockSize = 64 * 1024;
extern uint8_t LinearBlock[LinearBlockSize];
// Linear address of LinearBlock[0] and the number of bytes the block holds;
// before the first read the block is empty, so the first read misses.
extern uint32_t LinearBlockStart;
extern uint32_t LinearBlockLength;

// Loads the block that starts at `address` (opening the source the first time)
// and gives the byte there.
uint8_t LinearMemoryMiss(uint32_t address);

inline uint8_t LinearMemoryByte(uint32_t address) {
    uint32_t at = address - LinearBlockStart;
    if (at < LinearBlockLength) return LinearBlock[at];
    return LinearMemoryMiss(address);
}
