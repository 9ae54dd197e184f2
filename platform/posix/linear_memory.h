// Real-mode memory on Linux: a memory image file (ZEMBRIX_MEMORY) or /dev/mem.
#pragma once
#include <stdint.h>

uint8_t LinearMemoryByte(uint32_t address);
