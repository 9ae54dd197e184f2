// Small helpers for running whole program flows on the fake machine.
#pragma once
#include <string>

#include "fake_dos.h"

// CR LF joined lines, as the programs write them.
inline std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A FakeMachine's clock unless a test sets it, as the programs write it.
inline const std::string FakeDate = "Thu 11-December-2003";
inline const std::string FakeTime = "14:05:09";

inline FakeMachine RunFlow(void (*program)(), FakeMachine machine) {
    RunOnFake(machine, program);
    return machine;
}
