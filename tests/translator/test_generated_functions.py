"""Generated functions and the run-time helpers' edges, native against the
translator route on DOSBox-X's 8086 at four optimisation levels (a fixed set
of seeds; make fuzz runs new ones for longer: differential.py)."""

import os
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import differential  # noqa: E402
import route  # noqa: E402

DOS_DIR = Path(os.environ.get('SUITE_DOS_DIR', route.ROOT / 'build' / 'dos'))
# The loop clang's MSP430 backend makes of an 8-bit shift by a count known
# only at run time (generate.py says what goes wrong with it).
BYTE_SHIFT_LOOP = re.compile(r'^\s*(?:rrc|rra|add)\.b\s+[^\n]*\n\s*sub\.b\s+#1, r\d+\s*\n\s*jne\s', re.M)

SEEDS = (1, 2, 3)
FUNCTIONS = 40
LEVELS = ('-Oz', '-Os', '-O1', '-O2', '-O0')


class GeneratedFunctions(unittest.TestCase):
    def test_every_checksum_agrees_with_native_and_no_fault_is_logged(self):
        failures = differential.check(SEEDS, FUNCTIONS, LEVELS)
        self.assertFalse(failures, '\n'.join(failures))


    def test_the_dos_build_has_no_8_bit_shift_by_a_count_known_at_run_time(self):
        translated = sorted(DOS_DIR.rglob('*.msp430.s'))
        self.assertTrue(translated, f'no MSP430 assembly under {DOS_DIR}: make dos first')
        found = [f'{path.relative_to(DOS_DIR)}: {match.group(0).split()[0]} {match.group(0).split()[1]}'
                 for path in translated for match in BYTE_SHIFT_LOOP.finditer(path.read_text())]
        self.assertFalse(found, 'clang\'s MSP430 code for these 8-bit shifts leaves the upper byte '
                                'unset when the count is 0; shift a 16-bit value instead')


if __name__ == '__main__':
    unittest.main()
