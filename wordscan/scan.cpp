#include "scan.h"

#include "dos.h"
#include "linear_read.h"
#include "numbers.h"
#include "runtime.h"

namespace {

// ä å Ä Å ö Ö in code page 437: letters of Finnish and Swedish words.
constexpr uint8_t ScandinavianChars[6] = {0x84, 0x86, 0x8E, 0x8F, 0x94, 0x99};

constexpr int OffsetWidth = 8;  // "$", five digits and ": ": what an offset adds in front of a word
void WriteOffsetDigits(uint32_t address, char* into);

WordSearch NewSearch(const ScanRequest& request) {
    WordSearch search;
    for (int c = 0; c < 256; ++c) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool body = letter || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '\'';
        search.classes[c] = static_cast<uint8_t>((letter ? WordStartChars : 0) | (body ? WordBodyChars : 0));
    }
    if (request.scandinavianMode)
        for (uint8_t c : ScandinavianChars) search.classes[c] = WordStartChars | WordBodyChars;
    search.minimum = static_cast<uint16_t>(request.minimumLength);
    // An offset takes its width from the line.
    int16_t maximumLength = request.maximumLength;
    if (request.showOffsets) maximumLength = static_cast<int16_t>(maximumLength - OffsetWidth);
    // A word longer than this is listed cut to it.
    search.kept = static_cast<uint16_t>(maximumLength < 254 ? maximumLength : 254);
    search.lines = &Output;
    search.showOffsets = request.showOffsets;
    return search;
}

// The place a failed write of a result line reports, whichever of the line's
// statements it was and wherever the line is written: here, by
// WriteResultLine's statements, and by a platform that writes the lines itself
// (LinesFailed), so that every build names the same place.
constexpr int ResultLinePlace = __LINE__;

void WriteResultLine(const Str255& word, int32_t terminatorAddress, bool showOffsets) {
    const char* const file = __builtin_FILE();
    if (showOffsets) {
        // "$", the five low hexadecimal digits of the byte before the word
        // and ": ", with no digits made only to be dropped.
        uint32_t before = static_cast<uint32_t>(terminatorAddress - word.length - 1);
        Str255 prefix;
        prefix.length = OffsetWidth;
        prefix.chars[0] = '$';
        WriteOffsetDigits(before, prefix.chars + 1);
        Write(Output, prefix, file, ResultLinePlace);
        // Whoever reads the results as they come sees each offset at once.
        HandOn(Output, file, ResultLinePlace);
    }
    WriteLine(Output, word, file, ResultLinePlace);
}

// The four hexadecimal digits of a 16-bit half, most significant first: a
// 16-bit machine shifts a half in one register, and written out in full the
// digits cost no loop.
void WriteHalfDigits(uint16_t half, char* into) {
    into[3] = HexDigits[half & 0xF];
    into[2] = HexDigits[(half >> 4) & 0xF];
    into[1] = HexDigits[(half >> 8) & 0xF];
    into[0] = HexDigits[half >> 12];
}

// The two hexadecimal digits of each byte value, made by the compiler: a
// byte's two digits are one look-up. (Only the Linux build writes result
// lines in C++; MS-DOS's scan writes its own, and this table is not linked
// there.)
struct HexPairTable {
    char pairs[256][2];
    constexpr HexPairTable() : pairs() {
        for (int b = 0; b < 256; ++b) {
            pairs[b][0] = HexDigits[b >> 4];
            pairs[b][1] = HexDigits[b & 0xF];
        }
    }
};
constexpr HexPairTable HexPairs;

// The five low hexadecimal digits of a linear address and ": ": the fifth
// digit from the high half, the other four, a byte's two at a time, from the
// low one.
void WriteOffsetDigits(uint32_t address, char* into) {
    into[0] = HexDigits[(address >> 16) & 0xF];
    const uint16_t low = static_cast<uint16_t>(address);
    __builtin_memcpy(into + 1, HexPairs.pairs[low >> 8], 2);
    __builtin_memcpy(into + 3, HexPairs.pairs[low & 0xFF], 2);
    into[5] = ':';
    into[6] = ' ';
}

}  // namespace

// Where the platform's scan writes the result lines itself, a write of
// them that failed ends the run here, with the report WriteResultLine's.
void LinesFailed(uint16_t error) { RunError(error, __builtin_FILE(), ResultLinePlace); }

Str255 HexText(int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    Str255 text;
    text.length = 8;
    WriteHalfDigits(static_cast<uint16_t>(bits >> 16), text.chars);
    WriteHalfDigits(static_cast<uint16_t>(bits), text.chars + 4);
    return text;
}

void ScanMemory(const ScanRequest& request) {
    // Constant, so that storing a word's characters cannot change it.
    const WordSearch search = NewSearch(request);
    if (request.startAddress > request.endAddress) return;
    const uint32_t end = static_cast<uint32_t>(request.endAddress);

    // The word being read, empty between words: a word may go on from one
    // run of memory into the next.
    Str255 word;
    word.length = 0;
    uint32_t a = static_cast<uint32_t>(request.startAddress);
    for (;;) {
        const uint32_t last = BeginLinearRun(a, end);
        const uint32_t past = last + 1;
        // The platform passes over the bytes between words and the words too
        // short to list, so that a byte costs one class test wherever it lies.
        // (Equal rather than greater: a 16-bit machine compares 32 bits for
        // equality in two instructions.)
        for (;;) {
            a = TakeWord(search, word, a, last);
            if (TakeWordWritesLines || a == past) break;
            // The byte at `a` ends the word. It cannot start the next one,
            // being outside both classes, so the scan goes on after it.
            // (showOffsets is read from the request here: a copy of it would
            // take a register that the 16-bit code's loop then lacks for `a`,
            // five instructions more a line.)
            WriteResultLine(word, static_cast<int32_t>(a), request.showOffsets);
            word.length = 0;
            if (++a == past) break;
        }
        // A word whose run reaches the end address has no terminator in the
        // range and is not listed.
        if (last == end) return;
        a = last + 1;
    }
}
