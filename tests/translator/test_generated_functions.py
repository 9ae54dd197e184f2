"""Generated functions and the run-time helpers' edges, native against the
translator route on DOSBox-X's 8086 at four optimisation levels (a fixed set
of seeds; make fuzz runs new ones for longer: differential.py)."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import differential  # noqa: E402

SEEDS = (1, 2, 3)
FUNCTIONS = 40
LEVELS = ('-Os', '-O1', '-O2', '-O0')


class GeneratedFunctions(unittest.TestCase):
    def test_every_checksum_agrees_with_native_and_no_fault_is_logged(self):
        failures = differential.check(SEEDS, FUNCTIONS, LEVELS)
        self.assertFalse(failures, '\n'.join(failures))


if __name__ == '__main__':
    unittest.main()
