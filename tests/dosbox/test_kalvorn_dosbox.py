"""KALVORN.COM under DOSBox: the date really moves, inside the DOS machine.

Each class starts DOSBox once, on the day its runs need (the clock shim chooses the
day DOSBox starts on; the machine running the tests keeps its own clock)."""

import datetime
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import bounded  # noqa: E402
import kalvorn_table as table  # noqa: E402
from dosmachine import DOSBOX, DosCase, run  # noqa: E402
from kalvorn_texts import FIXED_RUNS, HELP, moved  # noqa: E402
from suite_texts import DOS_DIR, HOST_DIR  # noqa: E402

D = datetime.date


def dos_command(args):
    return " ".join(["KALVORN", *args])


def run_on(day: D, cases):
    return run(DOSBOX, cases, DOS_DIR, start_datetime=f"{day:%Y-%m-%d} 12:00:00")


class MovesFromNewYearsEve1999(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.results = run_on(table.NEW_YEARS_EVE, [DosCase(name, f"KALVORN {args}")
                                                   for name, args, _, _ in table.SEQUENCE])

    def test_each_move_shows_the_date_before_and_the_one_ms_dos_now_holds(self):
        for name, _, today, new in table.SEQUENCE:
            self.assertEqual(self.results[name].stdout, moved(today, new), name)
            self.assertEqual(self.results[name].exit_code, 0, name)


class EdgesOfWhatMsDosHolds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.results = {name: run_on(day, [DosCase(name, f"KALVORN {args}")])[name]
                       for name, args, day, _ in table.EDGES}

    def test_leap_day_and_the_ends_of_the_range(self):
        for name, _, day, new in table.EDGES:
            if name != "after_2099":
                self.assertEqual(self.results[name].stdout, moved(day, new), name)
                self.assertEqual(self.results[name].exit_code, 0, name)

    def test_dosbox_accepts_2100_where_ms_dos_refuses(self):
        # A DOSBox 0.74 difference: its set-date request takes any year from 1980
        # on. MS-DOS refuses 1 January 2100 and KALVORN shows the refusal (the
        # real kernels' tests hold them to it).
        self.assertEqual(self.results["after_2099"].stdout, moved(D(2099, 12, 31), D(2100, 1, 1)))


class FixedRunsMatchTheHostBuild(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cases = [DosCase(f"fixed{i}", dos_command(args), env=env) for i, (args, env, _) in enumerate(FIXED_RUNS)]
        cls.cases.append(DosCase("screen", "KALVORN", stdout_to_file=False, capture_screen=True))
        cls.results = run(DOSBOX, cls.cases, DOS_DIR)

    def test_help_notes_and_bad_day_counts(self):
        for i, (args, env, expected) in enumerate(FIXED_RUNS):
            with self.subTest(args=args, env=env):
                result = self.results[f"fixed{i}"]
                self.assertEqual(result.stdout, expected)
                self.assertEqual(result.exit_code, 0)

    def test_both_builds_write_the_same_bytes(self):
        for i, (args, env, _) in enumerate(FIXED_RUNS):
            host = bounded.run([str(HOST_DIR / "kalvorn"), *args], timeout=10, env=dict(env, SUITE_MODE="dos"),
                               capture_output=True).stdout
            self.assertEqual(self.results[f"fixed{i}"].stdout, host, args)

    def test_help_on_the_screen(self):
        result = self.results["screen"]
        shown = result.screen_after(HELP)
        self.assertEqual(result.screen, shown.lines)
        self.assertEqual(result.cursor, shown.cursor)


if __name__ == "__main__":
    unittest.main()
