// ZEMBRIX's command line: the switches, the two hexadecimal addresses, and the
// messages that end a run whose command line cannot be used.
#pragma once
#include <stdint.h>

#include "str255.h"

// Reads every switch into the settings; a bad one ends the run with its message.
void ParseSwitches();
// The "/m" number, 2 to MaxWordLength; anything else ends the run.
int16_t ParseMinimumLength(Str255 valueText);
// The first two parameters that are not switches, both checked, start first.
void ReadAddressArguments();
// Ends the run unless the text is empty or one to five hexadecimal digits,
// with or without a leading "$".
void CheckHexAddress(Str255 addressText);
int32_t HexValue(const Str255& addressText);
// 0 to 15; 0 for a character that is no hexadecimal digit.
int HexDigitValue(char c);

// The message as a line on the console, the bell, the end of the run.
[[noreturn]] void ErrorHalt(const Str255& message);
void WriteUsage();
void WriteHelp();
