#include "banner.h"

#include "exit_status.h"
#include "dos.h"

namespace {

// The maker texts, one constant a character (banner.h says why); their fixed
// lengths keep the banner's first line and the 77-character contact line in shape.
constexpr char NoticeChar01 = ',', NoticeChar02 = ' ', NoticeChar03 = 'a', NoticeChar04 = ' ',
               NoticeChar05 = 'D', NoticeChar06 = 'O', NoticeChar07 = 'S', NoticeChar08 = ' ',
               NoticeChar09 = 'u', NoticeChar10 = 't', NoticeChar11 = 'i', NoticeChar12 = 'l',
               NoticeChar13 = 'i', NoticeChar14 = 't', NoticeChar15 = 'y', NoticeChar16 = ' ',
               NoticeChar17 = 'r', NoticeChar18 = 'e', NoticeChar19 = 'b', NoticeChar20 = 'u',
               NoticeChar21 = 'i', NoticeChar22 = 'l', NoticeChar23 = 't';
constexpr int NoticeLength = 23;

constexpr char MakerChar01 = 'S', MakerChar02 = 'u', MakerChar03 = 'i', MakerChar04 = 't',
               MakerChar05 = 'e', MakerChar06 = ' ', MakerChar07 = 'T', MakerChar08 = 'e',
               MakerChar09 = 'a', MakerChar10 = 'm';
constexpr int MakerNameLength = 10;

constexpr const char* Affiliation = "DOS Utility Suite project: four classic tools rebuilt for DOSBox and Linux.";
constexpr const char* MakerEmail = "team@x.test";
constexpr const char* MakerHomePage = "http://dos-suite.example";

}  // namespace

Str255 MakerName() {
    const char name[MakerNameLength] = {MakerChar01, MakerChar02, MakerChar03, MakerChar04, MakerChar05,
                                        MakerChar06, MakerChar07, MakerChar08, MakerChar09, MakerChar10};
    Str255 text;
    text.length = 0;
    for (int i = 0; i < MakerNameLength; ++i) Append(text, name[i], MakerNameLength);
    return text;
}

void WriteBanner(TextFile& destination, const char* title, const char* version, const char* date, bool leadingEmptyLine) {
    if (leadingEmptyLine) WriteLn(destination);
    const char notice[NoticeLength] = {
        NoticeChar01, NoticeChar02, NoticeChar03, NoticeChar04, NoticeChar05, NoticeChar06,
        NoticeChar07, NoticeChar08, NoticeChar09, NoticeChar10, NoticeChar11, NoticeChar12,
        NoticeChar13, NoticeChar14, NoticeChar15, NoticeChar16, NoticeChar17, NoticeChar18,
        NoticeChar19, NoticeChar20, NoticeChar21, NoticeChar22, NoticeChar23};
    Write(destination, title);
    for (int i = 0; i < NoticeLength; ++i) WriteChar(destination, notice[i]);
    Write(destination, ". ");
    Write(destination, MakerName());
    Str255 versionPart = Text(", (Ver. ");
    Append(versionPart, version);
    Append(versionPart, ") ");
    Write(destination, versionPart);
    WriteLine(destination, date);
    WriteLine(destination, Affiliation);
}

Str255 ContactLine() {
    Str255 line = Text("Internet email address: ");
    Append(line, MakerEmail);
    Append(line, "  World Wide Web: ");
    Append(line, MakerHomePage);
    return line;
}

void Beep() {
    WriteChar(Diagnostics(), '\a');
}

Str255 UpperCaseNordic(Str255 text) {
    for (int i = 0; i < text.length; ++i) {
        uint8_t c = static_cast<uint8_t>(text.chars[i]);
        if (c >= 0x61 && c <= 0x7A) c = static_cast<uint8_t>(c - 0x20);
        else if (c == 0x86) c = 0x8F;  // å
        else if (c == 0x84) c = 0x8E;  // ä
        else if (c == 0x94) c = 0x99;  // ö
        text.chars[i] = static_cast<char>(c);
    }
    return text;
}

Str255 LowerCaseText(Str255 text) {
    for (int i = 0; i < text.length; ++i)
        if (text.chars[i] >= 'A' && text.chars[i] <= 'Z') text.chars[i] = static_cast<char>(text.chars[i] + 0x20);
    return text;
}

void CheckWindowsNT(const char* programName, const char* closingText, bool contactLineFirst) {
    if (LowerCaseText(EnvironmentValue("OS")) != Text("windows_nt")) return;
    // A tool that keeps the system's ways shows no banner, so no contact line either.
    if (contactLineFirst && !HasSystemWays()) WriteLine(Output, ContactLine());
    TextFile& warning = Diagnostics();
    WriteLn(warning);
    WriteLine(warning, "An NT/2000/XP OS Windows_NT environment variable detected.\a");
    Write(warning, programName);
    WriteLine(warning, closingText);
    // The contact line comes first in a normal run, whose job is then not
    // done; a help screen has shown it already, and help was what was asked.
    HaltFailed(contactLineFirst ? NotForThisSystem : 0);
}
