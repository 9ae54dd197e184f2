"""KALVORN and ZEMBRIX on real DOS kernels (FreeDOS and MS-DOS 4.00, each in
QEMU and booted on DOSBox-X's 8086), with the DOSBox tests' tables and
expected bytes: KALVORN's moves from New Year's Eve 1999 and the ends of
what MS-DOS holds (each case's day set with the kernel's DATE), and every
help, note and error of both programs, to a file and on the screen.

A real kernel refuses 1 January 2100, which DOSBox 0.74 takes.

Without the kernels' floppies (../shared/real-dos/) the tests are skipped,
and say so."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import kalvorn_table as table  # noqa: E402
import kalvorn_texts as kalvorn  # noqa: E402
import zembrix_texts as zembrix  # noqa: E402
from dosmachine import REAL_KERNELS, DosCase, in_parallel, kernels_missing, run  # noqa: E402
from suite_texts import DOS_DIR  # noqa: E402

RUNS = {}


def batch():
    cases = [DosCase(name, f"KALVORN {args}") for name, args, _, _ in table.SEQUENCE]
    cases += [DosCase(name, f"KALVORN {args}", before=[f"date {day:%m-%d-%Y}", "time 12:00:00"])
              for name, args, day, _ in table.EDGES]
    cases += [DosCase(f"kalvorn{i}", " ".join(["KALVORN", *args]), env=env)
              for i, (args, env, _) in enumerate(kalvorn.FIXED_RUNS)]
    cases.append(DosCase("kalvorn_screen", "KALVORN", stdout_to_file=False, capture_screen=True))
    cases += [DosCase(f"zembrix{i}", " ".join(["ZEMBRIX", *args]), capture_screen=True)
              for i, (args, _, _) in enumerate(zembrix.FIXED_RUNS)]
    return cases


def setUpModule():
    missing = kernels_missing()
    if missing:
        raise unittest.SkipTest(missing)
    same = dict(cases=batch(), programs_dir=DOS_DIR, start_datetime=f"{table.NEW_YEARS_EVE} 12:00:00")
    RUNS.update(in_parallel({machine: (run, dict(same, machine=machine)) for machine in REAL_KERNELS}))


class EveryKernel(unittest.TestCase):
    def test_kalvorn_moves_the_date_and_the_kernel_refuses_what_ms_dos_cannot_hold(self):
        for machine, results in RUNS.items():
            with self.subTest(machine=machine):
                for name, _, today, new in [*table.SEQUENCE, *table.EDGES]:
                    self.assertEqual((results[name].stdout, results[name].exit_code), (kalvorn.moved(today, new), 0),
                                     name)

    def test_kalvorn_help_notes_and_bad_day_counts(self):
        for machine, results in RUNS.items():
            with self.subTest(machine=machine):
                for i, (args, env, expected) in enumerate(kalvorn.FIXED_RUNS):
                    self.assertEqual((results[f"kalvorn{i}"].stdout, results[f"kalvorn{i}"].exit_code), (expected, 0),
                                     (args, env))
                shown = results["kalvorn_screen"].screen_after(kalvorn.HELP)
                self.assertEqual((results["kalvorn_screen"].screen, results["kalvorn_screen"].cursor),
                                 (shown.lines, shown.cursor))

    def test_zembrix_help_and_errors_on_the_screen_and_the_bell_in_the_output(self):
        for machine, results in RUNS.items():
            with self.subTest(machine=machine):
                for i, (args, console, output) in enumerate(zembrix.FIXED_RUNS):
                    result = results[f"zembrix{i}"]
                    shown = result.screen_after(console)
                    self.assertEqual((result.screen, result.cursor, result.stdout, result.exit_code),
                                     (shown.lines, shown.cursor, output, 0), args)


if __name__ == "__main__":
    unittest.main()
