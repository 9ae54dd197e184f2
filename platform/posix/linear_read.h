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
// whose byte's entry in `classes` has a bit of `mask`, or last + 1 when none
// has; that byte is stored at `found`. Each byte is read once: the one found
// is the first of a word, which the scan keeps without reading it again.
inline uint32_t SkipBytesOutside(const uint8_t* classes, uint8_t mask, uint32_t address, uint32_t last, char* found) {
    for (; address <= last; ++address) {
        const uint8_t c = ReadLinearByte(address);
        if (classes[c] & mask) {
            *found = static_cast<char>(c);
            break;
        }
    }
    return address;
}

// The same for the first address whose byte's entry has none of them; the
// first `room` bytes before it are stored at `to` as they are read.
inline uint32_t TakeBytesInside(const uint8_t* classes, uint8_t mask, uint32_t address, uint32_t last, char* to,
                                uint16_t room) {
    for (; address <= last; ++address) {
        const uint8_t c = ReadLinearByte(address);
        if (!(classes[c] & mask)) break;
        if (room) {
            *to++ = static_cast<char>(c);
            --room;
        }
    }
    return address;
}
