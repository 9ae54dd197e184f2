// Str255: the suite's one text type, a length byte and up to 255 characters of
// code page 437. Every assignment and concatenation cuts at the capacity, the
// way a length-prefixed string of the original run time did.
#pragma once
#include <stddef.h>
#include <stdint.h>

struct Str255 {
    uint8_t length;
    char chars[255];
};

// A text from a zero-terminated literal, cut at 255 characters.
Str255 Text(const char* literal);

// Appends, cutting at `capacity` (255 unless a smaller text is being built).
void Append(Str255& text, char c, int capacity = 255);
void Append(Str255& text, const Str255& tail, int capacity = 255);
void Append(Str255& text, const char* tail, int capacity = 255);

// Characters are numbered from 1, as in the texts' own conventions.
inline uint8_t CharAt(const Str255& text, int position) {
    return static_cast<uint8_t>(text.chars[position - 1]);
}
// `count` characters from `position` (1-based); fewer when the text is shorter.
Str255 Copy(const Str255& text, int position, int count);

bool operator==(const Str255& a, const Str255& b);
inline bool operator!=(const Str255& a, const Str255& b) { return !(a == b); }

// Decimal form of a signed value: no blanks, no leading zeros, "-" when negative.
Str255 DecimalText(int32_t value);
