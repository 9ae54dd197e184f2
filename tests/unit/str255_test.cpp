/*
 * Runs the tables of str255_cases.h through Append, Copy, DecimalText and the two comparison
 * operators, turning most results into std::string to compare them.
 */
#include <gtest/gtest.h>

#include <string>

#include "str255.h"
#include "str255_cases.h"

namespace {

std::string AsString(const Str255& text) { return std::string(text.chars, text.length); }

TEST(Str255, AppendCutsAtTheCapacity) {
    for (const AppendCase& c : AppendCases) {
        Str255 text = Text(c.start);
        for (int i = 0; i < c.times; ++i) Append(text, c.tail, c.capacity);
        std::string ending = c.ending;
        EXPECT_EQ(text.length, c.length) << c.start << " + " << c.times << " x " << c.tail;
        // Only the end is compared: 25 whole appends of ten digits and five more characters make
        // 255, ending in 4. An ending must not be longer than its text, or substr throws.
        EXPECT_EQ(AsString(text).substr(AsString(text).size() - ending.size()), ending) << c.start;
        // The same through the other two forms of Append.
        Str255 byText = Text(c.start), byChar = Text(c.start);
        for (int i = 0; i < c.times; ++i) {
            Append(byText, Text(c.tail), c.capacity);
            // The capacity is checked per character here: "abc" with "def" and capacity 5 takes d
            // and e, then drops f.
            for (const char* p = c.tail; *p != '\0'; ++p) Append(byChar, *p, c.capacity);
        }
        EXPECT_EQ(byText, text);
        EXPECT_EQ(byChar, text);
    }
}

TEST(Str255, CopyTakesWhatTheTextHolds) {
    for (const CopyCase& c : CopyCases)
        EXPECT_EQ(AsString(Copy(Text(c.text), c.position, c.count)), c.part) << c.text << ' ' << c.position;
}

TEST(Str255, DecimalTextOfEverySize) {
    for (const DecimalCase& c : DecimalCases) EXPECT_EQ(AsString(DecimalText(c.value)), c.text);
}

TEST(Str255, EqualityComparesLengthAndCharacters) {
    for (const EqualCase& c : EqualCases) {
        EXPECT_EQ(Text(c.a) == Text(c.b), c.equal) << c.a << " == " << c.b;
        EXPECT_EQ(Text(c.a) != Text(c.b), !c.equal) << c.a << " != " << c.b;
    }
}

}  // namespace
