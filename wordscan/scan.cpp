#include "scan.h"

#include "dos.h"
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
        Str255 prefix = Text("$");
        Append(prefix, Copy(HexText(terminatorAddress - word.length - 1), 4, 5));
        Append(prefix, ": ");
        Write(Output, prefix);
        // Whoever reads the results as they come sees each offset at once.
        Flush(Output);
    }
    WriteLine(Output, word);
}

}  // namespace

Str255 HexText(int32_t value) {
    static const char Digits[] = "0123456789ABCDEF";
    uint32_t bits = static_cast<uint32_t>(value);
    Str255 text;
    text.length = 8;
    for (int i = 7; i >= 0; --i, bits >>= 4) text.chars[i] = Digits[bits & 0xF];
    return text;
}

void ScanMemory(int32_t startAddress, int32_t endAddress, int16_t minimumLength, int16_t maximumLength,
                bool scandinavianMode, bool showOffsets) {
    if (showOffsets) maximumLength = static_cast<int16_t>(maximumLength - OffsetWidth);
    const CharClasses classes = BuildClasses(scandinavianMode);
    if (startAddress > endAddress) return;

    // A word longer than this keeps its run open but stores nothing more.
    const int32_t kept = maximumLength < 255 ? maximumLength : 255;
    Str255 word;
    int32_t n = 0;
    for (int32_t a = startAddress; a <= endAddress; ++a) {
        uint8_t c = ReadLinearByte(static_cast<uint32_t>(a));
        uint8_t cls = classes.of[c];
        if (n == 0) {
            if (cls & WordStartChars) word.chars[n++] = static_cast<char>(c);
        } else if (cls & WordBodyChars) {
            if (n < kept) word.chars[n++] = static_cast<char>(c);
        } else {
            // c ends the word; it cannot start the next one, being outside both classes.
            if (n >= minimumLength) {
                word.length = static_cast<uint8_t>(n);
                WriteResultLine(word, a, showOffsets);
            }
            n = 0;
        }
    }
    // A word still open here has no terminator in the range and is not listed.
}
