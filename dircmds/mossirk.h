// MOSSIRK: goes to one directory whose name may hold blanks, switching the
// current drive first when the name starts with a drive letter and a colon.
#pragma once

inline constexpr char MossirkVersion[] = "1.1";

void Mossirk();
