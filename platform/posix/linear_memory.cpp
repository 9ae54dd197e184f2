#include "linear_memory.h"

// Placeholder until the memory image reader lands: every byte reads as FFh,
// what an absent image gives.
uint8_t LinearMemoryByte(uint32_t) { return 0xFF; }
