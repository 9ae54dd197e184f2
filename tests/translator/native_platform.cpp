// The native build of the translator tests' programs: main() and TestWrite on
// standard output, so that its bytes are those of the .COM under DOS.
#include <stdio.h>

#include "test_output.h"

extern "C" void TestWrite(const char* text, uint16_t count) { fwrite(text, 1, count, stdout); }

int main() {
    int code = TestMain();
    return fflush(stdout) == 0 ? code : 1;
}
