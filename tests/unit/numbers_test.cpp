/*
 * Runs every NumberCases entry through TextToLongInt, comparing the error position in each and the
 * value only where that position is 0.
 */
#include <gtest/gtest.h>

#include "numbers.h"
#include "numbers_cases.h"

namespace {

TEST(TextToLongInt, ConvertsOrNamesTheFirstBadCharacter) {
    for (const NumberCase& c : NumberCases) {
        LongIntResult result = TextToLongInt(Text(c.text));
        EXPECT_EQ(result.errorPosition, c.errorPosition) << '"' << c.text << '"';
        if (c.errorPosition == 0) {
            EXPECT_EQ(result.value, c.value) << '"' << c.text << '"';
        }
    }
}

}  // namespace
