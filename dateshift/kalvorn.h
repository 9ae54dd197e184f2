// KALVORN: moves the system date by a number of days.
#pragma once

inline constexpr char KalvornVersion[] = "1.1";

void Kalvorn();
