#include <gtest/gtest.h>

#include "banner.h"
#include "fake_run.h"

namespace {

const std::string FirstLineTail = ", a DOS utility rebuilt. Suite Team, (Ver. ";
const std::string Affiliation = "DOS Utility Suite project: four classic tools rebuilt for DOSBox and Linux.";

Str255 ArgumentTitle, ArgumentVersion;
bool ArgumentLeadingLine;

void BannerProgram() {
    WriteBanner(Output, ArgumentTitle, ArgumentVersion, Text("Thu 11-Dec-03"), ArgumentLeadingLine);
}

std::string Banner(const std::string& title, const std::string& version, bool leadingLine) {
    ArgumentTitle = Text(title.c_str());
    ArgumentVersion = Text(version.c_str());
    ArgumentLeadingLine = leadingLine;
    return RunFlow(BannerProgram, FakeMachine{}).output;
}

TEST(Banner, TwoLinesWithTheFixedLiteralsAndLengths) {
    EXPECT_EQ(Banner("KALVORN", "1.1", false),
              Lines({"KALVORN" + FirstLineTail + "1.1) Thu 11-Dec-03", Affiliation}));
    EXPECT_EQ(Banner("ZEMBRIX", "1.1b", true),
              Lines({"", "ZEMBRIX" + FirstLineTail + "1.1b) Thu 11-Dec-03", Affiliation}));
    EXPECT_EQ(Banner("", "", false), Lines({FirstLineTail + ") Thu 11-Dec-03", Affiliation}));
    EXPECT_EQ(Affiliation.size(), 75u);
    EXPECT_EQ(MakerName().length, 10);
    Str255 contact = ContactLine();
    EXPECT_EQ(std::string(contact.chars, contact.length),
              "Internet email address: team@x.test  World Wide Web: http://dos-suite.example");
    EXPECT_EQ(contact.length, 77);
}

TEST(Banner, AVeryLongVersionLosesTheClosingBlankFirst) {
    // ", (Ver. " is 8 characters: a 246-character version leaves room for ")" only.
    std::string version(246, 'v');
    std::string output = Banner("T", version, false);
    std::string firstLine = output.substr(0, output.find("\r\n"));
    EXPECT_EQ(firstLine, "T" + FirstLineTail + version + ")Thu 11-Dec-03");
    output = Banner("T", std::string(250, 'v'), false);
    firstLine = output.substr(0, output.find("\r\n"));
    EXPECT_EQ(firstLine, "T" + FirstLineTail + std::string(247, 'v') + "Thu 11-Dec-03");
}

std::string Upper(const std::string& text) {
    Str255 result = UpperCaseNordic(Text(text.c_str()));
    return std::string(result.chars, result.length);
}

std::string Lower(const std::string& text) {
    Str255 result = LowerCaseText(Text(text.c_str()));
    return std::string(result.chars, result.length);
}

TEST(CaseHelpers, NordicUpperCaseKnowsOnlyAoAndTheLatinLetters) {
    EXPECT_EQ(Upper("p\x86ske \x84\x94 az"), "P\x8FSKE \x8E\x99 AZ");
    EXPECT_EQ(Upper("\x91\x81\x82 \x8F{`@[09_"), "\x91\x81\x82 \x8F{`@[09_");  // æ ü é Å unchanged
    EXPECT_EQ(Upper(""), "");
}

TEST(CaseHelpers, LowerCaseKnowsOnlyAToZ) {
    EXPECT_EQ(Lower("Windows_NT"), "windows_nt");
    EXPECT_EQ(Lower("\x8F\x8E\x99 @[09_\xC0"), "\x8F\x8E\x99 @[09_\xC0");
}

void NtCheckWithContact() { CheckWindowsNT(Text("FENDRAK"), Text(" is meant for MS-DOS only."), true); }
void NtCheckWithoutContact() { CheckWindowsNT(Text("KALVORN"), Text(" closing."), false); }

FakeMachine WithOs(const std::string& entry) {
    FakeMachine machine;
    machine.environment = {"PATH=Z:\\", entry, "COMSPEC=Z:\\COMMAND.COM"};
    return machine;
}

TEST(CheckWindowsNT, DetectsOnlyTheExactValueInAnyCase) {
    const std::string note = "An NT/2000/XP OS Windows_NT environment variable detected.\a";
    for (const char* entry : {"OS=Windows_NT", "OS=WINDOWS_NT", "OS=windows_nt"}) {
        FakeMachine machine = RunFlow(NtCheckWithoutContact, WithOs(entry));
        EXPECT_EQ(machine.output, Lines({"", note, "KALVORN closing."})) << entry;
        EXPECT_EQ(machine.exitCode, 0);
    }
    FakeMachine machine = RunFlow(NtCheckWithContact, WithOs("OS=Windows_NT"));
    EXPECT_EQ(machine.output,
              Lines({"Internet email address: team@x.test  World Wide Web: http://dos-suite.example", "", note,
                     "FENDRAK is meant for MS-DOS only."}));
    for (const char* entry : {"OS=Windows_NT ", "OS=Windows_NTx", "os=Windows_NT", "XOS=Windows_NT", "OS=", "OS2=Windows_NT"}) {
        FakeMachine machine = RunFlow(NtCheckWithContact, WithOs(entry));
        EXPECT_EQ(machine.output, "") << entry;
        EXPECT_EQ(machine.exitCode, 0) << entry;  // returned, and the run ended normally
    }
    EXPECT_EQ(RunFlow(NtCheckWithContact, FakeMachine{}).output, "");
}

void BeepProgram() { Beep(); }

TEST(Beep, WritesTheBellAlone) {
    EXPECT_EQ(RunFlow(BeepProgram, FakeMachine{}).output, "\a");
}

}  // namespace
