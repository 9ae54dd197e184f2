#include <gtest/gtest.h>

#include <string>

#include "directory_argument.h"

namespace {

std::string Plain(const Str255& text) { return std::string(text.chars, text.length); }

Str255 FromString(const std::string& s) {
    Str255 text;
    text.length = 0;
    for (char c : s) Append(text, c);
    return text;
}

struct TailCase {
    const char* tail;
    const char* name;
};

// Every command tail spelled out: the double quotes, blanks and their places
// are the point of each row.
TEST(ExtractDirectoryName, DoubleQuoteRuleUnquotedTrailingBlanksDropped) {
    const TailCase cases[] = {
        {"  ", ""},                               // two blanks: no name at all
        {" My dir", "My dir"},                    // blank, My dir
        {"   My dir  ", "  My dir"},              // the first character and the trailing blanks go
        {" EMPTY ", "EMPTY"},                     // FENDRAK EMPTY >LOG: the shell leaves the blank
        {" D: ", "D:"},                           // MOSSIRK D: >LOG
        {" SUB\\ ", "SUB\\"},                     // only blanks go
        {" SUB\t", "SUB\t"},                      // ... not other control characters
        {" \"My dir  ", "\"My dir"},              // a lone quote does not keep them
        {" x \"My dir \" ", "My dir "},           // quotes keep them inside, not outside
        {" \"My dir\"", "My dir"},                // blank, quote, My dir, quote
        {" x \"My dir\" y", "My dir"},            // text outside the quotes is dropped
        {" \"My dir", "\"My dir"},                // a lone quote stays in the name
        {"\"abc", "abc"},                         // ... unless it is the first character
        {" \"a\"b\"", "a\"b"},                    // between the first and the last quote
        {" \"\"", ""},                            // two adjacent quotes: empty name
        {" /?", "/?"},                            // not a help request: a name
        {"x", ""},                                // one character other than a blank
        {" \"  My dir \"", "  My dir "},          // blanks inside the quotes stay
        {" my DIR", "my DIR"},                    // no change of case
        {" *.?", "*.?"},                          // wildcards untouched
        {"\"\"", ""},                             // the quotes at positions 1 and 2
        {" \"x\"\"", "x\""},                      // the last quote closes, not the second
    };
    for (const TailCase& c : cases) EXPECT_EQ(Plain(ExtractDirectoryName(Text(c.tail))), c.name) << '[' << c.tail << ']';
}

TEST(ExtractDirectoryName, LongestTailKeepsEveryCharacter) {
    std::string tail = " " + std::string(125, 'a');
    EXPECT_EQ(Plain(ExtractDirectoryName(FromString(tail))), std::string(125, 'a'));
    std::string quoted = " \"" + std::string(123, 'b') + "\"";
    EXPECT_EQ(Plain(ExtractDirectoryName(FromString(quoted))), std::string(123, 'b'));
}

TEST(HelpTest, OnlyAnEmptyTailOrOneBlank) {
    const std::pair<const char*, bool> cases[] = {
        {"", true}, {" ", true}, {"  ", false}, {"\t", false}, {" /?", false}, {"x", false}, {" \"\"", false},
    };
    for (auto [tail, help] : cases) EXPECT_EQ(IsHelpRequest(Text(tail)), help) << '[' << tail << ']';
}

}  // namespace
