/* Where a TextFile (runtime.h) holds the fields that the dos platform's scan
 * reads and sets when it writes the result lines itself (linear_run.S), where
 * pointers are 16 bits: plain macros, so that assembly can include them;
 * runtime.h checks the offsets. */
#pragma once

#define TEXT_FILE_HANDLE 0
#define TEXT_FILE_REACHES_DEVICE 3
#define TEXT_FILE_USED 4
#define TEXT_FILE_ROOM 6
#define TEXT_FILE_CAPACITY 8
#define TEXT_FILE_BUFFER 10
