// The two directory requests on their own: what reaches MS-DOS and which
// result comes back, for paths no command tail can be long enough to give.
#include <gtest/gtest.h>

#include <string>

#include "dos.h"
#include "fake_run.h"

namespace {

Str255 Path;
uint16_t Result;

Str255 FromString(const std::string& s) {
    Str255 text;
    text.length = 0;
    for (char c : s) Append(text, c);
    return text;
}

void Remove() { Result = DosRemoveDirectory(Path); }
void Change() { Result = DosChangeDirectory(Path); }

FakeMachine Request(void (*request)(), const std::string& path, FakeMachine machine = FakeMachine()) {
    Path = FromString(path);
    Result = 0xFFFF;
    return RunFlow(request, machine);
}

TEST(DirectoryRequests, PassTheFirst127CharactersZeroTerminated) {
    const std::string longName(200, 'n');
    FakeMachine m = Request(Remove, longName);
    EXPECT_EQ(m.removed, std::vector<std::string>{longName.substr(0, 127)});
    m = Request(Change, "c:\\" + longName);
    EXPECT_EQ(m.changed, std::vector<std::string>{("c:\\" + longName).substr(0, 127)});
    m = Request(Change, std::string(127, 'x'));
    EXPECT_EQ(m.changed, std::vector<std::string>{std::string(127, 'x')});
}

TEST(DirectoryRequests, GiveBackTheMsDosErrorCode) {
    for (uint16_t error : std::initializer_list<uint16_t>{0, 2, 3, 5, 16, 152}) {
        FakeMachine machine;
        machine.removeResults["DIR"] = error;
        machine.changeResults["DIR"] = error;
        Request(Remove, "DIR", machine);
        EXPECT_EQ(Result, error);
        Request(Change, "DIR", machine);
        EXPECT_EQ(Result, error);
    }
}

TEST(DirectoryRequests, DriveRuleOfTheChangeRequest) {
    struct Case {
        const char* path;
        std::vector<int> selected;
        std::vector<std::string> changed;
        uint16_t result;
    };
    const Case cases[] = {
        {"", {}, {}, 0},                          // nothing requested
        {"c:", {2}, {}, 0},                       // drive and colon alone end there
        {"b:", {1}, {}, 0},
        {"z:", {25}, {}, 15},                     // not a drive of this machine
        {"z:\\dir", {25}, {}, 15},                // ... and no directory request
        {"c:dir", {2}, {"c:dir"}, 3},             // the whole path, drive included
        {"a:dir", {0, 2}, {"a:dir"}, 3},          // refused: the drive of before again
        {"c", {}, {"c"}, 3},
        {"\\:", {27}, {}, 15},                    // 5Ch: any character names a drive number
    };
    for (const Case& c : cases) {
        FakeMachine machine;
        machine.changeResults["c:dir"] = 3;
        machine.changeResults["a:dir"] = 3;
        machine.changeResults["c"] = 3;
        FakeMachine m = Request(Change, c.path, machine);
        EXPECT_EQ(m.selectedDrives, c.selected) << c.path;
        EXPECT_EQ(m.changed, c.changed) << c.path;
        EXPECT_EQ(Result, c.result) << c.path;
    }
}

}  // namespace
