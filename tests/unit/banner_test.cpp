#include <gtest/gtest.h>

#include "banner.h"
#include "expected_texts.h"
#include "fake_run.h"

namespace {

std::string ArgumentTitle, ArgumentVersion;
bool ArgumentLeadingLine;

void BannerProgram() {
    WriteBanner(Output, ArgumentTitle.c_str(), ArgumentVersion.c_str(), "Thu 11-Dec-03", ArgumentLeadingLine);
}

std::string WrittenBanner(const std::string& title, const std::string& version, bool leadingLine) {
    ArgumentTitle = title;
    ArgumentVersion = version;
    ArgumentLeadingLine = leadingLine;
    return RunFlow(BannerProgram, FakeMachine{}).output;
}

std::string Plain(const Str255& text) { return std::string(text.chars, text.length); }

TEST(Banner, TwoLinesWithTheFixedLiteralsAndLengths) {
    const ExpectedTexts& suite = TextsOf("suite");
    // Each program's own banner is checked by its flow tests, against its texts' BANNER.
    EXPECT_EQ(WrittenBanner("TITLE", "2.0", false), suite("banner", {"TITLE", "2.0", "Thu 11-Dec-03"}));
    EXPECT_EQ(WrittenBanner("TITLE", "2.0b", true), "\r\n" + suite("banner", {"TITLE", "2.0b", "Thu 11-Dec-03"}));
    EXPECT_EQ(WrittenBanner("", "", false), suite("banner", {"", "", "Thu 11-Dec-03"}));
    EXPECT_EQ(suite["AFFILIATION"].size(), 75u);
    EXPECT_EQ(Plain(MakerName()), suite["MAKER_NAME"]);
    EXPECT_EQ(MakerName().length, 10);
    Str255 contact = ContactLine();
    EXPECT_EQ(Plain(contact), suite["CONTACT"]);
    EXPECT_EQ(contact.length, 77);
}

TEST(Banner, AVeryLongVersionLosesTheClosingBlankFirst) {
    // ", (Ver. " is 8 characters: a 246-character version leaves room for ")" only.
    const std::string& titleToVersion = TextsOf("suite")["TITLE_TO_VERSION"];
    std::string version(246, 'v');
    std::string output = WrittenBanner("T", version, false);
    std::string firstLine = output.substr(0, output.find("\r\n"));
    EXPECT_EQ(firstLine, "T" + titleToVersion + version + ")Thu 11-Dec-03");
    output = WrittenBanner("T", std::string(250, 'v'), false);
    firstLine = output.substr(0, output.find("\r\n"));
    EXPECT_EQ(firstLine, "T" + titleToVersion + std::string(247, 'v') + "Thu 11-Dec-03");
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

void NtCheckWithContact() { CheckWindowsNT("FENDRAK", " stops here.", true); }
void NtCheckWithoutContact() { CheckWindowsNT("KALVORN", " closing.", false); }

FakeMachine WithOs(const std::string& entry) {
    FakeMachine machine;
    machine.environment = {"PATH=Z:\\", entry, "COMSPEC=Z:\\COMMAND.COM"};
    return machine;
}

TEST(CheckWindowsNT, DetectsOnlyTheExactValueInAnyCase) {
    const ExpectedTexts& suite = TextsOf("suite");
    for (const char* entry : {"OS=Windows_NT", "OS=WINDOWS_NT", "OS=windows_nt"}) {
        FakeMachine machine = RunFlow(NtCheckWithoutContact, WithOs(entry));
        EXPECT_EQ(machine.output, suite("nt_note", {"KALVORN closing."})) << entry;
        EXPECT_EQ(machine.exitCode, 0);
    }
    FakeMachine machine = RunFlow(NtCheckWithContact, WithOs("OS=Windows_NT"));
    EXPECT_EQ(machine.output, Lines({suite["CONTACT"]}) + suite("nt_note", {"FENDRAK stops here."}));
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
