// The clock's cases, read by the unit tests (clock_test.cpp) and by the runner
// of the translator tests (tests/translator/unit_tables_runner.cpp), which
// evaluates them on the 8086 too: plain tables, freestanding C++.
#pragma once
#include <stdint.h>

struct ClockDateCase {
    int16_t year, month, day;
    const char* text;
};

inline constexpr ClockDateCase ClockDates[] = {
    {2003, 12, 11, "Thu 11-December-2003"},
    {2004, 3, 1, "Mon 1-March-2004"},
    {2003, 9, 24, "Wed 24-September-2003"},  // 21 characters: the longest a date gets
    {1980, 1, 6, "Sun 6-January-1980"},
    {2099, 12, 26, "Sat 26-December-2099"},
};

struct ClockTimeCase {
    int16_t hour, minute, second, hundredths;
    const char* text;        // TimeText
    int32_t secondsHundredths;  // CurrentTimeSeconds
};

inline constexpr ClockTimeCase ClockTimes[] = {
    {9, 5, 7, 99, "09:05:07", 3270799},
    {0, 0, 0, 0, "00:00:00", 0},
    {23, 59, 59, 99, "23:59:59", 8639999},
    {10, 10, 10, 0, "10:10:10", 3661000},
    {1, 2, 3, 4, "01:02:03", 372304},
    {255, 100, 99, 0, "25:10:99", 92409900},  // bytes no clock gives: a field keeps two digits
};

// Every value in hundredths of a second: 372500 is 3725 seconds.
struct ClockDivisionCase {
    int32_t x, y, quotient, remainder;
};

inline constexpr ClockDivisionCase ClockDivisions[] = {
    {372500, 360000, 100, 12500},
    {12575, 6000, 200, 500},       // the fraction of the dividend is dropped
    {-700, 200, -300, -100},       // toward zero, not toward minus infinity
    {700, -200, -300, 100},
    {5900, 6000, 0, 5900},
    {8639900, 360000, 2300, 359900},
    {790, 0, 700, 700},            // a zero divisor counts as 1 in the quotient only
    {-790, 0, -700, -700},
    {40, 100, 0, 0},
    {8639999, 100, 8639900, 0},    // the last hundredth of a day
    {-8639999, 100, -8639900, 0},
    {17279999, 360000, 4700, 359900},  // just under two days: the most the footer meets
};
