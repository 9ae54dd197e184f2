// The clock as texts and figures: the time of day in seconds, today's date and
// the time of day as the footer of a run shows them, and the two truncating
// divisions that split an elapsed time into fields.
#pragma once
#include <stdint.h>

#include "str255.h"

// A value of the clock arithmetic, a time of day or a span within one, as the
// whole number of hundredths of a second it holds: the reals of that
// arithmetic in fixed point. The clock gives whole hundredths, and everything
// computed from its readings (a difference of two times of day, a day added
// to it, the whole quotients and remainders that split it into hours,
// minutes, seconds and hundredths) is again a whole number of hundredths
// below two days, 17 280 000, far inside 32 bits: so each value is held
// exactly, and each truncation cuts an exact value, with no coprocessor.
struct Hundredths {
    int32_t hundredths;
};
constexpr Hundredths WholeSeconds(int32_t seconds) { return Hundredths{seconds * 100}; }
constexpr Hundredths operator+(Hundredths a, Hundredths b) { return Hundredths{a.hundredths + b.hundredths}; }
constexpr Hundredths operator-(Hundredths a, Hundredths b) { return Hundredths{a.hundredths - b.hundredths}; }
constexpr bool operator<(Hundredths a, Hundredths b) { return a.hundredths < b.hundredths; }
constexpr bool operator==(Hundredths a, Hundredths b) { return a.hundredths == b.hundredths; }
// The whole part, toward zero, as an integer.
constexpr int32_t WholePart(Hundredths x) { return x.hundredths / 100; }

// Seconds since midnight, hundredths included: 0 to 86399.99.
Hundredths CurrentTimeSeconds();
// Day name, day, month name and year: "Thu 11-December-2003".
Str255 DateText();
// Hour, minute and second of two digits each: "09:05:07".
Str255 TimeText();

// Int(x / y), truncated toward zero; a zero divisor counts as 1. The
// quotient of two values of the clock by a divisor of a second or more.
Hundredths RealQuotient(Hundredths x, Hundredths y);
// Int(x - RealQuotient(x, y) * y) with y as passed: the sign of x, no fraction.
Hundredths RealRemainder(Hundredths x, Hundredths y);
