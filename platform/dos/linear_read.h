// Reading real-mode memory on MS-DOS, inline in the scan that reads it.
//
// Memory is read a 64 KiB run at a time: GS holds the segment of the run at
// hand, a multiple of 1000h, so that a byte costs one load GS:(address - base),
// the base subtracted once for the whole loop. FS stays free for the
// platform's other far reads (dos_platform.cpp).
#pragma once
#include <stdint.h>

// Linear address of the run at hand, GS * 16.
extern uint32_t LinearRunBase;

// Makes the run that holds `address` the one ReadLinearByte reads, and gives
// its last address: the run ends where the 64 KiB of one segment do, or at
// lastAddress. Each byte is read where it lies, nothing ahead.
inline uint32_t BeginLinearRun(uint32_t address, uint32_t lastAddress) {
    uint32_t base = address & 0xF0000;
    LinearRunBase = base;
    // The memory clobber keeps every read of the run behind the load of GS.
    asm volatile("movw %w0, %%gs" : : "r"(static_cast<uint16_t>(base >> 4)) : "memory");
    return base + 0xFFFF < lastAddress ? base + 0xFFFF : lastAddress;
}

// The byte at a linear address inside the run begun last.
inline uint8_t ReadLinearByte(uint32_t address) {
    return *reinterpret_cast<const __seg_gs uint8_t*>(static_cast<uintptr_t>(address - LinearRunBase));
}
