"""The programs' shared batch (tests/program_batch.py) on real DOS kernels,
FreeDOS and MS-DOS 4.00, each booted from its floppy in QEMU and on
DOSBox-X's 8086, held to the same expected bytes as on the DOSBox machines:
every program's help, a success and a failure of each, the scans, KALVORN's
moves, and each program's refusal in too small a block.

Without the kernels' floppies (../shared/real-dos/) the tests are skipped,
and say so."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from dosmachine import REAL_KERNELS, in_parallel, kernels_missing, run  # noqa: E402
from program_batch import BATCH, START, ExpectedBytes, c_drive_files  # noqa: E402
from suite_texts import DOS_DIR  # noqa: E402

RUNS = {}  # {machine: its DosRun of the batch}


def setUpModule():
    missing = kernels_missing()
    if missing:
        raise unittest.SkipTest(missing)
    same = dict(cases=BATCH, programs_dir=DOS_DIR, c_drive_files=c_drive_files(), start_datetime=START)
    RUNS.update(in_parallel({machine: (run, dict(same, machine=machine)) for machine in REAL_KERNELS}))


class ExpectedBytesOnEveryKernel(ExpectedBytes, unittest.TestCase):
    RUNS = RUNS


if __name__ == "__main__":
    unittest.main()
