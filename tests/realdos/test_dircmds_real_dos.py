"""FENDRAK.COM and MOSSIRK.COM on real DOS kernels (FreeDOS and MS-DOS 4.00,
each in QEMU and booted on DOSBox-X's 8086): the DOSBox table of cases
(tests/dircmds_table.py) with the same expected bytes, D: a second hard disk,
and the names with a blank, which a real kernel reaches: 'FENDRAK "Old dir"'
removes 'Old dir', 'MOSSIRK "D:\\Dee dir"' leaves the shell there.

Every case runs with its output redirected, so every unquoted name comes
with the blank the shell leaves before the '>' (' EMPTY '): the programs
take an unquoted name without its trailing blanks, as DOS itself does.

Without the kernels' floppies (../shared/real-dos/) the tests are skipped,
and say so."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import dircmds_table as table  # noqa: E402
from dosmachine import REAL_KERNELS, in_parallel, kernels_missing, run  # noqa: E402
from suite_texts import DOS_DIR  # noqa: E402

RUNS = {}


def setUpModule():
    missing = kernels_missing()
    if missing:
        raise unittest.SkipTest(missing)
    same = dict(cases=table.cases(), programs_dir=DOS_DIR, c_drive_files=table.C_DRIVE, d_drive_files=table.D_DRIVE)
    RUNS.update(in_parallel({machine: (run, dict(same, machine=machine)) for machine in REAL_KERNELS}))


class EveryKernel(unittest.TestCase):
    maxDiff = None

    def test_every_case_gives_what_dosbox_gives_and_names_with_a_blank_are_reached(self):
        expected = table.expected(table.BLANKS_KEPT)
        for machine, run_ in RUNS.items():
            with self.subTest(machine=machine):
                found = {name: table.differences(run_[name], outcome) for name, outcome in expected.items()}
                self.assertEqual({name: faults for name, faults in found.items() if faults}, {})


if __name__ == "__main__":
    unittest.main()
