// The programs' expected texts, read from the data files of tests/texts/ (their
// format: tests/texts/README.md), the ones the Python tests read too.
//
//     const ExpectedTexts& texts = TextsOf("dircmds");
//     texts["FENDRAK_HELP"]                  a text without placeholders
//     texts("not_removed", {"MY DIR"})       one with them, filled in order
//
// A file or an entry that cannot be read, or a wrong number of values, throws
// std::runtime_error, which fails the test that asked.
#pragma once
#include <initializer_list>
#include <map>
#include <set>
#include <string>

class ExpectedTexts {
public:
    explicit ExpectedTexts(const std::string& module);

    const std::string& operator[](const std::string& name) const;
    std::string operator()(const std::string& name, std::initializer_list<std::string> values) const;

    // The entry's text with %s for its placeholders and %% for a percent sign.
    const std::string& Form(const std::string& name) const;

private:
    struct Raw {
        std::string text;
        int line;
    };
    std::string module_, path_;
    std::map<std::string, Raw> raw_;
    mutable std::map<std::string, std::string> forms_, texts_;
    mutable std::set<std::string> resolving_;

    std::string Parse(const std::string& text, size_t& at, const char* stops, const std::string& where) const;
    std::string Reference(const std::string& text, size_t& at, const std::string& where) const;
};

// The texts of tests/texts/<module>.txt, read once.
const ExpectedTexts& TextsOf(const std::string& module);
