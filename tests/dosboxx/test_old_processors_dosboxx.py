"""The .COM programs on an 8086 and a 286 (DOSBox-X): each refuses to start.

The start-up checks the processor with 8086 instructions before anything else
runs; on a processor older than the 386 it writes "<NAME> needs an 80386 or
later processor" and CR LF on standard error (the screen, also when standard
output is redirected) and ends with exit code 11. Nothing has happened then:
the redirected output is empty, the date has not moved, the directory is still
there and the current directory is the same. Both machines run the same batch,
at the same time."""

import datetime
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from dosboxx_harness import DosCase, in_parallel, run_dosboxx  # noqa: E402
from suite_texts import DOS_DIR  # noqa: E402

MACHINES = ("8086", "286")
DAY = datetime.date(1999, 12, 31)
SHOWN_DAY = b"Current date: Fri 12/31/1999\r\nType 'date MM/DD/YYYY' to change.\r\n"
C_DRIVE = {"EMPTYDIR": None, "SUBDIR": None}

# name: (program, command line, after commands, what they show: nothing has
# changed). A normal run sends its standard output to PROGRAM.OUT with the
# shell's '>' (the harness's own way round the shell's '>' is not needed: the
# file is never written to).
RUNS = {
    "zembrix_help": ("ZEMBRIX", "ZEMBRIX", [], []),
    "zembrix_run": ("ZEMBRIX", "ZEMBRIX /b F0000 F00FF > ZEMBRIX.OUT", [], []),
    "kalvorn_help": ("KALVORN", "KALVORN", ["date"], [SHOWN_DAY]),
    "kalvorn_run": ("KALVORN", "KALVORN +1 > KALVORN.OUT", ["date"], [SHOWN_DAY]),
    "fendrak_help": ("FENDRAK", "FENDRAK", [], []),
    "fendrak_run": ("FENDRAK", "FENDRAK EMPTYDIR > FENDRAK.OUT", ["cd EMPTYDIR", "cd"], [b"", b"C:\\EMPTYDIR\r\n"]),
    "mossirk_help": ("MOSSIRK", "MOSSIRK", ["cd"], [b"C:\\\r\n"]),
    "mossirk_run": ("MOSSIRK", "MOSSIRK SUBDIR > MOSSIRK.OUT", ["cd"], [b"C:\\\r\n"]),
}


def refusal_screen(program):
    """The screen after clearing it and the refusal: one line, attribute 07h everywhere."""
    line = f"{program} needs an 80386 or later processor".encode("cp437").ljust(80 * 25)
    return bytes(b for c in line for b in (c, 0x07))


def setUpModule():
    global RESULTS
    cases = [DosCase(name, command, stdout_to_file=False, capture_screen=True, after=after)
             for name, (_, command, after, _) in RUNS.items()]
    cases.append(DosCase("shell_goes_on", "echo still here"))
    RESULTS = in_parallel({machine: (run_dosboxx, dict(cases=cases, machine=machine, programs_dir=DOS_DIR,
                                                       c_drive_files=C_DRIVE, date=DAY))
                           for machine in MACHINES})


class RefusedBeforeAnythingRuns(unittest.TestCase):
    def test_the_refusal_is_the_one_line_on_the_screen_and_the_exit_code_is_11(self):
        for machine in MACHINES:
            for name, (program, _, _, _) in RUNS.items():
                with self.subTest(machine=machine, case=name):
                    result = RESULTS[machine][name]
                    self.assertEqual(result.screen_raw, refusal_screen(program))
                    self.assertEqual(result.cursor, (1, 0))  # CR LF ended the line
                    self.assertEqual(result.exit_code, 11)
            # Standard output got nothing.
            self.assertEqual({path: data for path, data in RESULTS[machine].files.items() if path.endswith(".OUT")},
                             {f"{program}.OUT": b"" for program in ("ZEMBRIX", "KALVORN", "FENDRAK", "MOSSIRK")})

    def test_nothing_changed_and_the_shell_carries_on(self):
        for machine in MACHINES:
            run = RESULTS[machine]
            for name, (_, _, _, unchanged) in RUNS.items():
                with self.subTest(machine=machine, case=name):
                    self.assertEqual(run[name].after, unchanged)
            self.assertEqual(run.folders, {"BIN", "EMPTYDIR", "SUBDIR"}, machine)
            self.assertEqual(run["shell_goes_on"].stdout, b"still here\r\n", machine)
            self.assertEqual(run["shell_goes_on"].exit_code, 0, machine)


if __name__ == "__main__":
    unittest.main()
