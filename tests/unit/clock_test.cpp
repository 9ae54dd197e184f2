#include <gtest/gtest.h>

#include <string>

#include "clock.h"
#include "fake_run.h"

namespace {

Str255 Captured;
ClockReal CapturedSeconds;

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
    EXPECT_EQ(CapturedSeconds.hundredths, 8639999);
    RunFlow(ReadSeconds, At(2003, 12, 11, 0, 0, 0, 0));
    EXPECT_EQ(CapturedSeconds.hundredths, 0);
    RunFlow(ReadSeconds, At(2003, 12, 11, 1, 2, 3, 4));
    EXPECT_EQ(CapturedSeconds.hundredths, 372304);
}

// Every value in hundredths of a second: 372500 is 3725 seconds.
struct Division {
    int32_t x, y, quotient, remainder;
};

TEST(Clock, QuotientAndRemainderTruncateTowardZero) {
    const Division cases[] = {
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
    for (const Division& c : cases) {
        ClockReal x{c.x}, y{c.y};
        EXPECT_EQ(RealQuotient(x, y).hundredths, c.quotient) << c.x << " / " << c.y;
        EXPECT_EQ(RealRemainder(x, y).hundredths, c.remainder) << c.x << " mod " << c.y;
    }
}

}  // namespace
