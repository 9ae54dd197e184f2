#include "calendar.h"

namespace {

// Integer part, toward zero, of a value that stays far inside 32 bits, as
// every value here does. Kept out of line: one copy of the x87 truncation
// sequence keeps the 16-bit code small.
[[gnu::noinline]] double WholePartOfSmall(double x) { return static_cast<double>(static_cast<int32_t>(x)); }

double FloorReal(double x) {
    if (x >= 0) return WholePartOfSmall(x);
    if (x - WholePartOfSmall(x) == 0) return WholePartOfSmall(x);
    return WholePartOfSmall(x) - 1;
}

int16_t Truncate16(double x) { return static_cast<int16_t>(static_cast<int32_t>(x)); }

constexpr double FirstGregorianCount = -145068;  // 15 October 1582 as written
constexpr double FirstGregorianDay = -145078;    // the day number of that date
constexpr double JulianDayShift = 2444239;

}  // namespace

double DateToDayNumber(int16_t year, int16_t month, int16_t day) {
    double y = year < 0 ? year + 1 : year;
    double m = month;
    if (month < 3) {
        m = month + 12;
        y = y - 1;
    }
    double j = FloorReal(365.25 * y) + WholePartOfSmall(30.6001 * (m + 1)) + day - 723244;
    if (j < FirstGregorianCount) return j;
    double a = FloorReal(y / 100);
    double b = 2 - a + FloorReal(a / 4);
    return j + b;
}

void DayNumberToDate(double dayNumber, int16_t& year, int16_t& month, int16_t& day) {
    double i = WholePartOfSmall(dayNumber + JulianDayShift);
    double b = i;
    if (dayNumber >= FirstGregorianDay) {
        double a = FloorReal((i - 1867216.25) / 36524.25);
        b = i + 1 + a - FloorReal(a / 4);
    }
    double c = b + 1524;
    double d = WholePartOfSmall((c - 122.1) / 365.25);
    double e = WholePartOfSmall(365.25 * d);
    double g = WholePartOfSmall((c - e) / 30.6001);
    day = Truncate16((c - e) - WholePartOfSmall(30.6001 * g));
    month = g > 13.5 ? Truncate16(g - 13) : Truncate16(g - 1);
    int16_t y = month > 2 ? Truncate16(d - 4716) : Truncate16(d - 4715);
    year = y < 1 ? static_cast<int16_t>(y - 1) : y;
}

int16_t DayOfWeek(double dayNumber) {
    double x = dayNumber;
    while (x > 28000) x = x - 28000;
    while (x < 0) x = x + 28000;
    return static_cast<int16_t>((static_cast<int32_t>(x) + 1) % 7);
}
