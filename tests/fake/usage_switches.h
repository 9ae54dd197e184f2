// The switches a usage line names ("ZEMBRIX [/b] [/m###] ..."), as a test
// types them: the first two characters, then a number, 2, where the line shows
// "###". The tests that go over every switch take them from here, so that a
// switch added to the usage line reaches them by itself.
#pragma once
#include <regex>
#include <string>
#include <vector>

inline std::vector<std::string> UsageSwitches(const std::string& usageLine) {
    std::vector<std::string> switches;
    const std::regex named(R"(\[(/[^\]]+)\])");
    for (std::sregex_iterator at(usageLine.begin(), usageLine.end(), named), end; at != end; ++at) {
        const std::string written = (*at)[1];
        switches.push_back(written.substr(0, 2) + (written.find('#') != std::string::npos ? "2" : ""));
    }
    return switches;
}
