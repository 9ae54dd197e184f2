/* Where the run time's record of standard output for a break (BreakState,
 * runtime.cpp: where the run's last byte in the file ends, the bytes after
 * its last line end, whether the system gave the file's place) holds its
 * fields, where pointers are 16 bits: the dos platform's line writer
 * (linear_run.S), which writes standard output itself, keeps them as the
 * run time does. runtime.cpp checks the offsets. */
#pragma once

#define BREAK_STATE_OUTPUT_END 2
#define BREAK_STATE_PARTIAL 6
#define BREAK_STATE_OUTPUT_PLACED 8
