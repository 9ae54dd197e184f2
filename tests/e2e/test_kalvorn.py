"""build/host/kalvorn run as a user runs it, output compared byte for byte.

The date is never really moved: every run that asks to set it runs without
the CAP_SYS_TIME capability, so the system's refusal is what it shows."""

import datetime
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from kalvorn_texts import FIXED_RUNS, moved  # noqa: E402
import bounded  # noqa: E402
from clock_privilege import DROP_SYS_TIME, holds_sys_time, without_sys_time  # noqa: E402
from clock_shim import clock_env  # noqa: E402
from suite_texts import HOST_DIR  # noqa: E402

KALVORN = HOST_DIR / "kalvorn"


def run(args, env=None, stdout=subprocess.PIPE, unprivileged=False):
    command = [str(KALVORN), *args]
    if unprivileged:
        command = without_sys_time(command)
    environment = {k: v for k, v in os.environ.items() if k != "OS"}
    environment.update(env or {})
    return bounded.run(command, timeout=10, env=environment, stdout=stdout, stderr=subprocess.PIPE)


class FixedRuns(unittest.TestCase):
    def test_help_notes_and_bad_day_counts(self):
        for args, env, expected in FIXED_RUNS:
            with self.subTest(args=args, env=env):
                result = run(args, env)
                self.assertEqual(result.stdout, expected)
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.returncode, 0)

    def test_a_full_disk_ends_with_runtime_error_101(self):
        with open("/dev/full", "wb") as full:
            result = run([], stdout=full)
        self.assertEqual(result.returncode, 101)


class DateMoves(unittest.TestCase):
    def setUp(self):
        if holds_sys_time():
            probe = bounded.run(DROP_SYS_TIME + ["true"], timeout=10, capture_output=True)
            if probe.returncode != 0:
                self.skipTest("cannot drop CAP_SYS_TIME here, and the real clock must not move")

    def check_refused(self, args):
        before = datetime.date.today()
        result = run(args, unprivileged=True)
        after = datetime.date.today()
        self.assertIn(result.stdout, {moved(before, None), moved(after, None)})
        self.assertEqual(result.returncode, 0)

    def test_the_system_refuses_without_the_privilege(self):
        for args in (["1"], ["-1"], ["0"], ["/q", "+365"]):
            with self.subTest(args=args):
                self.check_refused(args)

    def test_dates_ms_dos_cannot_hold_are_refused_before_the_system_is_asked(self):
        self.check_refused(["32000"])  # beyond 2099 from any date of this century



class DateRequests(unittest.TestCase):
    """What KALVORN asks of the system, seen through the clock shim, which
    records every request to set the clock and refuses it."""

    def requests(self, args, frozen):
        with tempfile.TemporaryDirectory() as folder:
            log = Path(folder) / "requests"
            env = dict(clock_env(frozen=frozen, tz="UTC"), SUITE_CLOCK_SET_LOG=str(log))
            result = run(args, env=env, unprivileged=True)
            asked = log.read_text().split() if log.exists() else []
        today = datetime.datetime.fromisoformat(frozen).date()
        self.assertEqual(result.stdout, moved(today, None))
        return [datetime.datetime.fromtimestamp(float(line), datetime.timezone.utc) for line in asked]

    def test_the_local_date_is_asked_for_with_the_time_of_day_kept(self):
        asked = self.requests(["+1"], "2003-12-11 14:05:09.27")
        self.assertEqual(asked, [datetime.datetime(2003, 12, 12, 14, 5, 9, 270000, datetime.timezone.utc)])

    def test_dates_ms_dos_cannot_hold_never_reach_the_system(self):
        for args, frozen in ((["1"], "2099-12-31 23:59:59"), (["-1"], "1980-01-01 00:00:00"), (["32000"], "2070-01-01 12:00:00")):
            with self.subTest(args=args, frozen=frozen):
                self.assertEqual(self.requests(args, frozen), [])


if __name__ == "__main__":
    unittest.main()
