// The rules by which a platform answers a request itself: which dates MS-DOS
// holds (Linux and the test fake both ask it), and how a Linux clock reading
// becomes MS-DOS's hundredths.
#include <gtest/gtest.h>

#include "clock_services.h"
#include "dos_dates.h"

TEST(DosDates, From1980To2099RealDaysOnly) {
    struct Case {
        int year, month, day;
        bool held;
    } cases[] = {
        {1980, 1, 1, true},    {1979, 12, 31, false}, {2099, 12, 31, true},  {2100, 1, 1, false},
        {2000, 2, 29, true},   {2096, 2, 29, true},   {2001, 2, 29, false},
        {2024, 4, 30, true},   {2024, 4, 31, false},  {2024, 0, 1, false},   {2024, 13, 1, false},
        {2024, 1, 0, false},   {2024, 12, 31, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DosHoldsDate(c.year, c.month, c.day), c.held) << c.year << "-" << c.month << "-" << c.day;
}

TEST(LinuxClock, HundredthsAreTheFirstTwoDigitsOfTheFraction) {
    EXPECT_EQ(HundredthsOf(0), 0);
    EXPECT_EQ(HundredthsOf(9999999), 0);
    EXPECT_EQ(HundredthsOf(10000000), 1);
    EXPECT_EQ(HundredthsOf(270000000), 27);
    EXPECT_EQ(HundredthsOf(999999999), 99);
}
