// ZEMBRIX: lists the words found in a range of real-mode memory.
#pragma once

void Zembrix();
