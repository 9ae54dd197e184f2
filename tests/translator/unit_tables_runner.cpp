// The unit tests' tables (tests/unit/*_cases.h) evaluated by the suite's own
// calendar, number conversion, clock and Str255, printed line by line with
// "ok" or "BAD" against each table's expectation. Built natively and through
// the translator route (tests/translator/test_unit_tables.py); the two
// outputs must be the same bytes. The clock reads the date and time of the
// case being run, from DosGetDate and DosGetTime below.
#include <stdint.h>

#include "calendar.h"
#include "calendar_cases.h"
#include "clock.h"
#include "clock_cases.h"
#include "dos.h"
#include "numbers.h"
#include "numbers_cases.h"
#include "str255.h"
#include "str255_cases.h"
#include "test_output.h"

namespace {

DosDate Today;
DosTime Now;

TestOutput* Out;

void Put(const char* text) { Out->Text(text); }
void Put(int32_t value) { Out->Decimal(value); }
void Put(const Str255& text) { Out->Chars(text.chars, text.length); }
void PutQuoted(const Str255& text) {
    Out->Char('"');
    Put(text);
    Out->Char('"');
}
void Verdict(bool good) { Put(good ? " ok\n" : " BAD\n"); }

bool Same(const Str255& text, const char* literal) { return text == Text(literal); }

void PutDate(int32_t year, int32_t month, int32_t day) {
    Put(year);
    Out->Char('-');
    Put(month);
    Out->Char('-');
    Put(day);
}

void Calendar() {
    for (const DateCase& c : KnownDays) {
        const DayNumber n = DateToDayNumber(c.year, c.month, c.day);
        int16_t y, m, d;
        DayNumberToDate(c.dayNumber, y, m, d);
        Put("calendar ");
        PutDate(c.year, c.month, c.day);
        Put(" -> ");
        Put(n);
        Put(" -> ");
        PutDate(y, m, d);
        Verdict(n == c.dayNumber && y == c.year && m == c.month && d == c.day);
    }
    for (const DateCase& c : DatesAsWritten) {
        const DayNumber n = DateToDayNumber(c.year, c.month, c.day);
        Put("as written ");
        PutDate(c.year, c.month, c.day);
        Put(" -> ");
        Put(n);
        Verdict(n == c.dayNumber);
    }
    for (const SameDayCase& c : SameDays) {
        const DayNumber a = DateToDayNumber(c.year, c.month, c.day);
        const DayNumber b = DateToDayNumber(c.sameYear, c.sameMonth, c.sameDay);
        Put("same day ");
        Put(a);
        Out->Char(' ');
        Put(b);
        Verdict(a == b);
    }
    for (const WeekdayCase& c : Weekdays) {
        const int16_t w = DayOfWeek(c.dayNumber);
        Put("weekday ");
        Put(c.dayNumber);
        Put(" -> ");
        Put(w);
        Verdict(w == c.weekday);
    }
    // Every 997th day of the whole range both ways, the weekdays following on.
    uint32_t sum = 2166136261u;
    int32_t days = 0, bad = 0;
    for (DayNumber n = FirstDay.dayNumber; n <= LastDay.dayNumber; n += 997) {
        int16_t y, m, d;
        DayNumberToDate(n, y, m, d);
        const int16_t w = DayOfWeek(n);
        if (DateToDayNumber(y, m, d) != n || w != (n - FirstDay.dayNumber + 1) % 7) ++bad;
        sum = Mix(Mix(Mix(Mix(sum, static_cast<uint32_t>(y)), static_cast<uint32_t>(m)), static_cast<uint32_t>(d)),
                  static_cast<uint32_t>(w));
        ++days;
    }
    Put("sweep ");
    Put(days);
    Put(" days ");
    Out->Hex(sum);
    Verdict(bad == 0);
}

void Numbers() {
    for (const NumberCase& c : NumberCases) {
        const LongIntResult r = TextToLongInt(Text(c.text));
        Put("number ");
        PutQuoted(Text(c.text));
        Put(" -> ");
        Put(r.errorPosition == 0 ? r.value : 0);
        Out->Char(' ');
        Put(r.errorPosition);
        Verdict(r.errorPosition == c.errorPosition && (c.errorPosition != 0 || r.value == c.value));
    }
    uint32_t sum = 2166136261u;
    for (int c = 0; c < 256; ++c) sum = Mix(sum, static_cast<uint32_t>(HexDigitIndex(static_cast<char>(c))));
    Put("hex digits ");
    Out->Hex(sum);
    Out->Char('\n');
    for (int position = 1; position <= 12; position += 11) {
        Put("caret ");
        PutQuoted(CaretLine(position));
        Out->Char('\n');
    }
}

void Clock() {
    for (const ClockDateCase& c : ClockDates) {
        Today = DosDate{c.year, static_cast<uint8_t>(c.month), static_cast<uint8_t>(c.day),
                        static_cast<uint8_t>(DayOfWeek(DateToDayNumber(c.year, c.month, c.day)))};
        const Str255 text = DateText();
        Put("date ");
        PutQuoted(text);
        Verdict(Same(text, c.text));
    }
    for (const ClockTimeCase& c : ClockTimes) {
        Now = DosTime{static_cast<uint8_t>(c.hour), static_cast<uint8_t>(c.minute), static_cast<uint8_t>(c.second),
                      static_cast<uint8_t>(c.hundredths)};
        const Str255 text = TimeText();
        const Hundredths seconds = CurrentTimeSeconds();
        Put("time ");
        PutQuoted(text);
        Out->Char(' ');
        Put(seconds.hundredths);
        Verdict(Same(text, c.text) && seconds.hundredths == c.secondsHundredths);
    }
    for (const ClockDivisionCase& c : ClockDivisions) {
        const Hundredths x{c.x}, y{c.y};
        const int32_t q = RealQuotient(x, y).hundredths, r = RealRemainder(x, y).hundredths;
        Put("division ");
        Put(c.x);
        Out->Char(' ');
        Put(c.y);
        Put(" -> ");
        Put(q);
        Out->Char(' ');
        Put(r);
        Verdict(q == c.quotient && r == c.remainder);
    }
}

void Strings() {
    for (const AppendCase& c : AppendCases) {
        Str255 text = Text(c.start), byText = Text(c.start), byChar = Text(c.start);
        for (int i = 0; i < c.times; ++i) {
            Append(text, c.tail, c.capacity);
            Append(byText, Text(c.tail), c.capacity);
            for (const char* p = c.tail; *p != '\0'; ++p) Append(byChar, *p, c.capacity);
        }
        const Str255 ending = Text(c.ending);
        const Str255 end = Copy(text, text.length - ending.length + 1, ending.length);
        Put("append ");
        Put(text.length);
        Out->Char(' ');
        PutQuoted(end);
        Verdict(text.length == c.length && end == ending && byText == text && byChar == text);
    }
    for (const CopyCase& c : CopyCases) {
        const Str255 part = Copy(Text(c.text), c.position, c.count);
        Put("copy ");
        PutQuoted(part);
        Verdict(Same(part, c.part));
    }
    for (const DecimalCase& c : DecimalCases) {
        const Str255 text = DecimalText(c.value);
        Put("decimal ");
        Put(text);
        Verdict(Same(text, c.text));
    }
    for (const EqualCase& c : EqualCases) {
        const bool equal = Text(c.a) == Text(c.b), unequal = Text(c.a) != Text(c.b);
        Put("equal ");
        Put(equal ? "yes" : "no");
        Verdict(equal == c.equal && unequal != c.equal);
    }
}

}  // namespace

DosDate DosGetDate() { return Today; }
DosTime DosGetTime() { return Now; }

extern "C" int TestMain() {
    TestOutput out;
    Out = &out;
    Calendar();
    Numbers();
    Clock();
    Strings();
    Put("end\n");
    return 0;
}
