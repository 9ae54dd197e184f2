#include "params.h"
#include "dos.h"

namespace {

bool IsSeparator(uint8_t c) { return c <= 0x20; }

}  // namespace

Str255 ReadCommandTail() {
    Str255 tail;
    tail.length = 0;
    uint16_t count = ProgramPrefixByte(CommandTailOffset);
    if (count > CommandTailCapacity) count = CommandTailCapacity;
    for (uint16_t i = 1; i <= count; ++i)
        Append(tail, static_cast<char>(ProgramPrefixByte(static_cast<uint16_t>(CommandTailOffset + i))));
    return tail;
}

int ParameterCount() {
    Str255 tail = ReadCommandTail();
    int count = 0;
    for (int i = 1; i <= tail.length; ++i)
        if (!IsSeparator(CharAt(tail, i)) && (i == 1 || IsSeparator(CharAt(tail, i - 1)))) ++count;
    return count;
}

Str255 ParameterText(int index) {
    Str255 tail = ReadCommandTail();
    Str255 word;
    word.length = 0;
    int seen = 0;
    for (int i = 1; i <= tail.length; ++i) {
        if (IsSeparator(CharAt(tail, i))) continue;
        if (i == 1 || IsSeparator(CharAt(tail, i - 1))) ++seen;
        if (seen == index) Append(word, tail.chars[i - 1]);
        else if (seen > index) break;
    }
    return word;
}
