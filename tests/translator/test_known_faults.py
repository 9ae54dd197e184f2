"""The check for the known faults of clang's MSP430 backend
(tools/msp430_faults.py), which the dos build runs on each object: planted
functions that clang miscompiles are found, each at its level, with the
function named; their sound neighbours are not; the command fails with file,
function, line and MIR line unless the accepted list holds the place, and
fails on an entry that no longer names one."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import bounded  # noqa: E402
import route  # noqa: E402
from route import msp430_faults  # noqa: E402

CHECK = route.ROOT / 'tools' / 'msp430_faults.py'
ACCEPTED = route.ROOT / 'tools' / 'msp430-faults-accepted.txt'

# Each planted function gives a wrong result on the 8086 for the inputs named
# (the value its MSP430 code returns, native's after it).
PLANTED = '''#include <stdint.h>
// (300, 1, 2): 300, not 44.
uint16_t CountOrSum(int32_t count, uint8_t a, uint8_t b) {
    uint8_t n = count > 0 ? uint8_t(count) : uint8_t(a + b);
    return n;
}
// (true, 300, 1, 0): 300, not 44 (the word product's upper byte).
uint16_t ProductOrByte(bool f, uint16_t x, uint16_t y, uint8_t c) {
    uint8_t n = f ? uint8_t(x * y) : c;
    return n;
}
// (true, 0, 0x1234, 0): 0x1234, not 0x34 (the low word in R15, the high one on the stack).
uint16_t LowByteOfSplitLong(bool f, uint32_t a, uint32_t b, uint8_t g) {
    uint8_t n = f ? uint8_t(b) : uint8_t(g + 1);
    return n;
}
// (0, 0, 0, 0, -2, 0): 0xFFFE, not 0xFE (a count of 0 skips the loop of byte shifts; e on the stack).
uint32_t ShiftedByte(int16_t a, uint16_t b, int32_t c, uint32_t d, int8_t e, uint8_t g) {
    return uint32_t(uint8_t(unsigned(uint8_t(e)) << (g & 7u)));
}
// Sound: the byte of d is loaded with mov.b.
uint32_t ShiftedLoadedByte(int16_t a, uint16_t b, int32_t c, uint32_t d, int8_t e, uint8_t g) {
    return uint32_t(uint8_t(unsigned(uint8_t(d)) << (g & 7u)));
}
// (5): 3, not 4, at -O0 (x >= 0x10000, that is x >= 0).
uint16_t AboveMax(uint16_t x) {
    if (x > 0xFFFFu) return 3;
    return 4;
}
// Sound: both bytes come zero-extended from the caller, or from an 8-bit add.
uint16_t Widened(bool f, uint8_t a, uint8_t b) {
    uint8_t n = f ? a : uint8_t(b + 1);
    return n;
}
// Sound: sxt reads the low byte alone.
int16_t SignExtended(bool f, uint16_t x, int8_t e) {
    int8_t n = f ? int8_t(x) : e;
    return n;
}
// Sound: 0xFFFE + 1 fits.
uint16_t AboveLargest(uint16_t x) {
    if (x > 0xFFFEu) return 3;
    return 4;
}
'''

# (level, {function: the fault found in it}); the others have none.
ALL_LEVELS = {'CountOrSum': 'byte-zext', 'ProductOrByte': 'byte-zext', 'LowByteOfSplitLong': 'byte-zext',
              'ShiftedByte': 'byte-zext'}
EXPECTED = [
    ('-Oz', ALL_LEVELS),
    ('-Os', ALL_LEVELS),
    ('-O1', ALL_LEVELS),
    ('-O2', ALL_LEVELS),
    ('-O0', {'AboveMax': 'cmp-plus-1'}),
]


class KnownFaults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix='known-faults-'))
        cls.source = cls.work / 'planted.cpp'
        cls.source.write_text(PLANTED)
        calls = [(route.fault_sites, cls.source, level, cls.work) for level, _ in EXPECTED]
        cls.found = dict(zip((level for level, _ in EXPECTED), route.in_parallel(calls)))

    def test_each_planted_fault_is_found_and_no_sound_function_is(self):
        for level, expected in EXPECTED:
            with self.subTest(level=level):
                sites, _ = self.found[level]
                got = {s.demangled.split('(')[0]: s.fault for s in sites}
                self.assertEqual(got, expected, '\n'.join(f'{s.demangled}: {s.mir}: {s.why}' for s in sites))
                for s in sites:
                    self.assertEqual(Path(s.file).name, 'planted.cpp')

    def _check(self, accepted_text, level='-Os'):
        mir = self.work / f'planted{level}.isel.mir'
        accepted = self.work / 'accepted.txt'
        accepted.write_text(accepted_text)
        done = bounded.run([sys.executable, str(CHECK), str(mir), '--source', str(self.source),
                            '--accepted', str(accepted), '--root', str(self.work)],
                           120, capture_output=True, text=True, stdin=subprocess.DEVNULL)
        return done.returncode, done.stderr

    def test_the_build_step_fails_naming_the_place_unless_it_is_accepted(self):
        status, said = self._check('')
        self.assertEqual(status, 1)
        self.assertIn("planted.cpp: in CountOrSum(long, unsigned char, unsigned char): clang's MSP430 backend "
                      'miscompiles here (byte-zext): planted.cpp:5: return n;', said)
        self.assertIn('MIR: %16:gr16 = SUBREG_TO_REG 0, killed %15, %subreg.subreg_8bit', said)
        shifted = ('ShiftedByte(short, unsigned short, long, unsigned long, signed char, unsigned char)',
                   'return   uint32_t(uint8_t(unsigned(uint8_t(e)) << (g & 7u)));')
        entries = ''.join(f'source: planted.cpp\nfunction: {function}\nline: {line}\nfault: byte-zext\n'
                          f'reason: planted\n\n' for function, line in
                          (('CountOrSum(long, unsigned char, unsigned char)', 'return n;'),
                           ('ProductOrByte(bool, unsigned short, unsigned short, unsigned char)', 'return n;'),
                           ('LowByteOfSplitLong(bool, unsigned long, unsigned long, unsigned char)', 'return n;'),
                           shifted))
        self.assertEqual(self._check(entries), (0, ''))
        stale = entries + 'source: planted.cpp\nfunction: Widened(bool, unsigned char, unsigned char)\n' \
                          'line: return n;\nfault: byte-zext\nreason: planted\n'
        status, said = self._check(stale)
        self.assertEqual(status, 1)
        self.assertIn('no such place is left in planted.cpp (Widened(bool, unsigned char, unsigned char)', said)

    def test_every_accepted_entry_names_a_source_of_the_tree_and_gives_a_reason(self):
        for entry in msp430_faults.read_accepted(ACCEPTED):
            with self.subTest(entry=entry['where']):
                self.assertTrue((route.ROOT / entry['source']).is_file(), entry['source'])
                self.assertIn(entry['fault'], ('byte-zext', 'cmp-plus-1'))
                self.assertGreater(len(entry['reason']), 20)


if __name__ == '__main__':
    unittest.main()
