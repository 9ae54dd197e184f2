#include "clock.h"

#include <stdint.h>

#include "date_words.h"
#include "dos.h"

namespace {

// A field of the time text: two characters, the value's digits with a "0"
// before a single one, cut there; the values the clock gives (0 to 59) always
// fit, and of a byte's three digits the field keeps the first two.
void AppendTwoDigits(Str255& text, int value) {
    if (value >= 100) value /= 10;
    Append(text, static_cast<char>('0' + value / 10));
    Append(text, static_cast<char>('0' + value % 10));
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
    Str255 text;
    text.length = 0;
    AppendTwoDigits(text, now.hour);
    Append(text, ':');
    AppendTwoDigits(text, now.minute);
    Append(text, ':');
    AppendTwoDigits(text, now.second);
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
