// FENDRAK: removes one empty directory whose name may hold blanks.
#pragma once

void Fendrak();
