// English month and day names, as every date the suite writes shows them.
#pragma once

inline constexpr const char* MonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                               "July",    "August",   "September", "October", "November", "December"};
// Three letters a day, Sunday first: day w starts at position 3w + 1.
inline constexpr const char* DayNamesText = "SunMonTueWedThuFriSat";
