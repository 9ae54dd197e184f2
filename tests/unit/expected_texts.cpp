// Reads tests/texts/<module>.txt as tests/texts_data.py does (the format:
// tests/texts/README.md). The build passes the folder as SUITE_TEXTS_DIR.
#include "expected_texts.h"

#include <ctype.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

bool IsNameChar(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_'; }

bool IsName(const std::string& text) {
    if (text.empty() || isdigit(static_cast<unsigned char>(text[0]))) return false;
    for (char c : text)
        if (!IsNameChar(c)) return false;
    return true;
}

// A form cut at its placeholders: one more part than there are placeholders.
std::vector<std::string> Split(const std::string& form) {
    std::vector<std::string> parts(1);
    for (size_t at = 0; at < form.size(); ++at) {
        if (form[at] == '%' && at + 1 < form.size() && form[at + 1] == 's') {
            parts.emplace_back();
            ++at;
        } else {
            parts.back() += form[at];
            if (form[at] == '%') parts.back() += form[++at];
        }
    }
    return parts;
}

std::string Unescaped(const std::string& part) {
    std::string text;
    for (size_t at = 0; at < part.size(); ++at) {
        text += part[at];
        if (part[at] == '%') ++at;  // %% is one percent sign
    }
    return text;
}

// The form with its first values.size() placeholders taken by the values.
std::string FillFirst(const std::string& form, const std::vector<std::string>& values, const std::string& where,
                      bool asForms) {
    std::vector<std::string> parts = Split(form);
    if (values.size() > parts.size() - 1)
        Fail(where + ": " + std::to_string(values.size()) + " values for " + std::to_string(parts.size() - 1) +
             " placeholders");
    std::string filled = asForms ? parts[0] : Unescaped(parts[0]);
    for (size_t i = 1; i < parts.size(); ++i) {
        if (i <= values.size()) filled += values[i - 1];
        else filled += "%s";
        filled += asForms ? parts[i] : Unescaped(parts[i]);
    }
    return filled;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

ExpectedTexts::ExpectedTexts(const std::string& module)
    : module_(module), path_(std::string(SUITE_TEXTS_DIR) + "/" + module + ".txt") {
    std::ifstream file(path_, std::ios::binary);
    if (!file) Fail(path_ + ": no such texts file");
    std::string line, current;
    for (int number = 1; std::getline(file, line); ++number) {
        const std::string where = path_ + ":" + std::to_string(number);
        if (line.empty() || line[0] == '#') continue;
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
                Fail(where + ": a text line holds a byte other than printable ASCII (write \\xHH)");
        if (line.back() == ' ') Fail(where + ": a blank at the end of the line (write \\x20)");
        if (line[0] == '|') {
            if (current.empty()) Fail(where + ": a line of text before any entry");
            raw_[current].text += line.substr(1) + "\\r\\n";
            continue;
        }
        size_t equals = line.find(" =");
        std::string name = line.substr(0, equals);
        bool entry = equals != std::string::npos && IsName(name) &&
                     (line.size() == equals + 2 || line.compare(equals, 3, " = ") == 0);
        if (!entry) Fail(where + ": neither NAME = TEXT, |TEXT nor a # comment");
        if (raw_.count(name) != 0) Fail(where + ": " + name + " is there already");
        current = name;
        raw_[name] = Raw{line.size() > equals + 3 ? line.substr(equals + 3) : "", number};
    }
}

const std::string& ExpectedTexts::Form(const std::string& name) const {
    auto found = forms_.find(name);
    if (found != forms_.end()) return found->second;
    auto raw = raw_.find(name);
    if (raw == raw_.end()) Fail(path_ + ": no entry " + name);
    if (!resolving_.insert(name).second) Fail(path_ + ": " + name + " refers to itself");
    size_t at = 0;
    std::string form = Parse(raw->second.text, at, "", path_ + ":" + std::to_string(raw->second.line) + ": " + name);
    resolving_.erase(name);
    return forms_[name] = form;
}

// The form of the text from `at` up to one of `stops` (or its end).
std::string ExpectedTexts::Parse(const std::string& text, size_t& at, const char* stops,
                                 const std::string& where) const {
    std::string form;
    while (at < text.size() && std::string(stops).find(text[at]) == std::string::npos) {
        char c = text[at];
        if (c == '\\') {
            char escaped = at + 1 < text.size() ? text[at + 1] : '\0';
            char byte;
            if (escaped == 'x') {
                int high = at + 2 < text.size() ? HexDigit(text[at + 2]) : -1;
                int low = at + 3 < text.size() ? HexDigit(text[at + 3]) : -1;
                if (high < 0 || low < 0) Fail(where + ": \\x takes two hexadecimal digits");
                byte = static_cast<char>(high * 16 + low);
                at += 4;
            } else {
                const std::string from = "\\rnta", to = "\\\r\n\t\a";
                size_t kind = from.find(escaped);
                if (escaped == '\0' || kind == std::string::npos)
                    Fail(where + ": unknown escape \\" + std::string(1, escaped));
                byte = to[kind];
                at += 2;
            }
            form += byte == '%' ? std::string("%%") : std::string(1, byte);
        } else if (c == '%') {
            if (at + 1 >= text.size() || (text[at + 1] != 's' && text[at + 1] != '%'))
                Fail(where + ": % is %s, a placeholder, or %%, a percent sign");
            form += text.substr(at, 2);
            at += 2;
        } else if (c == '{') {
            ++at;
            form += Reference(text, at, where);
        } else {
            form += c;
            ++at;
        }
    }
    return form;
}

// {NAME}, {MODULE.NAME}, and either with |values, after its "{".
std::string ExpectedTexts::Reference(const std::string& text, size_t& at, const std::string& where) const {
    size_t start = at;
    while (at < text.size() && (IsNameChar(text[at]) || text[at] == '.')) ++at;
    std::string name = text.substr(start, at - start), module;
    size_t dot = name.find('.');
    if (dot != std::string::npos) module = name.substr(0, dot), name = name.substr(dot + 1);
    if (!IsName(name) || (dot != std::string::npos && !IsName(module))) Fail(where + ": { takes the name of an entry");
    std::vector<std::string> values;
    while (at < text.size() && text[at] == '|') {
        ++at;
        values.push_back(Parse(text, at, "|}", where));
    }
    if (at >= text.size() || text[at] != '}') Fail(where + ": a reference without its }");
    ++at;
    const ExpectedTexts& texts = module.empty() ? *this : TextsOf(module);
    return FillFirst(texts.Form(name), values, where, true);
}

const std::string& ExpectedTexts::operator[](const std::string& name) const {
    auto found = texts_.find(name);
    if (found != texts_.end()) return found->second;
    const std::string& form = Form(name);
    if (Split(form).size() > 1) Fail(path_ + ": " + name + " has placeholders: give their values");
    return texts_[name] = Unescaped(form);
}

std::string ExpectedTexts::operator()(const std::string& name, std::initializer_list<std::string> values) const {
    const std::string& form = Form(name);
    size_t placeholders = Split(form).size() - 1;
    if (values.size() != placeholders)
        Fail(path_ + ": " + name + " takes " + std::to_string(placeholders) + " values, not " +
             std::to_string(values.size()));
    return FillFirst(form, std::vector<std::string>(values), path_ + ": " + name, false);
}

const ExpectedTexts& TextsOf(const std::string& module) {
    static std::map<std::string, std::unique_ptr<ExpectedTexts>> read;
    std::unique_ptr<ExpectedTexts>& texts = read[module];
    if (!texts) texts = std::make_unique<ExpectedTexts>(module);
    return *texts;
}
