// ZEMBRIX: lists the words found in a range of real-mode memory.
#pragma once

#include "scan.h"

inline constexpr char ZembrixVersion[] = "1.1b";

void Zembrix();

// The scan that the settings ask for, once the command line's routines have
// set them (settings.h): the one ScanMemory is given.
ScanRequest RequestedScan();
