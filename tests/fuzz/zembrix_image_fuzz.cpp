// libFuzzer target: ZEMBRIX's whole flow on the fake machine with a command
// tail and a memory image together, and its output checked against the image.
//
// Input: the tail up to the first zero byte; then a byte S, the image lies S
// bytes below the start address the tail gives (at 0 when it gives none, or
// when that is below 0), so that every range it asks for meets the image;
// then a byte whose bit 0 sends standard output to a file instead of the
// console; the rest is the image. Memory below it holds zeros, past it FFh.
//
// Checks, on top of the sanitizers: exit code 0; no line longer than 79
// characters on standard output or the console; every address of the range
// given read once, in ascending order, and nothing else; every result line a
// word of the image inside that range, its terminator inside too, in
// ascending order. The range and the switches are what ZEMBRIX's own routines
// read from the tail (parsed_command_line.h). Before any input, each switch
// that ZEMBRIX's usage line names runs on a seed image.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fake_dos.h"
#include "fuzz_input.h"
#include "parsed_command_line.h"
#include "usage_switches.h"
#include "zembrix.h"

namespace {

constexpr size_t LongestLine = 79;
constexpr size_t OffsetWidth = 8;  // "$XXXXX: "
constexpr int64_t AddressSpace = 0x100000;

// The lines of a text, each without its CR LF; text after the last CR LF is
// a line too (the bell of an error is written without one).
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    if (at < text.size()) lines.push_back(text.substr(at));
    return lines;
}

void RequireShortLines(const std::string& text) {
    for (const std::string& line : LinesOf(text)) Require(line.size() <= LongestLine);
}

bool IsLetter(uint8_t c, bool scandinavian) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (scandinavian && (c == 0x84 || c == 0x86 || c == 0x8E || c == 0x8F || c == 0x94 || c == 0x99));
}

bool IsBody(uint8_t c, bool scandinavian) {
    return IsLetter(c, scandinavian) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '\'';
}

// A letter, then letters, digits, hyphens, underscores and apostrophes.
bool IsWord(const std::string& text, bool scandinavian) {
    return !text.empty() && IsLetter(static_cast<uint8_t>(text[0]), scandinavian) &&
           std::all_of(text.begin(), text.end(), [&](char c) { return IsBody(static_cast<uint8_t>(c), scandinavian); });
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

struct Scan {
    const FakeMachine& machine;
    int64_t start, end;
    bool scandinavian;

    uint8_t At(int64_t address) const {
        return static_cast<size_t>(address) < machine.memory.size() ? machine.memory[static_cast<size_t>(address)] : 0xFF;
    }
    bool HoldsAt(int64_t address, const std::string& word) const {
        for (size_t i = 0; i < word.size(); ++i)
            if (At(address + static_cast<int64_t>(i)) != static_cast<uint8_t>(word[i])) return false;
        return true;
    }

    // "$XXXXX: word": XXXXX the five low digits of the address before the
    // word, so its terminator lies at XXXXX + length + 1. A word of the
    // longest length kept may have been cut: the offset then counts the
    // dropped characters, which lie between the kept ones and the terminator.
    // Returns the terminator's address.
    int64_t CheckWithOffset(const std::string& line) const {
        Require(line.size() > OffsetWidth && line[0] == '$' && line[6] == ':' && line[7] == ' ');
        Require(std::all_of(line.begin() + 1, line.begin() + 6, IsHexDigit));
        const std::string word = line.substr(OffsetWidth);
        Require(IsWord(word, scandinavian));
        const int64_t length = static_cast<int64_t>(word.size());
        const int64_t terminator = (std::stol(line.substr(1, 5), nullptr, 16) + length + 1) % AddressSpace;
        Require(terminator <= end && !IsBody(At(terminator), scandinavian));
        const bool mayBeCut = word.size() == LongestLine - OffsetWidth;
        int64_t first = terminator - length;
        while (first >= start && !HoldsAt(first, word)) {
            Require(mayBeCut && IsBody(At(first + length - 1), scandinavian));
            --first;
        }
        Require(first >= start);
        return terminator;
    }

    // Without offsets: the word somewhere after the previous one, its
    // terminator inside the range. Returns the address after the word.
    int64_t CheckWithoutOffset(const std::string& word, int64_t from) const {
        Require(IsWord(word, scandinavian));
        const int64_t length = static_cast<int64_t>(word.size());
        for (int64_t first = from; first + length <= end; ++first)
            if (HoldsAt(first, word)) return first + length;
        Require(false);
        return 0;
    }
};

// The checks are not what the fuzzer should steer by, and they look at every
// address read: left out of the coverage instrumentation, runs are faster.
__attribute__((no_sanitize("coverage"))) void CheckResults(const FakeMachine& machine,
                                                           const ZembrixRequest& request) {
    if (!request.addressesUnderstood) {  // a command-line error: its bell, nothing scanned
        Require(machine.output == request.output && machine.memoryReads.empty());
        return;
    }
    const std::vector<std::string> lines = LinesOf(machine.output);
    Require(machine.output.empty() || machine.output.substr(machine.output.size() - 2) == "\r\n");
    if (!request.scans) {  // the help
        Require(lines.empty() && machine.memoryReads.empty());
        return;
    }
    const Scan scan{machine, request.scan.startAddress, request.scan.endAddress, request.scan.scandinavianMode};
    Require(static_cast<int64_t>(machine.memoryReads.size()) == scan.end - scan.start + 1);
    for (size_t i = 0; i < machine.memoryReads.size(); ++i)
        Require(machine.memoryReads[i] == scan.start + static_cast<int64_t>(i));
    int64_t after = scan.start;  // the words come in ascending order
    for (const std::string& line : lines) {
        if (request.scan.showOffsets) {
            int64_t terminator = scan.CheckWithOffset(line);
            Require(terminator >= after);
            after = terminator + 1;
        } else {
            after = scan.CheckWithoutOffset(line, after) + 1;
        }
    }
}

void RunAndCheck(const uint8_t* data, size_t size) {
    FakeMachine machine;
    const TailAndRest input = SplitAtZero(data, size);
    machine.commandTail = input.tail;
    const std::string& rest = input.rest;
    const ZembrixRequest request = AskZembrix(machine);
    int64_t base = 0;
    if (request.addressesUnderstood && request.scans && rest.size() >= 1)
        base = std::max<int64_t>(0, request.scan.startAddress - static_cast<uint8_t>(rest[0]));
    // One buffer for every run: a fresh megabyte each time costs more than the scan.
    static std::vector<uint8_t> memory;
    memory.assign(static_cast<size_t>(base), 0);
    if (rest.size() >= 3) memory.insert(memory.end(), rest.begin() + 2, rest.end());
    machine.memory.swap(memory);
    if (rest.size() >= 2 && (rest[1] & 1)) machine.standardOutputInfo = 0x0002;  // a file
    RunOnFake(machine, Zembrix);

    Require(machine.exitCode == 0);
    RequireShortLines(machine.output);
    // A command-line error repeats the parameter as typed, whatever its length.
    if (request.addressesUnderstood) RequireShortLines(machine.console);
    CheckResults(machine, request);
    machine.memory.swap(memory);
}

// Words that show each switch: both cases, digits, hyphens, underscores and
// apostrophes, Scandinavian letters, two letters, and one longer than a line.
const char SeedWords[] = "\0Hello\0world-2\0abc's\0ab\0\x8E" "pple\x94\0MiXed_9\0";
const std::string SeedImage = std::string(SeedWords, sizeof SeedWords - 1) + std::string(100, 'x') + '\0' + "tail";

}  // namespace

// Before any input, every switch that the usage line of ZEMBRIX's own help
// names, alone, on the seed image: so that the checks' model of a listed word
// meets every switch in every run of the fuzzer, whatever its corpus holds.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string help = ZembrixHelp(false);
    const size_t usage = help.find("[/");
    const std::string usageLine = help.substr(0, help.find("\r\n", usage));
    std::vector<std::string> tails = {" 0 FF"};
    for (const std::string& typed : UsageSwitches(usageLine.substr(usageLine.rfind("\n") + 1)))
        tails.push_back(" " + typed + " 0 FF");
    Require(tails.size() > 1);
    for (const std::string& tail : tails) {
        // Named first: a failed check ends the fuzzer here with no input of its own to show.
        fprintf(stderr, "seed image with the tail \"%s\"\n", tail.c_str());
        // The tail, its zero, the image at 0, standard output to the console.
        std::string input = tail + std::string(3, '\0') + SeedImage;
        RunAndCheck(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunAndCheck(data, size);
    return 0;
}
