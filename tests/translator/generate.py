"""Random C++ functions over int8_t, uint8_t, int16_t, uint16_t, int32_t and uint32_t for the
differential test of the translator route: the same file compiled natively
and for MSP430 must print the same checksums.

Every expression has one meaning whatever the width of int (16 bits on
MSP430, 32 natively): 8- and 16-bit arithmetic goes through unsigned and is cut
back, signed overflow is never reached, divisions and shifts are guarded.
The constants and the inputs hold the edges (0, 1, -1, 7FFFh, 8000h, FFFFh,
10000h, 7FFFFFFFh, 80000000h), so that the helpers' corner cases come up.

write(seed, count, path) writes a C++ file that defines GeneratedSeed (the
seed, for the program's own pseudo-random values) and RunGenerated(out):
for each function F<k> one line "F<k> <checksum>" over every input triple.
sources(seed, count) gives {name: its source text} to name a failing one.
"""

import random

TYPES = {'i8': ('int8_t', 8, True), 'u8': ('uint8_t', 8, False),
         'i16': ('int16_t', 16, True), 'u16': ('uint16_t', 16, False),
         'i32': ('int32_t', 32, True), 'u32': ('uint32_t', 32, False)}
# `unsigned` is 16 bits on MSP430 and 32 natively: either way it wraps.
UNSIGNED = {8: 'unsigned', 16: 'unsigned', 32: 'uint32_t'}
SMALLEST = {8: 'INT8_MIN', 16: 'INT16_MIN', 32: 'INT32_MIN'}
CONSTANTS = [0, 1, 2, 3, 7, 10, 100, -1, -2, 255, 256, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
             0x7FFFFFFF, 0x80000000, 12345678, -32768]
# Six parameters: the last ones are passed on the stack.
PARAMETERS = [('a', 'i16'), ('b', 'u16'), ('c', 'i32'), ('d', 'u32'), ('e', 'i8'), ('g', 'u8')]
SIGNATURE = 'int16_t a, uint16_t b, int32_t c, uint32_t d, int8_t e, uint8_t g'
OPERATIONS = ['+', '-', '*', '&', '|', '^', '/', '%', '<<', '>>', 'cmp', '?:', 'cast', 'neg', '~']


def _constant(rng, name):
    c = rng.choice(CONSTANTS)
    # With a 16-bit int a literal above 7FFFh is not an int: L and u say what is meant.
    if abs(c) > 0x7FFF:
        return f'{name}({c}L)' if c < 0 else f'{name}({c}uL)'
    return f'{name}({c})'


def _expression(rng, t, depth):
    name, bits, signed = TYPES[t]
    if depth == 0 or rng.random() < 0.15:
        if rng.random() < 0.6:
            var, var_type = rng.choice(PARAMETERS)
            return var if var_type == t else f'{name}({var})'
        return _constant(rng, name)
    op = rng.choice(OPERATIONS)
    a = _expression(rng, t, depth - 1)
    b = _expression(rng, t, depth - 1)
    u = UNSIGNED[bits]
    if op in ('+', '-', '*', '&', '|', '^'):
        return f'{name}({u}({a}) {op} {u}({b}))'
    if op == 'neg':
        return f'{name}(0u - {u}({a}))'
    if op == '~':
        return f'{name}(~{u}({a}))'
    if op in ('/', '%'):
        if signed:
            return f'Divide_{t}({a}, {b}, {1 if op == "/" else 0})'
        return f'({b} == 0 ? {a} : {name}({a} {op} {b}))'
    # An 8-bit value shifted by a count known only at run time meets a fault of
    # clang's MSP430 backend (14 and later): the shift becomes a loop of byte
    # instructions, which clear the register's upper byte, and the value is
    # taken as zero-extended after it; a count of 0 skips the loop and leaves
    # the upper byte as it came (FFh from a sign-extended int8_t). The 8-bit
    # shifts here have constant counts (test_generated_functions.py checks
    # that the suite's own code has no such loop).
    count = f'({u}({b}) & {bits - 1}u)' if bits > 8 else f'{rng.randrange(8)}u'
    if op == '<<':
        return f'{name}({u}({a}) << {count})'
    if op == '>>':
        return f'{name}({a} >> {count})'
    if op == 'cmp':
        other = rng.choice(list(TYPES))
        x, y = _expression(rng, other, depth - 1), _expression(rng, other, depth - 1)
        return f'{name}({x} {rng.choice(["<", "<=", ">", ">=", "==", "!="])} {y})'
    if op == '?:':
        condition = _expression(rng, rng.choice(list(TYPES)), depth - 1)
        return f'({condition} ? {a} : {b})'
    return f'{name}({_expression(rng, rng.choice(list(TYPES)), depth - 1)})'  # a cast


def sources(seed, count):
    rng = random.Random(seed)
    functions = {}
    for k in range(count):
        t = rng.choice(list(TYPES))
        body = _expression(rng, t, rng.randint(2, 5))
        functions[f'F{k}'] = (f'__attribute__((noinline)) uint32_t F{k}({SIGNATURE}) {{\n'
                              f'    return uint32_t({body});\n}}\n')
    return functions


def write(seed, count, path):
    lines = [f'// Written by tests/translator/generate.py, seed {seed}: do not edit.',
             '#include <stdint.h>', '', '#include "test_output.h"', '', 'namespace {', '']
    for t, (name, bits, signed) in TYPES.items():
        if signed:
            least = SMALLEST[bits]
            lines += [f'__attribute__((noinline)) {name} Divide_{t}({name} a, {name} b, int quotient) {{',
                      f'    if (b == 0 || (a == {least} && b == -1)) return a;',
                      f'    return quotient ? {name}(a / b) : {name}(a % b);', '}']
    lines.append('')
    functions = sources(seed, count)
    lines += functions.values()
    lines += ['const int32_t Inputs[] = {0, 1, -1, 2, -2, 3, 7, 100, -100, 255, 256, 0x7FFFL, -0x8000L, 0xFFFFL,',
              '                          0x10000L, -0x10000L, 0x12345L, 0x7FFFFFFFL, -0x7FFFFFFFL - 1, 0x13579BDFL,',
              '                          -123456789L};',
              '',
              'struct Function {',
              '    const char* name;',
              '    uint32_t (*call)(int16_t, uint16_t, int32_t, uint32_t, int8_t, uint8_t);',
              '};',
              # Through pointers: the calls are indirect, and no input is known at compile time.
              'const Function Functions[] = {',
              *[f'    {{"{name}", {name}}},' for name in functions],
              '};', '', '}  // namespace', '',
              f'extern const uint32_t GeneratedSeed = {seed}u;', '',
              'void RunGenerated(TestOutput& out) {',
              '    const int n = sizeof(Inputs) / sizeof(Inputs[0]);',
              '    for (const Function& f : Functions) {',
              '        uint32_t sum = 2166136261u;',
              '        for (int i = 0; i < n; ++i)',
              '            for (int j = 0; j < n; j += 3) {',
              '                const int32_t x = Inputs[i], y = Inputs[j], z = Inputs[(i + j) % n];',
              '                sum = Mix(sum, f.call(int16_t(x), uint16_t(y), z, uint32_t(x ^ y), int8_t(z), uint8_t(uint32_t(x) + uint32_t(y))));',
              '            }',
              '        out.Text(f.name);',
              "        out.Char(' ');",
              '        out.Hex(sum);',
              "        out.Char('\\n');",
              '    }',
              '}', '']
    with open(path, 'w') as f:
        f.write('\n'.join(lines))
