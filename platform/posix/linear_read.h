// Reading real-mode memory on Linux (linear_memory.cpp) and on the unit tests'
// fake machine: the run's primitives out of line there, the scan's class
// loops in portable C++ on top of them here; the host build's link-time
// optimisation inlines the Linux reads into the scan.
#pragma once
#include <stdint.h>

// Makes the run of addresses that holds `address` ready for ReadLinearByte and
// gives the run's last address, never above lastAddress. On Linux the run is
// the block read from `address` on (linear_memory.cpp).
uint32_t BeginLinearRun(uint32_t address, uint32_t lastAddress);

// The byte at a 20-bit linear address inside the run begun last.
uint8_t ReadLinearByte(uint32_t address);

// From `address` to `last` (both inside the run begun last): the first address
// whose byte's entry in `classes` has a bit of `mask`, or last + 1 when none has.
inline uint32_t SkipBytesOutside(const uint8_t* classes, uint8_t mask, uint32_t address, uint32_t last) {
    while (address <= last && !(classes[ReadLinearByte(address)] & mask)) ++address;
    return address;
}

// The same for the first address whose byte's entry has none of them.
inline uint32_t SkipBytesInside(const uint8_t* classes, uint8_t mask, uint32_t address, uint32_t last) {
    while (address <= last && (classes[ReadLinearByte(address)] & mask)) ++address;
    return address;
}

// Copies the `count` bytes from `address` on, inside the run begun last.
inline void CopyLinearBytes(char* to, uint32_t address, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) to[i] = static_cast<char>(ReadLinearByte(address + i));
}
