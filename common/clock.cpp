#include "clock.h"

#include <stdint.h>

#include "date_words.h"
#include "dos.h"

namespace {

// The time text is built from fields of this size; the values the clock gives
// never fill them.
constexpr int TimeFieldCapacity = 2;

constexpr double TwoPower31 = 2147483648.0;
constexpr double TwoPower52 = 4503599627370496.0;

// The whole part, toward zero, over the whole range of a double and without
// 64-bit integers: below 2^31 one conversion does it, from 2^52 on every value
// is already whole, and in between the high and low halves are cut apart.
double WholePartOfAnyDouble(double x) {
    double magnitude = x < 0 ? -x : x;
    if (magnitude < TwoPower31) return static_cast<double>(static_cast<int32_t>(x));
    if (!(magnitude < TwoPower52)) return x;  // whole already, or not a number
    double high = static_cast<double>(static_cast<int32_t>(magnitude / TwoPower31)) * TwoPower31;
    double whole = high + static_cast<double>(static_cast<int32_t>(magnitude - high));
    return x < 0 ? -whole : whole;
}

Str255 TwoDigits(int value) {
    Str255 field;
    field.length = 0;
    if (value < 10) Append(field, '0', TimeFieldCapacity);
    Append(field, DecimalText(value), TimeFieldCapacity);
    return field;
}

}  // namespace

double CurrentTimeSeconds() {
    DosTime now = DosGetTime();
    return ((static_cast<double>(now.hour) * 3600 + static_cast<double>(now.minute) * 60) +
            static_cast<double>(now.second)) +
           static_cast<double>(now.hundredths) / 100;
}

Str255 DateText() {
    DosDate today = DosGetDate();
    return DateWords(today.dayOfWeek, today.day, today.month, today.year);
}

Str255 TimeText() {
    DosTime now = DosGetTime();
    Str255 text = TwoDigits(now.hour);
    Append(text, ':');
    Append(text, TwoDigits(now.minute));
    Append(text, ':');
    Append(text, TwoDigits(now.second));
    return text;
}

double RealQuotient(double x, double y) {
    if (y == 0) y = 1;
    return WholePartOfAnyDouble(x / y);
}

double RealRemainder(double x, double y) {
    return WholePartOfAnyDouble(x - RealQuotient(x, y) * y);
}
