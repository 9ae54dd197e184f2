#include "usage_errors.h"

#include "banner.h"
#include "numbers.h"

void WriteMalformedNumber(TextFile& stream, const Str255& text, int errorPosition) {
    WriteLn(stream);
    WriteLine(stream, text);
    WriteLine(stream, CaretLine(errorPosition));
}

void WriteUsageClosing(TextFile& stream, void (*writeUsage)(TextFile& stream)) {
    WriteLn(stream);
    Beep();
    writeUsage(stream);
    WriteLn(stream);
}
