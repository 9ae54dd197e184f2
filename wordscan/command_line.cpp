#include "command_line.h"

#include "banner.h"
#include "exit_status.h"
#include "numbers.h"
#include "params.h"
#include "runtime.h"
#include "usage_errors.h"
#include "settings.h"
#include "system_ways.h"
#include "text_lines.h"
#include "zembrix_texts.h"
namespace {

const char* const ValidSwitches[4] = {"/b", "/m", "/s", "/o"};
constexpr int MaxAddressDigits = 5;
constexpr int32_t HighestAddress = 0xFFFFF;

bool IsSwitch(const Str255& parameter) { return CharAt(parameter, 1) == '/'; }

char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 0x20) : c; }

// A text or a line on the console, a statement of this file: its place
// travels as the line alone, two arguments where Write and WriteLine take four
// (the fourth in memory on MS-DOS), and the report of a failed write names this
// file as they would.
void WriteOnConsole(const char* text, int line = __builtin_LINE()) {
    Write(Console, text, __builtin_FILE(), line);
}

void WriteLineOnConsole(const char* text, int line = __builtin_LINE()) {
    WriteLine(Console, text, __builtin_FILE(), line);
}

// What every switch and "/m" error ends with, after its own lines.
[[noreturn]] void EndWithUsage() {
    WriteUsageClosing(Console, [](TextFile&) { WriteUsage(); });
    EndFailedRun(UsageFailure);
}

[[noreturn]] void InvalidSwitch(const Str255& parameter) {
    WriteLn(Console);
    WriteOnConsole("Error in switch ");
    WriteLine(Console, parameter);
    EndWithUsage();
}

void WriteAllowedRange() {
    WriteOnConsole(", must be [2-");
    WriteInt(Console, MaxWordLength);
    WriteLineOnConsole("]");
}

}  // namespace

void ParseSwitches() {
    MinimumLength = 4;
    BatchMode = false;
    ScandinavianMode = false;
    ShowOffsets = true;
    for (int i = 1; i <= ParameterCount(); ++i) {
        Str255 parameter = ParameterText(i);
        if (!IsSwitch(parameter)) continue;
        Str255 name = LowerCaseText(Copy(parameter, 1, 2));
        if (name == Text(ValidSwitches[0])) BatchMode = true;
        else if (name == Text(ValidSwitches[1])) {
            if (parameter.length > 2) MinimumLength = ParseMinimumLength(Copy(parameter, 3, 255));
        } else if (name == Text(ValidSwitches[2])) ScandinavianMode = true;
        else if (name == Text(ValidSwitches[3])) ShowOffsets = false;
        else InvalidSwitch(parameter);
    }
}

int16_t ParseMinimumLength(Str255 valueText) {
    LongIntResult number = TextToLongInt(valueText);
    if (number.errorPosition > 0) {
        WriteMalformedNumber(Console, valueText, number.errorPosition);
        WriteOnConsole("Error in value");
        WriteAllowedRange();
        EndWithUsage();
    }
    if (number.value < 2 || number.value > MaxWordLength) {
        WriteLn(Console);
        WriteOnConsole("Error in value ");
        WriteInt(Console, number.value);
        WriteAllowedRange();
        EndWithUsage();
    }
    return static_cast<int16_t>(number.value);
}

void ReadAddressArguments() {
    StartAddressText.length = 0;
    EndAddressText.length = 0;
    int count = 0;
    for (int i = 1; i <= ParameterCount(); ++i) {
        Str255 parameter = ParameterText(i);
        if (IsSwitch(parameter)) continue;
        ++count;
        if (count == 1) StartAddressText = parameter;
        else if (count == 2) EndAddressText = parameter;
        // The system's tools refuse an operand they do not take; MS-DOS's
        // ZEMBRIX passes over what follows its two addresses.
        else if (HasSystemWays()) {
            Str255 message = Text("Error: extra operand ");
            Append(message, parameter);
            ErrorHalt(message);
        }
    }
    CheckHexAddress(StartAddressText);
    CheckHexAddress(EndAddressText);
    if (StartAddressText.length > 0 && EndAddressText.length > 0 &&
        HexValue(StartAddressText) > HexValue(EndAddressText))
        ErrorHalt(Text("Error: You gave a starting address that is greater than the ending address"));
}

void CheckHexAddress(Str255 addressText) {
    if (addressText.length == 0) return;
    Str255 digits = CharAt(addressText, 1) == '$' ? Copy(addressText, 2, 255) : addressText;
    // A Unix shell takes $ for its own: there 0x says hexadecimal as well.
    // HexValue reads either prefix as leading zeros.
    if (UnixFailures() && addressText.length > 2 && CharAt(addressText, 1) == '0' &&
        (CharAt(addressText, 2) == 'x' || CharAt(addressText, 2) == 'X'))
        digits = Copy(addressText, 3, 255);
    // A dollar sign with nothing behind it is named like any other stray character.
    if (digits.length == 0) digits = Text("$");
    for (int i = 0; i < digits.length; ++i) {
        digits.chars[i] = UpperCase(digits.chars[i]);
        if (HexDigitIndex(digits.chars[i]) < 0) {
            Str255 message = Text("Error: ");
            Append(message, digits.chars[i]);
            Append(message, " is not a hexadecimal digit");
            ErrorHalt(message);
        }
    }
    if (digits.length > MaxAddressDigits || HexValue(digits) > HighestAddress) {
        Str255 message = Text("Error: ");
        Append(message, digits);
        Append(message, " out of range [$0000, $FFFFF]");
        ErrorHalt(message);
    }
}

int32_t HexValue(const Str255& addressText) {
    uint32_t value = 0;
    for (int i = 0; i < addressText.length; ++i)
        value = value * 16 + static_cast<uint32_t>(HexDigitValue(addressText.chars[i]));
    return static_cast<int32_t>(value);
}

int HexDigitValue(char c) {
    int index = HexDigitIndex(c);
    return index < 0 ? 0 : index;
}

void ErrorHalt(const Str255& message) {
    WriteLine(Console, message);
    Beep();
    EndFailedRun(UsageFailure);
}

// The lines of tests/texts/zembrix.txt's USAGE (the synopsis, a box line a
// switch), a statement a line: a failed write's report names the line.
void WriteUsage() {
    WriteLineOnConsole(TEXT_USAGE_LINE_0);
    WriteLineOnConsole(TEXT_USAGE_LINE_1);
    WriteLineOnConsole(TEXT_USAGE_LINE_2);
    WriteLineOnConsole(TEXT_USAGE_LINE_3);
    WriteLineOnConsole(TEXT_USAGE_LINE_4);
    WriteLineOnConsole(TEXT_USAGE_LINE_5);
    WriteLineOnConsole(TEXT_USAGE_LINE_6);
}

void WriteHelp() {
    WriteUsage();
    WriteLines(Console,
               "\n"
               "Finds the strings embedded in the computer's memory. A string is defined\n"
               "as starting with a letter.  The body of the string can contain letters,\n"
               "digits, and the special characters hyphen (-), underscore (_), and\n"
               "apostrophe (').\n"
               "\n"
               "The starting address and the ending address must be given as hexadecimals\n");
    if (HasSystemWays()) {
        // Forms a shell leaves as they are, and where the memory comes from.
        WriteLines(Console,
                   "ranging from 00000 to FFFFF (or 0x00000 to 0xFFFFF).\n"
                   "\n"
                   "Memory is read from the memory dump that ZEMBRIX_MEMORY names (FILE@ADDRESS\n"
                   "places a dump of a region at the region's first address), else from /dev/mem.\n");
    } else {
        WriteLineOnConsole("ranging from $00000 to $FFFFF.");
    }
    WriteLines(Console,
               "\n"
               "If the output is redirected to a file with > redirection or piped with |,\n");
    if (UnixFailures()) {
        // Linux: the messages go to standard error, which reaches the screen.
        WriteLineOnConsole("the program's messages will still be written to the screen (standard error).");
    } else {
        WriteLines(Console,
                   "the program's messages will still be written to the screen (the standard\n"
                   "output device).\n");
    }
}
