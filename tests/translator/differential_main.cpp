// The differential test's program (tests/translator/test_generated_functions.py):
// first the run-time helpers that the MSP430 code calls (platform/dos/msp430_abi.S:
// multiplication, the divisions, shifts by a count known at run time) over
// their edges and over pseudo-random pairs of every magnitude, then the
// generated functions (generate.py). One line per group or function: a name
// and a checksum, the same natively and on the 8086.
#include <stdint.h>

#include "test_output.h"

void RunGenerated(TestOutput& out);
extern const uint32_t GeneratedSeed;

namespace {

// Each operation is a call of its own, so that no value is known where it is used.
#define OPERATION(name, type, expression) \
    __attribute__((noinline)) type name(type a, type b) { return static_cast<type>(expression); }
OPERATION(Quotient16, int16_t, a / b)
OPERATION(Remainder16, int16_t, a % b)
OPERATION(UQuotient16, uint16_t, a / b)
OPERATION(URemainder16, uint16_t, a % b)
OPERATION(Quotient32, int32_t, a / b)
OPERATION(Remainder32, int32_t, a % b)
OPERATION(UQuotient32, uint32_t, a / b)
OPERATION(URemainder32, uint32_t, a % b)
OPERATION(Product16, uint16_t, static_cast<unsigned>(a) * b)
OPERATION(Product32, uint32_t, a * b)
OPERATION(Left16, uint16_t, static_cast<unsigned>(a) << (b & 15u))
OPERATION(Right16, uint16_t, a >> (b & 15u))
OPERATION(Arithmetic16, int16_t, a >> (static_cast<unsigned>(b) & 15u))
OPERATION(Left32, uint32_t, a << (b & 31u))
OPERATION(Right32, uint32_t, a >> (b & 31u))
OPERATION(Arithmetic32, int32_t, a >> (static_cast<uint32_t>(b) & 31u))
OPERATION(Compare32, int32_t, (a < b) + 2 * (a <= b) + 4 * (a == b))
OPERATION(UCompare32, uint32_t, (a < b) + 2u * (a <= b) + 4u * (a == b))

// The quotient -32768 is where the 8086's IDIV traps and the 286's does not;
// 32768 as a divisor, a divisor of 17 bits and more, and the largest values
// are the other edges of the helpers.
const int16_t Edges16[] = {-32767 - 1, -32767, -16384, -256, -255, -10, -7, -2, -1, 0,
                           1, 2, 3, 7, 10, 255, 256, 16384, 32766, 32767};
const int32_t Edges32[] = {-2147483647L - 1, -2147483647L, -65537L, -65536L, -65535L, -32768L, -10, -2, -1, 0,
                           1, 2, 3, 10, 32767L, 32768L, 65535L, 65536L, 65537L, 0x12345678L, 0x7FFF0000L,
                           0x7FFFFFFEL, 0x7FFFFFFFL};

struct Sums {
    const char* name;
    uint32_t sum;
};

Sums sums[] = {{"divi", 2166136261u}, {"remi", 2166136261u}, {"divu", 2166136261u}, {"remu", 2166136261u},
               {"divli", 2166136261u}, {"remli", 2166136261u}, {"divul", 2166136261u}, {"remul", 2166136261u},
               {"mpyi", 2166136261u}, {"mpyl", 2166136261u}, {"shift16", 2166136261u},
               {"shift32", 2166136261u}, {"compare32", 2166136261u}};
enum { Divi, Remi, Divu, Remu, Divli, Remli, Divul, Remul, Mpyi, Mpyl, Shift16, Shift32, Compare };

void Add(int group, uint32_t value) { sums[group].sum = Mix(sums[group].sum, value); }

void Pair16(int16_t a, int16_t b) {
    const uint16_t ua = static_cast<uint16_t>(a), ub = static_cast<uint16_t>(b);
    if (b != 0 && !(a == -32767 - 1 && b == -1)) {
        Add(Divi, static_cast<uint16_t>(Quotient16(a, b)));
        Add(Remi, static_cast<uint16_t>(Remainder16(a, b)));
    }
    if (ub != 0) {
        Add(Divu, UQuotient16(ua, ub));
        Add(Remu, URemainder16(ua, ub));
    }
    Add(Mpyi, Product16(ua, ub));
    Add(Shift16, Left16(ua, ub) ^ static_cast<uint32_t>(Right16(ua, ub)) << 16);
    Add(Shift16, static_cast<uint16_t>(Arithmetic16(a, b)));
}

void Pair32(int32_t a, int32_t b) {
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    if (b != 0 && !(a == -2147483647L - 1 && b == -1)) {
        Add(Divli, static_cast<uint32_t>(Quotient32(a, b)));
        Add(Remli, static_cast<uint32_t>(Remainder32(a, b)));
    }
    if (ub != 0) {
        Add(Divul, UQuotient32(ua, ub));
        Add(Remul, URemainder32(ua, ub));
    }
    Add(Mpyl, Product32(ua, ub));
    Add(Shift32, Left32(ua, ub) ^ Right32(ua, ub));
    Add(Shift32, static_cast<uint32_t>(Arithmetic32(a, b)));
    Add(Compare, static_cast<uint32_t>(Compare32(a, b)) + 8u * UCompare32(ua, ub));
}

// Pseudo-random values cut to a random number of bits, either sign: every
// path of the 32-bit division (a divisor under 65536, one above and the
// correction of its estimate).
struct Random {
    uint32_t state;
    uint32_t Next() {
        state = state * 1103515245u + 12345u;
        const uint32_t high = state >> 16;
        state = state * 1103515245u + 12345u;
        return high << 16 | state >> 16;
    }
    int32_t Value() {
        const uint32_t bits = Next(), shape = Next();
        const uint32_t magnitude = bits >> (shape & 31u);
        return (shape & 32u) ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
    }
};

}  // namespace

extern "C" int TestMain() {
    TestOutput out;
    for (int16_t a : Edges16)
        for (int16_t b : Edges16) Pair16(a, b);
    for (int32_t a : Edges32)
        for (int32_t b : Edges32) Pair32(a, b);
    Random random{GeneratedSeed};
    for (int i = 0; i < 1500; ++i) {
        const int32_t a = random.Value(), b = random.Value();
        Pair32(a, b);
        Pair16(static_cast<int16_t>(a), static_cast<int16_t>(b));
    }
    // The quotient that traps on the 8086 once more, by name.
    out.Text("-32768/1 ");
    out.Decimal(Quotient16(-32767 - 1, 1));
    out.Text(" -32768%1 ");
    out.Decimal(Remainder16(-32767 - 1, 1));
    out.Char('\n');
    for (const Sums& s : sums) {
        out.Text(s.name);
        out.Char(' ');
        out.Hex(s.sum);
        out.Char('\n');
    }
    RunGenerated(out);
    out.Text("end\n");
    return 0;
}
