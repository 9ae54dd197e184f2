"""The harness on DOSBox 0.74, checked against DOSBox's own commands and a
few bytes of code."""

import os
import sys
import tempfile
import unittest
from pathlib import Path
from unittest import mock

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from dosmachine import DOSBOX, DosCase, MachineError, MachineHang, run  # noqa: E402


def exit_with(code):
    """A .COM that ends with the given exit code: mov ax,4Cxxh / int 21h."""
    return bytes([0xB8, code, 0x4C, 0xCD, 0x21])


# mov ah,2Ah / int 21h / mov al,cl / sub al,0BCh / mov ah,4Ch / int 21h:
# the exit code is the year minus 1980 (low bytes suffice up to 2235).
YEAR_COM = bytes.fromhex('b42acd2188c82cbcb44ccd21')
# Same, ending with the day of the month.
DAY_COM = bytes.fromhex('b42acd2188d0b44ccd21')
# More lines than the screen has rows, the last longer than a row, and a bell.
SCROLLED = ''.join(f'line {n}\r\n' for n in range(1, 31)).encode() + b'\a' + b'x' * 100 + b'\r\n'


class OneRun(unittest.TestCase):
    """All the cases that can share a DOSBox start."""

    @classmethod
    def setUpClass(cls):
        cls.drive_d = tempfile.TemporaryDirectory()
        cases = [
            DosCase('echo', 'echo hello'),
            DosCase('percent', 'echo 100%'),
            DosCase('screen', 'echo hi', stdout_to_file=False, capture_screen=True),
            DosCase('scrolled', r'type C:\SCROLLED.TXT', stdout_to_file=False, capture_screen=True),
            DosCase('rc42', 'EXIT42', before=['cd GIVEN']),
            DosCase('rc255', 'EXIT255'),
            DosCase('internal_after_rc', 'echo x'),
            DosCase('env', 'set', env={'OS': 'Windows_NT', 'PATH': r'C:\NOWHERE'}),
            DosCase('env_gone', 'set'),
            DosCase('mkdir', 'cd MADE', before=['mkdir MADE'], after=['cd', 'dir /b C:\\']),
            DosCase('back_on_c', 'cd'),
            DosCase('to_d', 'D:', before=['mkdir D:\\SUB'], after=['cd SUB', 'cd']),
            DosCase('from_d', 'cd', after=['D:', 'cd']),
        ]
        cls.r = run(DOSBOX, cases, extra_drives={'D': cls.drive_d.name},
                    c_drive_files={'BIN/EXIT42.COM': exit_with(42),
                                   'BIN/EXIT255.COM': exit_with(255),
                                   'SCROLLED.TXT': SCROLLED,
                                   'GIVEN': None})

    @classmethod
    def tearDownClass(cls):
        cls.drive_d.cleanup()

    def test_redirected_stdout_is_exact(self):
        self.assertEqual(self.r['echo'].stdout, b'hello\r\n')
        self.assertEqual(self.r['percent'].stdout, b'100%\r\n')

    def test_screen_after_cls(self):
        got = self.r['screen']
        self.assertIsNone(got.stdout)
        # DOSBox's text mode, as its BIOS holds it.
        self.assertEqual((got.rows, got.columns), (25, 80))
        self.assertEqual(got.screen, ['hi'] + [''] * 24)
        self.assertEqual(got.screen_raw[:4], b'h\x07i\x07')
        self.assertEqual(len(got.screen_raw), 80 * 25 * 2)
        self.assertEqual(got.cursor, (1, 0))
        self.assertEqual(got.screen_after(b'hi\r\n'), (got.screen, got.cursor, got.screen_raw))

    def test_the_expected_screen_scrolls_and_wraps_as_the_machine_does(self):
        got = self.r['scrolled']
        expected = got.screen_after(SCROLLED)
        self.assertEqual(got.screen, expected.lines)
        self.assertEqual(got.cursor, expected.cursor)
        self.assertEqual(got.screen_raw, expected.raw)
        # Lines 1 to 8 have gone; the long line takes two rows.
        self.assertEqual(expected.lines[0], 'line 9')
        self.assertEqual(expected.lines[-3:], ['x' * 80, 'x' * 20, ''])
        self.assertEqual(expected.cursor, (24, 0))

    def test_exit_codes(self):
        self.assertEqual(self.r['rc42'].exit_code, 42)
        self.assertEqual(self.r['rc255'].exit_code, 255)
        # Internal commands leave ERRORLEVEL alone; the harness must not let
        # the 255 of the case before leak into this one.
        self.assertEqual(self.r['internal_after_rc'].exit_code, 0)

    def test_env_is_set_for_the_case_only(self):
        shown = self.r['env'].stdout.split(b'\r\n')
        self.assertIn(b'OS=Windows_NT', shown)
        self.assertIn(b'PATH=C:\\NOWHERE', shown)
        after = self.r['env_gone'].stdout
        self.assertNotIn(b'OS=', after)
        self.assertIn(b'PATH=Z:\\;C:\\BIN\r\n', after)

    def test_before_after_and_location_reset(self):
        made = self.r['mkdir']
        self.assertEqual(made.after[0], b'C:\\MADE\r\n')
        listed = made.after[1].split(b'\r\n')
        for name in (b'MADE', b'GIVEN', b'BIN', b'OUT'):
            self.assertIn(name, listed)
        self.assertEqual(self.r['back_on_c'].stdout, b'C:\\\r\n')

    def test_drive_switch_is_undone(self):
        self.assertEqual(self.r['to_d'].after, [b'', b'D:\\SUB\r\n'])
        self.assertEqual(self.r['from_d'].stdout, b'C:\\\r\n')
        self.assertEqual(self.r['from_d'].after, [b'', b'D:\\\r\n'])


class Clock(unittest.TestCase):
    def test_start_date(self):
        r = run(DOSBOX, [DosCase('year', 'YEAR'), DosCase('day', 'DAY')],
                start_datetime='1999-12-31 12:00:00',
                c_drive_files={'BIN/YEAR.COM': YEAR_COM, 'BIN/DAY.COM': DAY_COM})
        self.assertEqual(r['year'].exit_code, 1999 - 1980)
        self.assertEqual(r['day'].exit_code, 31)


class Failures(unittest.TestCase):
    def test_hang_names_the_case(self):
        # With no keyboard PAUSE waits for ever.
        cases = [DosCase('fine', 'echo a'), DosCase('stuck', 'pause'),
                 DosCase('later', 'echo b')]
        with self.assertRaises(MachineHang) as caught:
            run(DOSBOX, cases, timeout=5)
        self.assertEqual(caught.exception.hung, 'stuck')
        self.assertEqual(caught.exception.not_run, ['later'])
        self.assertEqual(caught.exception.results['fine'].stdout, b'a\r\n')
        self.assertIn("'stuck'", str(caught.exception))

    def test_missing_dosbox(self):
        with mock.patch.dict(os.environ, {'PATH': '/nonexistent'}):
            with self.assertRaisesRegex(MachineError, 'dosbox'):
                run(DOSBOX, [DosCase('x', 'echo x')])


if __name__ == '__main__':
    unittest.main()
