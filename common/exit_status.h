// The exit statuses of a run that did not do its job, where failures are
// reported the Unix way (on MS-DOS such a run ends with exit code 0). Apart
// from the usage error they are MS-DOS error numbers, as the run time's
// reports (101, 29, ...) and the Linux memory source's (2, 3, 5, 27, 30) are: a
// refused directory request ends with the error number MS-DOS gave it.
#pragma once
#include <stdint.h>

// A bad switch, count, address or value: the command line was not understood.
constexpr uint8_t UsageFailure = 1;
// The system refused the date: MS-DOS's "invalid data".
constexpr uint8_t DateRefused = 13;
// Standard output could not be asked what it is: MS-DOS's "invalid handle".
constexpr uint8_t StandardOutputUnusable = 6;
// A Windows NT family system was found: "not supported on this system".
constexpr uint8_t NotForThisSystem = 120;
