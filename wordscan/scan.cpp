#include "scan.h"

#include "dos.h"
#include "numbers.h"
#include "runtime.h"

namespace {

// Both character classes live in one table, a byte's entry holding either bit.
constexpr uint8_t WordStartChars = 1;
constexpr uint8_t WordBodyChars = 2;

// ä å Ä Å ö Ö in code page 437: letters of Finnish and Swedish words.
constexpr uint8_t ScandinavianChars[6] = {0x84, 0x86, 0x8E, 0x8F, 0x94, 0x99};

// "$", five digits and ": ": what an offset adds in front of a word.
constexpr int OffsetWidth = 8;

struct CharClasses {
    uint8_t of[256];
};

CharClasses BuildClasses(bool scandinavianMode) {
    CharClasses classes;
    for (int c = 0; c < 256; ++c) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool body = letter || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '\'';
        classes.of[c] = static_cast<uint8_t>((letter ? WordStartChars : 0) | (body ? WordBodyChars : 0));
    }
    if (scandinavianMode)
        for (uint8_t c : ScandinavianChars) classes.of[c] = WordStartChars | WordBodyChars;
    return classes;
}

void WriteResultLine(const Str255& word, int32_t terminatorAddress, bool showOffsets) {
    if (showOffsets) {
        // "$", characters 4 to 8 of the hexadecimal text, ": ".
        Str255 hex = HexText(terminatorAddress - word.length - 1);
        Str255 prefix;
        prefix.length = OffsetWidth;
        prefix.chars[0] = '$';
        for (int i = 1; i <= 5; ++i) prefix.chars[i] = hex.chars[i + 2];
        prefix.chars[6] = ':';
        prefix.chars[7] = ' ';
        Write(Output, prefix);
        // Whoever reads the results as they come sees each offset at once.
        Flush(Output);
    }
    WriteLine(Output, word);
}

}  // namespace

Str255 HexText(int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    Str255 text;
    text.length = 8;
    // Spelt out digit by digit: where only the low digits are used, as for an
    // offset, the others cost nothing.
    text.chars[0] = HexDigits[bits >> 28 & 0xF];
    text.chars[1] = HexDigits[bits >> 24 & 0xF];
    text.chars[2] = HexDigits[bits >> 20 & 0xF];
    text.chars[3] = HexDigits[bits >> 16 & 0xF];
    text.chars[4] = HexDigits[bits >> 12 & 0xF];
    text.chars[5] = HexDigits[bits >> 8 & 0xF];
    text.chars[6] = HexDigits[bits >> 4 & 0xF];
    text.chars[7] = HexDigits[bits & 0xF];
    return text;
}

void ScanMemory(int32_t startAddress, int32_t endAddress, int16_t minimumLength, int16_t maximumLength,
                bool scandinavianMode, bool showOffsets) {
    if (showOffsets) maximumLength = static_cast<int16_t>(maximumLength - OffsetWidth);
    const CharClasses classes = BuildClasses(scandinavianMode);
    if (startAddress > endAddress) return;
    LinearReadsEndAt(static_cast<uint32_t>(endAddress));

    // A word longer than this keeps its run open but stores nothing more.
    const int32_t kept = maximumLength < 255 ? maximumLength : 255;
    Str255 word;
    int32_t a = startAddress;
    // Two loops, one between words and one inside a word, so that each byte
    // costs one class test.
    while (a <= endAddress) {
        uint8_t c = ReadLinearByte(static_cast<uint32_t>(a++));
        if (!(classes.of[c] & WordStartChars)) continue;
        word.chars[0] = static_cast<char>(c);
        int32_t n = 1;
        for (;;) {
            // A word whose run reaches the end address has no terminator in
            // the range and is not listed.
            if (a > endAddress) return;
            c = ReadLinearByte(static_cast<uint32_t>(a));
            if (!(classes.of[c] & WordBodyChars)) break;
            if (n < kept) word.chars[n++] = static_cast<char>(c);
            ++a;
        }
        // The byte at a ends the word. It cannot start the next one, being
        // outside both classes, so the scan goes on after it.
        if (n >= minimumLength) {
            word.length = static_cast<uint8_t>(n);
            WriteResultLine(word, a, showOffsets);
        }
        ++a;
    }
}
