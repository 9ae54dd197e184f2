"""The unit tests' tables (tests/unit/*_cases.h: the calendar, the number
conversion, the clock, Str255) evaluated by the suite's own sources in one
freestanding runner (unit_tables_runner.cpp), built natively and through the
translator route at -Oz (the dos build's level), -Os and -O2, the route's builds
run on DOSBox-X's 8086: the same bytes, every case "ok", no CPU fault."""

import shutil
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent))
import differential  # noqa: E402
import route  # noqa: E402
from dosmachine import DosCase, run  # noqa: E402

SOURCES = [HERE / 'unit_tables_runner.cpp', route.ROOT / 'dateshift' / 'calendar.cpp',
           *(route.ROOT / 'common' / f'{name}.cpp' for name in ('numbers', 'clock', 'date_words', 'str255'))]
LEVELS = {'UNITSOZ': '-Oz', 'UNITSOS': '-Os', 'UNITSO2': '-O2'}


def setUpModule():
    global NATIVE, RUN
    work = Path(tempfile.mkdtemp(prefix='translator-unit-tables-'))
    try:
        programs = work / 'programs'
        programs.mkdir()
        built = route.in_parallel([(route.build_native, SOURCES, work, 'units')]
                                  + [(route.build_com, SOURCES, level, work, 'units') for level in LEVELS.values()])
        NATIVE = route.run_native(built[0])
        for name, com in zip(LEVELS, built[1:]):
            shutil.copy(com, programs / f'{name}.COM')
        # A CPU fault in DOSBox-X's log stops the run, naming the level.
        RUN = run('8086', [DosCase(name, name) for name in LEVELS], programs)
    finally:
        shutil.rmtree(work, ignore_errors=True)


class UnitTablesOnThe8086(unittest.TestCase):
    def test_the_native_runner_finds_every_case_as_its_table_says(self):
        lines = NATIVE.decode().splitlines()
        self.assertEqual(lines[-1], 'end')
        self.assertFalse([line for line in lines if line.endswith(' BAD')])

    def test_the_8086_writes_the_native_bytes(self):
        for name, level in LEVELS.items():
            with self.subTest(level=level):
                result = RUN[name]
                self.assertEqual(result.exit_code, 0)
                # Line by line first, so that a difference names its case.
                self.assertEqual(result.stdout.decode('latin-1').splitlines(), NATIVE.decode('latin-1').splitlines())
                self.assertEqual(result.stdout, NATIVE)

    def test_no_cpu_fault(self):
        self.assertEqual(differential.cpu_faults(RUN), {})


if __name__ == '__main__':
    unittest.main()
