// ZEMBRIX's fixed console texts, as bytes, for the unit tests of its flows.
#pragma once
#include <string>

#include "fake_run.h"

namespace zembrix_texts {

const std::string Header =
    Lines({"", "ZEMBRIX, a DOS utility rebuilt. Suite Team, (Ver. 1.1b) Thu 11-Dec-03",
           "DOS Utility Suite project: four classic tools rebuilt for DOSBox and Linux.",
           "Internet email address: team@x.test  World Wide Web: http://dos-suite.example", ""});

// Box drawing of code page 437: \xB3 vertical bar, \xC0 corner, \xC4 horizontal bar.
const std::string Usage = Lines({
    "Usage:",
    "ZEMBRIX [/b] [/m###] [/o] [/s] StartAddressInHex EndAddressInHex",
    "          \xB3    \xB3       \xB3    \xB3",
    "          \xB3    \xB3       \xB3    \xC0\xC4 Scandinavian (Finnish) character set",
    "          \xB3    \xB3       \xC0\xC4 Omit the offset information from the output",
    "          \xB3    \xC0\xC4 Minimum number of characters considered a word (default 4)",
    "          \xC0\xC4 Batch mode, no headers or footers",
});

const std::string Help = Usage + Lines({
    "",
    "Finds the strings embedded in the computer's memory. A string is defined",
    "as starting with a letter.  The body of the string can contain letters,",
    "digits, and the special characters hyphen (-), underscore (_), and",
    "apostrophe (').",
    "",
    "The starting address and the ending address must be given as hexadecimals",
    "ranging from $00000 to $FFFFF.",
    "",
    "If the output is redirected to a file with > redirection or piped with |,",
    "the program's messages will still be written to the screen (the standard",
    "output device).",
});

const std::string Notice = "The output has been written to the redirected destination\r\n";

// The fake's clock stands still at 14:05:09.00 on Thursday, 11 December 2003.
inline std::string Footer(const std::string& time = "14:05:09", const std::string& elapsed = "00:00:00.00") {
    return "\r\n DATE: Thu 11-December-2003 " + time + "   ELAPSED: " + elapsed + "\r\n";
}

}  // namespace zembrix_texts
