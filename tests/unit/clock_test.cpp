#include <gtest/gtest.h>

#include <string>

#include "clock.h"
#include "clock_cases.h"
#include "date_words.h"
#include "fake_run.h"

namespace {

Str255 Captured;
Hundredths CapturedSeconds;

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
    for (const ClockDateCase& c : ClockDates) {
        RunFlow(ReadDate, At(c.year, c.month, c.day));
        EXPECT_EQ(AsString(Captured), c.text);
    }
}

TEST(Clock, TimeTextHasTwoDigitsInEveryField) {
    for (const ClockTimeCase& c : ClockTimes) {
        RunFlow(ReadTime, At(2003, 12, 11, c.hour, c.minute, c.second, c.hundredths));
        EXPECT_EQ(AsString(Captured), c.text);
    }
}

// A day of the week or a month no clock gives leaves its name out.
TEST(Clock, DateWordsOutsideTheTablesHaveNoName) {
    EXPECT_EQ(AsString(DateWords(6, 31, 12, 1999)), "Sat 31-December-1999");
    EXPECT_EQ(AsString(DateWords(7, 1, 13, 2000)), " 1--2000");
    EXPECT_EQ(AsString(DateWords(255, 9, 0, 2001)), " 9--2001");
}

TEST(Clock, CurrentTimeSecondsCountsHundredths) {
    for (const ClockTimeCase& c : ClockTimes) {
        RunFlow(ReadSeconds, At(2003, 12, 11, c.hour, c.minute, c.second, c.hundredths));
        EXPECT_EQ(CapturedSeconds.hundredths, c.secondsHundredths) << c.text;
    }
}

TEST(Clock, QuotientAndRemainderTruncateTowardZero) {
    for (const ClockDivisionCase& c : ClockDivisions) {
        Hundredths x{c.x}, y{c.y};
        EXPECT_EQ(RealQuotient(x, y).hundredths, c.quotient) << c.x << " / " << c.y;
        EXPECT_EQ(RealRemainder(x, y).hundredths, c.remainder) << c.x << " mod " << c.y;
    }
}

}  // namespace
