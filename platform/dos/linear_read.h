// Reading real-mode memory on MS-DOS (linear_run.S): a run is the part of the
// range inside one 64 KiB segment whose number is a multiple of 1000h, so that
// an address's low 16 bits are its offset there. The scan's class loops are
// 8086 string instructions: five a byte between words, seven for a byte of a
// word that is kept, four for one past what is kept.
#pragma once
#include <stdint.h>

extern "C" {
// Makes the run that holds `address` the one read and gives its last address:
// the run ends where its segment does, or at lastAddress.
uint32_t BeginLinearRun(uint32_t address, uint32_t lastAddress);
// From `address` to `last` (both inside the run begun last): the first address
// whose byte's entry in `classes` has a bit of `mask`, or last + 1 when none
// has; that byte is stored at `found`.
uint32_t SkipBytesOutside(const uint8_t* classes, uint8_t mask, uint32_t address, uint32_t last, char* found);
// The same for the first address whose byte's entry has none of them; the
// first `room` bytes before it are stored at `to` as they are read. Each byte
// is read once, in ascending order.
uint32_t TakeBytesInside(const uint8_t* classes, uint8_t mask, uint32_t address, uint32_t last, char* to,
                         uint16_t room);
}
