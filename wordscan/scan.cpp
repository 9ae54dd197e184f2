#include "scan.h"

#include "dos.h"
#include "linear_read.h"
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
        // "$", the five low hexadecimal digits of the byte before the word
        // and ": ". Shifted by two digits, the five land in places 1 to 5 of
        // the text; the places around them are overwritten.
        uint32_t before = static_cast<uint32_t>(terminatorAddress - word.length - 1);
        Str255 prefix = HexText(static_cast<int32_t>(before << 8));
        prefix.chars[0] = '$';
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
    for (int i = 7; i >= 0; --i, bits >>= 4) text.chars[i] = HexDigits[bits & 0xF];
    return text;
}

void ScanMemory(int32_t startAddress, int32_t endAddress, int16_t minimumLength, int16_t maximumLength,
                bool scandinavianMode, bool showOffsets) {
    if (showOffsets) maximumLength = static_cast<int16_t>(maximumLength - OffsetWidth);
    const CharClasses classes = BuildClasses(scandinavianMode);
    if (startAddress > endAddress) return;
    const uint32_t end = static_cast<uint32_t>(endAddress);

    // A word longer than this keeps its run open but stores nothing more.
    const uint32_t kept = maximumLength < 255 ? static_cast<uint32_t>(maximumLength) : 255;
    Str255 word;
    // Characters of the word being read, 0 between words (at most `kept`
    // are stored). A word may go on from one run of memory into the next.
    uint32_t n = 0;
    uint32_t a = static_cast<uint32_t>(startAddress);
    for (;;) {
        const uint32_t last = BeginLinearRun(a, end);
        // The platform skips the bytes between words and takes the bytes of
        // one, so that a byte costs one class test wherever it lies, and is
        // read once: the first of a word comes back from the skip.
        while (a <= last) {
            if (n == 0) {
                a = SkipBytesOutside(classes.of, WordStartChars, a, last, &word.chars[0]);
                if (a > last) break;
                n = 1;
                if (++a > last) break;
            }
            const uint16_t room = static_cast<uint16_t>(n < kept ? kept - n : 0);
            const uint32_t past = TakeBytesInside(classes.of, WordBodyChars, a, last, &word.chars[n], room);
            n += past - a < room ? past - a : room;
            if (past > last) break;
            // The byte at `past` ends the word. It cannot start the next one,
            // being outside both classes, so the scan goes on after it.
            if (static_cast<int32_t>(n) >= minimumLength) {
                word.length = static_cast<uint8_t>(n);
                WriteResultLine(word, static_cast<int32_t>(past), showOffsets);
            }
            n = 0;
            a = past + 1;
        }
        // A word whose run reaches the end address has no terminator in the
        // range and is not listed.
        if (last == end) return;
        a = last + 1;
    }
}
