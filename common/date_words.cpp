#include "date_words.h"

namespace {

constexpr const char* MonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
// Three letters a day, Sunday first: day w starts at position 3w + 1.
constexpr const char* DayNamesText = "SunMonTueWedThuFriSat";

}  // namespace

Str255 DateWords(uint8_t dayOfWeek, int day, int month, int year) {
    Str255 text = Copy(Text(DayNamesText), dayOfWeek * 3 + 1, 3);
    Append(text, ' ');
    Append(text, DecimalText(day));
    Append(text, '-');
    // No month name for a month outside 1 to 12.
    if (month >= 1 && month <= 12) Append(text, MonthNames[month - 1]);
    Append(text, '-');
    Append(text, DecimalText(year));
    return text;
}
