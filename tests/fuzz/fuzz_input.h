// What the fuzzers share: the way an input is cut into a command tail and the
// rest, and the way a failed check becomes a find.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>

// MS-DOS passes at most 126 characters behind the count byte.
constexpr size_t LongestCommandTail = 126;

// The bytes up to the first zero are the command tail (cut to what MS-DOS
// passes); what follows the zero belongs to the fuzzer.
struct TailAndRest {
    std::string tail;
    bool hasRest = false;  // there was a zero byte
    std::string rest;      // the bytes after it
};

inline TailAndRest SplitAtZero(const uint8_t* data, size_t size) {
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t zero = all.find('\0');
    TailAndRest input;
    input.tail = all.substr(0, zero < LongestCommandTail ? zero : LongestCommandTail);
    if (zero != std::string::npos) {
        input.hasRest = true;
        input.rest = all.substr(zero + 1);
    }
    return input;
}

// A failed check stops the fuzzer on the input that broke it.
inline void Require(bool holds) {
    if (!holds) __builtin_trap();
}
