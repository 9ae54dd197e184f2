// The clock as texts and figures: the time of day in seconds, today's date and
// the time of day as the footer of a run shows them, and the two truncating
// divisions that split an elapsed time into fields.
#pragma once
#include "str255.h"

// Seconds since midnight, hundredths included: 0 to 86399.99.
double CurrentTimeSeconds();
// Day name, day, month name and year: "Thu 11-December-2003".
Str255 DateText();
// Hour, minute and second of two digits each: "09:05:07".
Str255 TimeText();

// Int(x / y), truncated toward zero; a zero divisor counts as 1.
double RealQuotient(double x, double y);
// Int(x - RealQuotient(x, y) * y) with y as passed: the sign of x, no fraction.
double RealRemainder(double x, double y);
