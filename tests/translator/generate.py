"""Random C++ functions over int16_t, uint16_t, int32_t and uint32_t for the
differential test of the translator route: the same file compiled natively
and for MSP430 must print the same checksums.

Every expression has one meaning whatever the width of int (16 bits on
MSP430, 32 natively): 16-bit arithmetic goes through unsigned and is cut
back, signed overflow is never reached, divisions and shifts are guarded.
The constants and the inputs hold the edges (0, 1, -1, 7FFFh, 8000h, FFFFh,
10000h, 7FFFFFFFh, 80000000h), so that the helpers' corner cases come up.

write(seed, count, path) writes a C++ file that defines GeneratedSeed (the
seed, for the program's own pseudo-random values) and RunGenerated(out):
for each function F<k> one line "F<k> <checksum>" over every input triple.
sources(seed, count) gives {name: its source text} to name a failing one.
"""

import random

TYPES = {'i16': ('int16_t', 16, True), 'u16': ('uint16_t', 16, False),
         'i32': ('int32_t', 32, True), 'u32': ('uint32_t', 32, False)}
# `unsigned` is 16 bits on MSP430 and 32 natively: either way it wraps.
UNSIGNED = {16: 'unsigned', 32: 'uint32_t'}
CONSTANTS = [0, 1, 2, 3, 7, 10, 100, -1, -2, 255, 256, 0x7FFF, 0x8000, 0xFFFF, 0x10000,
             0x7FFFFFFF, 0x80000000, 12345678, -32768]
PARAMETERS = [('a', 'i16'), ('b', 'u16'), ('c', 'i32'), ('d', 'u32')]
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
    if op == '<<':
        return f'{name}({u}({a}) << ({u}({b}) & {bits - 1}u))'
    if op == '>>':
        return f'{name}({a} >> ({u}({b}) & {bits - 1}u))'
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
        functions[f'F{k}'] = (f'__attribute__((noinline)) uint32_t F{k}(int16_t a, uint16_t b, int32_t c, uint32_t d) {{\n'
                              f'    return uint32_t({body});\n}}\n')
    return functions


def write(seed, count, path):
    lines = [f'// Written by tests/translator/generate.py, seed {seed}: do not edit.',
             '#include <stdint.h>', '', '#include "test_output.h"', '', 'namespace {', '']
    for t, (name, bits, signed) in TYPES.items():
        if signed:
            least = 'INT16_MIN' if bits == 16 else 'INT32_MIN'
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
              '    uint32_t (*call)(int16_t, uint16_t, int32_t, uint32_t);',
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
              '                sum = Mix(sum, f.call(int16_t(x), uint16_t(y), z, uint32_t(x ^ y)));',
              '            }',
              '        out.Text(f.name);',
              "        out.Char(' ');",
              '        out.Hex(sum);',
              "        out.Char('\\n');",
              '    }',
              '}', '']
    with open(path, 'w') as f:
        f.write('\n'.join(lines))
