#include "calendar.h"

namespace {

// The astronomical algorithm's reals (365.25 days a year, 30.6001 a month,
// 1867216.25 and 36524.25 for the Gregorian centuries, 122.1 to find the
// year that begins in March) are fractions with small denominators, and
// every real it cuts to a whole number is such a constant times, or divided
// by, a whole number. So each one is held exactly, as a numerator over a
// positive denominator, and each cut (the integer part, FloorReal) is an exact
// integer division: no rounding can move a value across a whole number.
// From 1 January 4713 BC to 31 December 32767, and on for any 16-bit year,
// the largest numerator is 20 x (Julian Day + 1524), under 3 x 10^8, far
// inside 32 bits.
struct Fraction {
    int32_t numerator;
    int32_t denominator;  // above 0
};

// The integer part: toward zero (the integer part of -2.5 is -2).
int32_t IntegerPart(Fraction x) { return x.numerator / x.denominator; }

// The largest whole number not above x (FloorReal of -2.5 is -3).
int32_t FloorReal(Fraction x) {
    int32_t whole = IntegerPart(x);
    if (x.numerator >= 0 || whole * x.denominator == x.numerator) return whole;
    return whole - 1;
}

// 365.25 x years
Fraction JulianYears(int32_t years) { return Fraction{1461 * years, 4}; }

// The integer part of 30.6001 x months: 30 x months and the integer part of
// 0.6001 x months have one sign, so they add up to it; this way the product
// stays small for any 16-bit month.
int32_t MonthDays(int32_t months) { return 30 * months + IntegerPart(Fraction{6001 * months, 10000}); }

constexpr int32_t FirstGregorianCount = -145068;  // 15 October 1582 as written
constexpr DayNumber FirstGregorianDay = -145078;  // the day number of that date
constexpr int32_t JulianDayShift = 2444239;

}  // namespace

DayNumber DateToDayNumber(int16_t year, int16_t month, int16_t day) {
    int32_t y = year < 0 ? year + 1 : year;
    int32_t m = month;
    if (month < 3) {
        m = month + 12;
        y = y - 1;
    }
    int32_t j = FloorReal(JulianYears(y)) + MonthDays(m + 1) + day - 723244;
    if (j < FirstGregorianCount) return j;
    int32_t a = FloorReal(Fraction{y, 100});
    int32_t b = 2 - a + FloorReal(Fraction{a, 4});
    return j + b;
}

void DayNumberToDate(DayNumber dayNumber, int16_t& year, int16_t& month, int16_t& day) {
    int32_t i = dayNumber + JulianDayShift;
    int32_t b = i;
    if (dayNumber >= FirstGregorianDay) {
        int32_t a = FloorReal(Fraction{4 * i - 7468865, 146097});  // (i - 1867216.25) / 36524.25
        b = i + 1 + a - FloorReal(Fraction{a, 4});
    }
    int32_t c = b + 1524;
    int32_t d = IntegerPart(Fraction{20 * c - 2442, 7305});  // (c - 122.1) / 365.25
    int32_t e = IntegerPart(JulianYears(d));
    int32_t g = IntegerPart(Fraction{10000 * (c - e), 306001});  // (c - e) / 30.6001
    day = static_cast<int16_t>((c - e) - MonthDays(g));
    month = static_cast<int16_t>(g > 13 ? g - 13 : g - 1);  // g is whole: above 13.5 is above 13
    int16_t y = static_cast<int16_t>(month > 2 ? d - 4716 : d - 4715);
    year = y < 1 ? static_cast<int16_t>(y - 1) : y;
}

int16_t DayOfWeek(DayNumber dayNumber) {
    // 28000 days are 4000 weeks: the weekday repeats, and x ends in 0 to 27999.
    int32_t x = dayNumber % 28000;
    if (x < 0) x += 28000;
    return static_cast<int16_t>((x + 1) % 7);
}
