#include "kalvorn.h"

#include "banner.h"
#include "calendar.h"
#include "date_words.h"
#include "dos.h"
#include "exit_status.h"
#include "numbers.h"
#include "params.h"
#include "runtime.h"
#include "system_text.h"
#include "system_ways.h"
#include "usage_errors.h"

namespace {

// The number of days to move: a 16-bit value, read through a 32-bit one that
// is tested against the limit first, so that only a count inside it arrives.
using DayCountType = int16_t;
constexpr int32_t DayCountLimit = 32000;
static_assert(static_cast<DayCountType>(DayCountLimit) == DayCountLimit && static_cast<DayCountType>(-DayCountLimit) == -DayCountLimit,
              "the day count limit must fit the day count");
constexpr char PlusMinus = '\xF1';  // ± in code page 437

Str255 DayCountText;
DayCountType DayCount;

void WriteProgramBanner() {
    WriteBanner(Output, "KALVORN", KalvornVersion, "Thu 11-Dec-03", false);
}

void ShowUsage(TextFile& stream) {
    Write(stream, "Usage: KALVORN [");
    WriteChar(stream, PlusMinus);
    WriteLine(stream, "numberOfDays]");
}

// The banner and the contact line, between empty lines: the system's tools
// keep theirs for --version (system_ways.h).
void WriteHeader() {
    if (HasSystemWays()) return;
    WriteLn(Output);
    WriteProgramBanner();
    WriteLine(Output, ContactLine());
    WriteLn(Output);
}

[[noreturn]] void ShowHelp() {
    WriteHeader();
    ShowUsage(Output);
    WriteLn(Output);
    WriteLine(Output, "Advance (or backtrack) the system clock's date.");
    CheckWindowsNT("KALVORN", " is best suited for MS-DOS based operating systems.", false);
    Halt(0);
}

Str255 FirstArgument() {
    for (int i = 1; i <= ParameterCount(); ++i) {
        Str255 parameter = ParameterText(i);
        if (CharAt(parameter, 1) != '/') return parameter;
    }
    return Text("");
}

void WriteRangeLine() {
    TextFile& error = Diagnostics();
    Write(error, "Error in value, must be -");
    WriteInt(error, DayCountLimit);
    Write(error, " to ");
    WriteInt(error, DayCountLimit);
    WriteLn(error);
}

[[noreturn]] void EndWithUsage() {
    WriteUsageClosing(Diagnostics(), ShowUsage);
    HaltFailed(UsageFailure);
}

// The system's tools refuse an operand they do not take; MS-DOS's KALVORN
// passes over what follows its count.
void RefuseExtraOperand() {
    if (!HasSystemWays()) return;
    int counts = 0;
    for (int i = 1; i <= ParameterCount(); ++i) {
        Str255 parameter = ParameterText(i);
        if (CharAt(parameter, 1) == '/' || ++counts == 1) continue;
        TextFile& error = Diagnostics();
        WriteLn(error);
        Write(error, "Error: extra operand ");
        WriteLine(error, parameter);
        EndWithUsage();
    }
}

DayCountType ReadDayCount(Str255 text) {
    LongIntResult number = TextToLongInt(text);
    if (number.errorPosition > 0) {
        WriteMalformedNumber(Diagnostics(), text, number.errorPosition);
        WriteRangeLine();
        EndWithUsage();
    }
    if (number.value < -DayCountLimit || number.value > DayCountLimit) {
        WriteLn(Diagnostics());
        WriteRangeLine();
        EndWithUsage();
    }
    return static_cast<DayCountType>(number.value);
}

DayNumber CurrentDayNumber() {
    DosDate today = DosGetDate();
    return DateToDayNumber(today.year, today.month, today.day);
}

void WriteDateLine(const char* caption, DayNumber dayNumber) {
    int16_t year, month, day;
    DayNumberToDate(dayNumber, year, month, day);
    Str255 line = Text(caption);
    Append(line, DateWords(static_cast<uint8_t>(DayOfWeek(dayNumber)), day, month, year));
    WriteLine(Output, line);
    Flush(Output);
}

void AdvanceDate(DayCountType days) {
    DayNumber today = CurrentDayNumber();
    WriteDateLine("The current date is ", today);
    int16_t year, month, day;
    DayNumberToDate(days + today, year, month, day);
    if (DosSetDate(year, static_cast<uint8_t>(month), static_cast<uint8_t>(day)) == 0)
        WriteDateLine("Has been updated to ", CurrentDayNumber());
    else {
        WriteLine(Diagnostics(), "Invalid date operation, system date unchanged");
        // A date MS-DOS could hold that the system refused: its own words why.
        Str255 reason = DosRefusalReason();
        if (reason.length > 0) WriteLine(Diagnostics(), reason);
        HaltFailed(DateRefused);
    }
}

}  // namespace

void Kalvorn() {
    AnswerVersionRequest("KALVORN", KalvornVersion, "Thu 11-Dec-03");
    DayCountText = FirstArgument();
    if (DayCountText.length == 0) ShowHelp();
    DayCount = ReadDayCount(DayCountText);
    RefuseExtraOperand();
    WriteHeader();
    AdvanceDate(DayCount);
}
