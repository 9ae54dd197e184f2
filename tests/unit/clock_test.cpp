#include <gtest/gtest.h>

#include <string>

#include "clock.h"
#include "fake_run.h"

namespace {

Str255 Captured;
double CapturedSeconds;

void ReadDate() { Captured = DateText(); }
void ReadTime() { Captured = TimeText(); }
void ReadSeconds() { CapturedSeconds = CurrentTimeSeconds(); }

std::string AsString(const Str255& text) { return std::string(text.chars, text.length); }

FakeMachine At(int year, int month, int day, int hour = 12, int minute = 0, int second = 0, int hundredths = 0) {
    FakeMachine machine;
    machine.year = year, machine.month = month, machine.day = day;
    machine.hour = hour, machine.minute = minute, machine.second = second, machine.hundredths = hundredths;
    return machine;
}

TEST(Clock, DateTextHasNoLeadingZeroAndTheFullMonthName) {
    const std::pair<FakeMachine, const char*> cases[] = {
        {At(2003, 12, 11), "Thu 11-December-2003"},
        {At(2004, 3, 1), "Mon 1-March-2004"},
        {At(2003, 9, 24), "Wed 24-September-2003"},  // 21 characters: the longest a date gets
        {At(1980, 1, 6), "Sun 6-January-1980"},
        {At(2099, 12, 26), "Sat 26-December-2099"},
    };
    for (const auto& [machine, expected] : cases) {
        RunFlow(ReadDate, machine);
        EXPECT_EQ(AsString(Captured), expected);
    }
}

TEST(Clock, TimeTextHasTwoDigitsInEveryField) {
    const std::pair<FakeMachine, const char*> cases[] = {
        {At(2003, 12, 11, 9, 5, 7, 99), "09:05:07"},
        {At(2003, 12, 11, 0, 0, 0), "00:00:00"},
        {At(2003, 12, 11, 23, 59, 59, 99), "23:59:59"},
        {At(2003, 12, 11, 10, 10, 10), "10:10:10"},
    };
    for (const auto& [machine, expected] : cases) {
        RunFlow(ReadTime, machine);
        EXPECT_EQ(AsString(Captured), expected);
    }
}

TEST(Clock, CurrentTimeSecondsCountsHundredths) {
    RunFlow(ReadSeconds, At(2003, 12, 11, 23, 59, 59, 99));
    EXPECT_DOUBLE_EQ(CapturedSeconds, 86399.99);
    RunFlow(ReadSeconds, At(2003, 12, 11, 0, 0, 0, 0));
    EXPECT_EQ(CapturedSeconds, 0);
    RunFlow(ReadSeconds, At(2003, 12, 11, 1, 2, 3, 4));
    EXPECT_DOUBLE_EQ(CapturedSeconds, 3723.04);
}

struct Division {
    double x, y, quotient, remainder;
};

TEST(Clock, QuotientAndRemainderTruncateTowardZero) {
    const Division cases[] = {
        {3725, 3600, 1, 125},
        {125.75, 60, 2, 5},     // the fraction of the dividend is dropped
        {-7, 2, -3, -1},        // toward zero, not toward minus infinity
        {7, -2, -3, 1},
        {59, 60, 0, 59},
        {86399, 3600, 23, 3599},
        {7.9, 0, 7, 7},         // a zero divisor counts as 1 in the quotient only
        {-7.9, 0, -7, -7},
        {0.4, 1, 0, 0},
        {1e10, 1, 1e10, 0},     // beyond 32 bits
        {-3e9, 7, -428571428, -4},
        {5000000000.75, 1, 5000000000, 0},
    };
    for (const Division& c : cases) {
        EXPECT_EQ(RealQuotient(c.x, c.y), c.quotient) << c.x << " / " << c.y;
        EXPECT_EQ(RealRemainder(c.x, c.y), c.remainder) << c.x << " mod " << c.y;
    }
}

}  // namespace
