// libFuzzer target: every program's whole flow on the fake machine, with any
// command tail and any OS variable. The first byte picks the program, the rest
// up to a zero byte is the tail; what follows is the value of OS. The
// sanitizers turn any out-of-bounds access or undefined operation into a find.
#include <stddef.h>
#include <stdint.h>

#include "fake_dos.h"
#include "fuzz_input.h"
#include "fuzz_programs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FakeMachine machine;
    TailAndRest input = SplitAtZero(data + 1, size - 1);
    machine.commandTail = input.tail;
    if (input.hasRest) machine.environment = {"OS=" + input.rest};
    machine.memory.assign(256, 0);
    for (size_t i = 0; i < machine.memory.size() && i < size; ++i) machine.memory[i] = data[i];
    RunOnFake(machine, FuzzPrograms[data[0] % FuzzProgramCount]);
    Require(machine.exitCode == 0);  // every path a program ends itself gives 0
    return 0;
}
