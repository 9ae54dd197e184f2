"""ZEMBRIX.COM over the ROM of the PCs the real kernels run on (QEMU's
SeaBIOS, DOSBox-X's BIOS), checked against the bytes MEMDUMP.COM copies out
of the same machine in the same run: through the reference scan, and through
the Linux build reading those bytes as a memory image.

Without the kernels' floppies (../shared/real-dos/) the tests are skipped,
and say so."""

import os
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE.parent / "dosbox"))
import bounded  # noqa: E402
from dosmachine import REAL_KERNELS, DosCase, in_parallel, kernels_missing, run  # noqa: E402
from memdump import case_files, checked_dump, dump_case  # noqa: E402
from suite_texts import DOS_DIR, HOST_DIR  # noqa: E402
from zembrix_texts import reference_scan  # noqa: E402

ROM = (0xF0000, 0xFFFFF)
RUNS = {}


def setUpModule():
    missing = kernels_missing()
    if missing:
        raise unittest.SkipTest(missing)
    cases = [dump_case("dump"), DosCase("rom", f"ZEMBRIX /b {ROM[0]:X} {ROM[1]:X}")]
    same = dict(cases=cases, programs_dir=DOS_DIR, c_drive_files=case_files())
    RUNS.update(in_parallel({machine: (run, dict(same, machine=machine)) for machine in REAL_KERNELS}))


class RomOfEachPc(unittest.TestCase):
    def test_the_scan_gives_the_reference_scan_and_the_linux_build_of_the_same_bytes(self):
        for machine, results in RUNS.items():
            with self.subTest(machine=machine):
                memory = checked_dump(results["dump"])
                expected = reference_scan(memory, *ROM)
                self.assertTrue(expected, "the ROM holds no word to compare")
                self.assertEqual((results["rom"].stdout, results["rom"].exit_code), (expected, 0))
                with tempfile.TemporaryDirectory() as folder:
                    image = Path(folder) / "memory.img"
                    image.write_bytes(memory)
                    host = bounded.run([str(HOST_DIR / "zembrix"), "/b", f"{ROM[0]:X}", f"{ROM[1]:X}"],
                                       30, capture_output=True, env=dict(os.environ, ZEMBRIX_MEMORY=str(image)))
                self.assertEqual(host.stdout, expected)


if __name__ == "__main__":
    unittest.main()
