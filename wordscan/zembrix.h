// ZEMBRIX: lists the words found in a range of real-mode memory.
#pragma once

inline constexpr char ZembrixVersion[] = "1.1b";

void Zembrix();
