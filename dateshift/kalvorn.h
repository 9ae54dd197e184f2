// KALVORN: moves the system date by a number of days.
#pragma once

void Kalvorn();
