#include <gtest/gtest.h>

#include "calendar.h"

namespace {

struct DateCase {
    int16_t year, month, day;
    DayNumber dayNumber;
};

const DateCase KnownDays[] = {
    {1980, 1, 1, 1},          {1979, 12, 31, 0},         {2099, 12, 31, 43830},  {2100, 1, 1, 43831},
    {2000, 2, 29, 7365},      {1900, 2, 28, -29160},     {1900, 3, 1, -29159},   {1582, 10, 4, -145079},
    {1582, 10, 15, -145078},  {-1, 12, 31, -722816},     {1, 1, 1, -722815},     {-4713, 1, 1, -2444239},
    {1892, 5, 21, 1 - 32000}, {2187, 8, 12, 43830 + 32000},
};

TEST(Calendar, KnownDatesBothWays) {
    for (const DateCase& c : KnownDays) {
        EXPECT_EQ(DateToDayNumber(c.year, c.month, c.day), c.dayNumber) << c.year << '-' << c.month << '-' << c.day;
        int16_t year, month, day;
        DayNumberToDate(c.dayNumber, year, month, day);
        EXPECT_EQ(year * 10000 + month * 100 + day, c.year * 10000 + c.month * 100 + c.day) << c.dayNumber;
    }
}

TEST(Calendar, DatesAsWrittenAreNotRefused) {
    EXPECT_EQ(DateToDayNumber(1582, 10, 5), -145078);  // a Julian date that is 15 October
    EXPECT_EQ(DateToDayNumber(1582, 10, 14), -145069);
    EXPECT_EQ(DateToDayNumber(0, 3, 1), DateToDayNumber(-1, 3, 1));
    EXPECT_EQ(DateToDayNumber(1980, 2, 31), DateToDayNumber(1980, 3, 2));
    EXPECT_EQ(DateToDayNumber(1981, 2, 31), DateToDayNumber(1981, 3, 3));
}

TEST(Calendar, DayOfWeekOnBothSidesOfZero) {
    const std::pair<DayNumber, int> cases[] = {{1, 2},     {0, 1},     {-1, 0},     {28000, 1}, {28001, 2},
                                            {43830, 4}, {-145078, 5}, {-145079, 4}, {-28000, 1}, {-2444239, 1}};
    for (auto [dayNumber, weekday] : cases) EXPECT_EQ(DayOfWeek(dayNumber), weekday) << dayNumber;
}

bool IsLeap(int year, bool gregorian) {
    int astronomical = year < 0 ? year + 1 : year;
    if (!gregorian) return astronomical % 4 == 0;
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int MonthLength(int year, int month) {
    static const int Lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return Lengths[month - 1] + (month == 2 && IsLeap(year, year > 1582) ? 1 : 0);
}

// Walks every calendar date from 1 January 4713 BC to 31 December 32767, with
// an independent next-day rule and the weekdays following each other from a
// Monday, and checks both directions and the weekday on each one.
TEST(Calendar, EveryDateRoundTripsAndFollowsTheDayBefore) {
    int16_t year = -4713, month = 1, day = 1;
    DayNumber expected = -2444239;
    int weekday = 1;  // Julian Day 0 was a Monday
    long checked = 0;
    for (;;) {
        DayNumber dayNumber = DateToDayNumber(year, month, day);
        ASSERT_EQ(dayNumber, expected) << year << '-' << month << '-' << day;
        int16_t y, m, d;
        DayNumberToDate(dayNumber, y, m, d);
        ASSERT_TRUE(y == year && m == month && d == day) << dayNumber << " gave " << y << '-' << m << '-' << d;
        ASSERT_EQ(DayOfWeek(dayNumber), weekday) << dayNumber;
        ++checked;
        if (year == 32767 && month == 12 && day == 31) break;
        if (year == 1582 && month == 10 && day == 4) day = 15;  // the Gregorian reform drops ten days
        else if (day < MonthLength(year, month)) ++day;
        else if (month < 12) month++, day = 1;
        else year = year == -1 ? 1 : year + 1, month = 1, day = 1;
        expected += 1;
        weekday = (weekday + 1) % 7;
    }
    EXPECT_EQ(expected, 11245086);  // 31 December 32767, counted by the proleptic Gregorian rule
    EXPECT_EQ(checked, 2444239L + 11245086L + 1);
}

}  // namespace
