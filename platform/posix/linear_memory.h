// Real-mode memory on Linux: a memory image file (ZEMBRIX_MEMORY) or /dev/mem,
// read a run at a time into one fixed buffer. A run is the block of up to
// 64 KiB that starts at the address BeginLinearRun is given, never reaching
// past the last address of the scan; a byte of it costs one load, found from
// its address alone.
#pragma once
#include <stdint.h>

constexpr uint32_t LinearBlockSize = 64 * 1024;
extern uint8_t LinearBlock[LinearBlockSize];
// Where linear address 0 would lie if the whole address space were laid out
// like the run at hand: the address of LinearBlock less the linear address of
// its first byte.
extern uintptr_t LinearBlockOrigin;

// The byte at `address` of the run at hand (BeginLinearRun gave the run's last
// address; the scan reads nothing outside it).
inline uint8_t LinearMemoryByte(uint32_t address) {
    return *reinterpret_cast<const uint8_t*>(LinearBlockOrigin + address);
}
