// FENDRAK: removes one empty directory whose name may hold blanks.
#pragma once

inline constexpr char FendrakVersion[] = "1.1";

void Fendrak();
