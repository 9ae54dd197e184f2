#include "clock.h"

#include <stdint.h>

#include "date_words.h"
#include "dos.h"

namespace {

// The time text is built from fields of this size, cut there; the values the
// clock gives (0 to 59) always fit them.
constexpr int TimeFieldCapacity = 2;

Str255 TwoDigits(int value) {
    Str255 field;
    field.length = 0;
    if (value < 10) Append(field, '0', TimeFieldCapacity);
    Append(field, DecimalText(value), TimeFieldCapacity);
    return field;
}

}  // namespace

Hundredths CurrentTimeSeconds() {
    DosTime now = DosGetTime();
    return WholeSeconds((int32_t{now.hour} * 3600 + int32_t{now.minute} * 60) + now.second) +
           Hundredths{now.hundredths};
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

// Both are held in hundredths, so the quotient of the two counts is x / y itself.
Hundredths RealQuotient(Hundredths x, Hundredths y) {
    if (y.hundredths == 0) y = WholeSeconds(1);
    return WholeSeconds(x.hundredths / y.hundredths);
}

Hundredths RealRemainder(Hundredths x, Hundredths y) {
    Hundredths rest = x - Hundredths{WholePart(RealQuotient(x, y)) * y.hundredths};
    return WholeSeconds(WholePart(rest));
}
