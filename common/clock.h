// The clock as texts and figures: the time of day in seconds, today's date and
// the time of day as the footer of a run shows them, and the two truncating
// divisions that split an elapsed time into fields.
#pragma once
#include <stdint.h>

#include "str255.h"

// A real of the clock arithmetic, in fixed point: a whole number of
// hundredths of a second. The clock gives whole hundredths, and everything
// computed from its readings (a difference of two times of day, a day added
// to it, the whole quotients and remainders that split it into hours,
// minutes, seconds and hundredths) is again a whole number of hundredths
// below two days, 17 280 000, far inside 32 bits: so each value is held
// exactly, and each truncation cuts an exact value, with no coprocessor.
struct ClockReal {
    int32_t hundredths;
};
constexpr ClockReal WholeSeconds(int32_t seconds) { return ClockReal{seconds * 100}; }
constexpr ClockReal operator+(ClockReal a, ClockReal b) { return ClockReal{a.hundredths + b.hundredths}; }
constexpr ClockReal operator-(ClockReal a, ClockReal b) { return ClockReal{a.hundredths - b.hundredths}; }
constexpr bool operator<(ClockReal a, ClockReal b) { return a.hundredths < b.hundredths; }
constexpr bool operator==(ClockReal a, ClockReal b) { return a.hundredths == b.hundredths; }
// The whole part, toward zero, as an integer.
constexpr int32_t WholePart(ClockReal x) { return x.hundredths / 100; }

// Seconds since midnight, hundredths included: 0 to 86399.99.
ClockReal CurrentTimeSeconds();
// Day name, day, month name and year: "Thu 11-December-2003".
Str255 DateText();
// Hour, minute and second of two digits each: "09:05:07".
Str255 TimeText();

// Int(x / y), truncated toward zero; a zero divisor counts as 1. The
// quotient of two values of the clock by a divisor of a second or more.
ClockReal RealQuotient(ClockReal x, ClockReal y);
// Int(x - RealQuotient(x, y) * y) with y as passed: the sign of x, no fraction.
ClockReal RealRemainder(ClockReal x, ClockReal y);
