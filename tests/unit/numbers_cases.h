// The cases of the text-to-number conversion, read by the unit tests
// (numbers_test.cpp) and by the runner of the translator tests
// (tests/translator/unit_tables_runner.cpp), which evaluates them on the 8086
// too: a plain table, freestanding C++.
#pragma once
#include <stdint.h>

struct NumberCase {
    const char* text;
    int32_t value;
    int errorPosition;
};

inline constexpr NumberCase NumberCases[] = {
    {"0", 0, 0},
    {"+365", 365, 0},
    {"-0", 0, 0},
    {"  42", 42, 0},
    {"$1F", 31, 0},
    {"$1f", 31, 0},
    {"-$10", -16, 0},
    {"$FFFFFFFF", -1, 0},
    {"$7FFFFFFF", 2147483647, 0},
    {"$80000000", INT32_MIN, 0},
    {"2147483647", 2147483647, 0},
    {"-2147483648", INT32_MIN, 0},
    {"", 0, 1},                 // ends too early: one past the end
    {"+", 0, 2},
    {"-", 0, 2},
    {"$", 0, 2},
    {"+$", 0, 3},
    {"x", 0, 1},
    {"12x", 0, 3},
    {"1 2", 0, 2},
    {"$G", 0, 2},
    {"1F", 0, 2},               // hexadecimal letters need the dollar sign
    {"99999999999", 0, 10},     // 999999999 >= 2^28 before the tenth digit
    {"268435455", 268435455, 0},
    {"2684354560", 0, 10},      // the value so far is 2^28 exactly: the guard takes the digit
    {"2147483648", 0, 11},      // one past the largest value: after the last digit
    {"-2147483649", 0, 12},
    {"$FFFFFFFFF", 0, 10},      // ninth hexadecimal digit meets the guard
    {"$10000000", 0x10000000, 0},
};
