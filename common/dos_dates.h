// The dates MS-DOS can hold: 1 January 1980 to 31 December 2099, real
// calendar days only. Set-date requests outside them are refused (AL FFh).
// Every platform that answers the request itself (Linux, the test fake) asks
// this one rule.
#pragma once

constexpr bool IsGregorianLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

constexpr bool DosHoldsDate(int year, int month, int day) {
    constexpr int MonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1) return false;
    return day <= MonthLength[month - 1] + (month == 2 && IsGregorianLeapYear(year) ? 1 : 0);
}
