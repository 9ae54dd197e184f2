#include "str255.h"

Str255 Text(const char* literal) {
    Str255 text;
    text.length = 0;
    Append(text, literal);
    return text;
}

void Append(Str255& text, char c, int capacity) {
    if (text.length < capacity) text.chars[text.length++] = c;
}

void Append(Str255& text, const Str255& tail, int capacity) {
    for (int i = 0; i < tail.length && text.length < capacity; ++i)
        text.chars[text.length++] = tail.chars[i];
}

void Append(Str255& text, const char* tail, int capacity) {
    while (*tail != '\0' && text.length < capacity) text.chars[text.length++] = *tail++;
}

Str255 Copy(const Str255& text, int position, int count) {
    Str255 part;
    part.length = 0;
    for (int i = position; i < position + count && i <= text.length; ++i)
        part.chars[part.length++] = text.chars[i - 1];
    return part;
}

bool operator==(const Str255& a, const Str255& b) {
    if (a.length != b.length) return false;
    for (int i = 0; i < a.length; ++i)
        if (a.chars[i] != b.chars[i]) return false;
    return true;
}

Str255 DecimalText(int32_t value) {
    // Work on the negative magnitude so that the lowest value needs no special case.
    char digits[11];
    int count = 0;
    int32_t rest = value < 0 ? value : -value;
    do {
        digits[count++] = static_cast<char>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    Str255 text;
    text.length = 0;
    if (value < 0) Append(text, '-');
    while (count > 0) Append(text, digits[--count]);
    return text;
}
