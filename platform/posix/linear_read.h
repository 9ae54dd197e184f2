// Reading real-mode memory on Linux (linear_memory.cpp) and on the unit tests'
// fake machine: out of line here, the host build's link-time optimisation
// inlines the Linux reads into the scan.
#pragma once
#include <stdint.h>

// Makes the run of addresses that holds `address` ready for ReadLinearByte and
// gives the run's last address, never above lastAddress. On Linux the run is
// the block read from `address` on (linear_memory.cpp).
uint32_t BeginLinearRun(uint32_t address, uint32_t lastAddress);

// The byte at a 20-bit linear address inside the run begun last.
uint8_t ReadLinearByte(uint32_t address);
