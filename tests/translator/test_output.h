// Output of the translator tests' programs, the same source for both builds:
// text collected in a buffer and handed to TestWrite (INT 21h on DOS, stdout
// natively), so that the two builds write the same bytes in the same calls.
// Freestanding: no library, and every value printed goes through 32-bit
// unsigned arithmetic, which means the same with a 16- or a 32-bit int.
#pragma once
#include <stdint.h>

extern "C" void TestWrite(const char* text, uint16_t count);
extern "C" int TestMain();

class TestOutput {
public:
    ~TestOutput() { Flush(); }
    void Char(char c) {
        if (used_ == sizeof buffer_) Flush();
        buffer_[used_++] = c;
    }
    void Text(const char* s) {
        while (*s != '\0') Char(*s++);
    }
    void Chars(const char* s, int count) {
        for (int i = 0; i < count; ++i) Char(s[i]);
    }
    void Hex(uint32_t value) {
        for (int shift = 28; shift >= 0; shift -= 4) Char("0123456789ABCDEF"[(value >> shift) & 15u]);
    }
    void Decimal(int32_t value) {
        char digits[11];
        int count = 0;
        uint32_t rest = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
        do {
            digits[count++] = static_cast<char>('0' + rest % 10u);
            rest /= 10u;
        } while (rest != 0);
        if (value < 0) Char('-');
        while (count > 0) Char(digits[--count]);
    }
    void Flush() {
        if (used_ > 0) TestWrite(buffer_, used_);
        used_ = 0;
    }

private:
    char buffer_[128];
    uint16_t used_ = 0;
};

// A 32-bit mix of the values seen (FNV-1a's step): one checksum for many results.
inline uint32_t Mix(uint32_t sum, uint32_t value) { return (sum ^ value) * 16777619u; }
