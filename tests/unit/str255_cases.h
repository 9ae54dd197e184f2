// Str255's cases, read by the unit tests (str255_test.cpp) and by the runner
// of the translator tests (tests/translator/unit_tables_runner.cpp), which
// evaluates them on the 8086 too: plain tables, freestanding C++.
#pragma once
#include <stdint.h>

// Text(start), then Append(tail, capacity) `times` times: the length and the
// text it ends with (its last 12 characters at most).
struct AppendCase {
    const char* start;
    const char* tail;
    int capacity;
    int times;
    int length;
    const char* ending;
};

inline constexpr AppendCase AppendCases[] = {
    {"abc", "def", 255, 1, 6, "abcdef"},
    {"abc", "def", 5, 1, 5, "abcde"},
    {"abc", "def", 2, 1, 3, "abc"},                 // already past the capacity: nothing is added
    {"", "", 255, 1, 0, ""},
    {"", "0123456789", 255, 30, 255, "345678901234"},  // every text stops at 255 characters
    {"x", "0123456789", 100, 30, 100, "789012345678"},
    {"", "a", 255, 256, 255, "aaaaaaaaaaaa"},
};

// Copy(text, position, count).
struct CopyCase {
    const char* text;
    int position, count;
    const char* part;
};

inline constexpr CopyCase CopyCases[] = {
    {"Hello", 1, 3, "Hel"}, {"Hello", 4, 5, "lo"}, {"Hello", 5, 1, "o"}, {"Hello", 6, 1, ""},
    {"Hello", 2, 0, ""},    {"", 1, 4, ""},        {"Hello", 1, 255, "Hello"},
};

struct DecimalCase {
    int32_t value;
    const char* text;
};

inline constexpr DecimalCase DecimalCases[] = {
    {0, "0"},           {1, "1"},           {-1, "-1"},          {9, "9"},
    {10, "10"},         {-10, "-10"},       {32767, "32767"},    {-32768L, "-32768"},
    {65536L, "65536"},  {-123456789L, "-123456789"},             {2147483647L, "2147483647"},
    {-2147483647L - 1, "-2147483648"},
};

struct EqualCase {
    const char* a;
    const char* b;
    bool equal;
};

inline constexpr EqualCase EqualCases[] = {
    {"", "", true}, {"abc", "abc", true}, {"abc", "abd", false}, {"abc", "ab", false}, {"", "a", false},
};
