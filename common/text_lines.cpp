#include "text_lines.h"

void WriteLines(TextFile& stream, const char* lines, const char* file, int line) {
    while (*lines != '\0') {
        Str255 text;
        text.length = 0;
        while (*lines != '\n') Append(text, *lines++);
        ++lines;
        WriteLine(stream, text, file, line);
    }
}
