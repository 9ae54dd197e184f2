#include <gtest/gtest.h>

#include "calendar.h"
#include "calendar_cases.h"

namespace {

TEST(Calendar, KnownDatesBothWays) {
    for (const DateCase& c : KnownDays) {
        EXPECT_EQ(DateToDayNumber(c.year, c.month, c.day), c.dayNumber) << c.year << '-' << c.month << '-' << c.day;
        int16_t year, month, day;
        DayNumberToDate(c.dayNumber, year, month, day);
        EXPECT_EQ(year * 10000 + month * 100 + day, c.year * 10000 + c.month * 100 + c.day) << c.dayNumber;
    }
}

TEST(Calendar, DatesAsWrittenAreNotRefused) {
    for (const DateCase& c : DatesAsWritten)
        EXPECT_EQ(DateToDayNumber(c.year, c.month, c.day), c.dayNumber) << c.year << '-' << c.month << '-' << c.day;
    for (const SameDayCase& c : SameDays)
        EXPECT_EQ(DateToDayNumber(c.year, c.month, c.day), DateToDayNumber(c.sameYear, c.sameMonth, c.sameDay))
            << c.year << '-' << c.month << '-' << c.day;
}

TEST(Calendar, DayOfWeekOnBothSidesOfZero) {
    for (const WeekdayCase& c : Weekdays) EXPECT_EQ(DayOfWeek(c.dayNumber), c.weekday) << c.dayNumber;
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
    int16_t year = FirstDay.year, month = FirstDay.month, day = FirstDay.day;
    DayNumber expected = FirstDay.dayNumber;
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
        if (year == LastDay.year && month == LastDay.month && day == LastDay.day) break;
        if (year == 1582 && month == 10 && day == 4) day = 15;  // the Gregorian reform drops ten days
        else if (day < MonthLength(year, month)) ++day;
        else if (month < 12) month++, day = 1;
        else year = year == -1 ? 1 : year + 1, month = 1, day = 1;
        expected += 1;
        weekday = (weekday + 1) % 7;
    }
    EXPECT_EQ(expected, LastDay.dayNumber);  // 31 December 32767, counted by the proleptic Gregorian rule
    EXPECT_EQ(checked, LastDay.dayNumber - FirstDay.dayNumber + 1);
}

}  // namespace
