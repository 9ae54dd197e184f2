#include "numbers.h"

namespace {

constexpr uint32_t DigitGuard = uint32_t{1} << 28;

int DigitValue(char c, int base) {
    if (base == 16) return HexDigitIndex(c);
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

}  // namespace

int HexDigitIndex(char c) {
    char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c;
    for (int i = 0; i < 16; ++i)
        if (HexDigits[i] == upper) return i;
    return -1;
}

LongIntResult TextToLongInt(const Str255& text) {
    int n = text.length;
    int i = 1;
    while (i <= n && CharAt(text, i) == ' ') ++i;
    bool negative = false;
    if (i <= n && (CharAt(text, i) == '+' || CharAt(text, i) == '-')) {
        negative = CharAt(text, i) == '-';
        ++i;
    }
    int base = 10;
    if (i <= n && CharAt(text, i) == '$') {
        base = 16;
        ++i;
    }
    if (i > n || DigitValue(static_cast<char>(CharAt(text, i)), base) < 0) return LongIntResult{0, i};

    uint32_t magnitude = 0;
    for (; i <= n; ++i) {
        int digit = DigitValue(static_cast<char>(CharAt(text, i)), base);
        if (digit < 0 || magnitude >= DigitGuard) return LongIntResult{0, i};
        magnitude = magnitude * static_cast<uint32_t>(base) + static_cast<uint32_t>(digit);
    }
    if (base == 10 && magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return LongIntResult{0, n + 1};
    // Two's complement negation in unsigned arithmetic, then the 32 bits as signed.
    uint32_t bits = negative ? 0u - magnitude : magnitude;
    return LongIntResult{static_cast<int32_t>(bits), 0};
}

Str255 CaretLine(int errorPosition) {
    Str255 line;
    line.length = 0;
    for (int i = 1; i < errorPosition; ++i) Append(line, ' ');
    Append(line, '^');
    return line;
}
