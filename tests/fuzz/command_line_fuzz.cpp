// libFuzzer target: every program's whole flow on the fake machine, with any
// command tail and any OS variable. The first byte picks the program, the rest
// up to a zero byte is the tail; what follows is the value of OS. The
// sanitizers turn any out-of-bounds access or undefined operation into a find.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "fake_dos.h"
#include "fuzz_programs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FakeMachine machine;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t zero = rest.find('\0');
    machine.commandTail = rest.substr(0, zero < 126 ? zero : 126);
    if (zero != std::string::npos) machine.environment = {"OS=" + rest.substr(zero + 1)};
    machine.memory.assign(256, 0);
    for (size_t i = 0; i < machine.memory.size() && i < size; ++i) machine.memory[i] = data[i];
    RunOnFake(machine, FuzzPrograms[data[0] % FuzzProgramCount]);
    if (machine.exitCode != 0) __builtin_trap();  // every path a program ends itself gives 0
    return 0;
}
