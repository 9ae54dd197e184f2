// The calendar's cases, read by the unit tests (calendar_test.cpp) and by the
// runner of the translator tests (tests/translator/unit_tables_runner.cpp),
// which evaluates them on the 8086 too: plain tables, freestanding C++.
#pragma once
#include <stdint.h>

#include "calendar.h"

struct DateCase {
    int16_t year, month, day;
    DayNumber dayNumber;
};

inline constexpr DateCase KnownDays[] = {
    {1980, 1, 1, 1},          {1979, 12, 31, 0},         {2099, 12, 31, 43830},  {2100, 1, 1, 43831},
    {2000, 2, 29, 7365},      {1900, 2, 28, -29160},     {1900, 3, 1, -29159},   {1582, 10, 4, -145079},
    {1582, 10, 15, -145078},  {-1, 12, 31, -722816},     {1, 1, 1, -722815},     {-4713, 1, 1, -2444239},
    {1892, 5, 21, 1 - 32000}, {2187, 8, 12, 43830 + 32000},
};

// Dates as written, not refused: the day each one counts as.
inline constexpr DateCase DatesAsWritten[] = {
    {1582, 10, 5, -145078},  // a Julian date that is 15 October
    {1582, 10, 14, -145069},
};

// Pairs of dates as written that are the same day.
struct SameDayCase {
    int16_t year, month, day;
    int16_t sameYear, sameMonth, sameDay;
};

inline constexpr SameDayCase SameDays[] = {
    {0, 3, 1, -1, 3, 1},
    {1980, 2, 31, 1980, 3, 2},
    {1981, 2, 31, 1981, 3, 3},
};

struct WeekdayCase {
    DayNumber dayNumber;
    int16_t weekday;
};

inline constexpr WeekdayCase Weekdays[] = {
    {1, 2},     {0, 1},     {-1, 0},     {28000, 1}, {28001, 2},
    {43830, 4}, {-145078, 5}, {-145079, 4}, {-28000, 1}, {-2444239, 1},
};

// The whole range of the calendar, for walks over it.
inline constexpr DateCase FirstDay = {-4713, 1, 1, -2444239};
inline constexpr DateCase LastDay = {32767, 12, 31, 11245086};
