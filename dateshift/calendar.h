// Day numbers and calendar dates, Julian up to 4 October 1582 and Gregorian
// from 15 October 1582. Day 1 is 1 January 1980; a day number plus 2444239 is
// the astronomical Julian Day Number. Years BC are negative, with no year 0.
// Exact from 1 January 4713 BC to 31 December 32767.
#pragma once
#include <stdint.h>

// A day number is a whole number of days, so it is held as an integer.
using DayNumber = int32_t;

DayNumber DateToDayNumber(int16_t year, int16_t month, int16_t day);
void DayNumberToDate(DayNumber dayNumber, int16_t& year, int16_t& month, int16_t& day);
// 0 is Sunday ... 6 Saturday.
int16_t DayOfWeek(DayNumber dayNumber);
