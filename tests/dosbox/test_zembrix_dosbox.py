"""ZEMBRIX.COM under DOSBox, scanning the DOS machine's own memory.

What it finds is checked against the bytes that MEMDUMP.COM copies out of the
same machine in the same run, through an independent reference scan and
through the host build reading those bytes as a memory image. Only ROM is
compared (the system BIOS at F0000 and the video BIOS at C0000): RAM changes
while the machine runs. DOSBox starts on a known day (the clock shim)."""

import datetime
import os
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import bounded  # noqa: E402
from dosmachine import DOSBOX, DosCase, run  # noqa: E402
from memdump import case_files, checked_dump, dump_case  # noqa: E402
from suite_texts import DOS_DIR, HOST_DIR, lines  # noqa: E402
from zembrix_texts import FIXED_RUNS, FOOTER_PATTERN, HEADER, HELP, NOTICE, footer_on, reference_scan  # noqa: E402

DAY = datetime.date(2003, 12, 11)
SCANS = {  # name: (switches, start, end)
    "bios": ([], 0xF0000, 0xFFFFF),
    "bios_plain": (["/o", "/s", "/m3"], 0xF0000, 0xFFFFF),
    "video_bios": (["/b"], 0xC0000, 0xC7FFF),
}
ON_SCREEN = (0xFE000, 0xFE07F)  # the BIOS copyright area: a few words


def command(args):
    return " ".join(["ZEMBRIX", *args])


def scan_args(name):
    switches, start, end = SCANS[name]
    return [*switches, f"{start:X}", f"{end:X}"]


def footer_shown(result):
    """The footer on a run's screen, its last line, as ZEMBRIX wrote it."""
    return lines("", [line for line in result.screen if line][-1])


class BiosArea(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cases = [dump_case("dump_before")]
        cases += [DosCase(name, command(scan_args(name)), capture_screen=True) for name in SCANS]
        cases.append(DosCase("on_screen", command(["/o", f"{ON_SCREEN[0]:X}", f"{ON_SCREEN[1]:X}"]),
                             stdout_to_file=False, capture_screen=True))
        cases.append(DosCase("null", command(["0", "0", ">NUL"]), stdout_to_file=False, capture_screen=True))
        cases.append(dump_case("dump_after"))
        cls.r = run(DOSBOX, cases, DOS_DIR, start_datetime="2003-12-11 14:05:09", c_drive_files=case_files())
        cls.memory = checked_dump(cls.r["dump_before"])
        cls.memory_after = checked_dump(cls.r["dump_after"])

    def test_rom_stands_still_while_the_machine_runs(self):
        for _, start, end in SCANS.values():
            self.assertEqual(self.memory[start:end + 1], self.memory_after[start:end + 1])

    def test_results_match_a_reference_scan_of_the_same_bytes(self):
        for name, (switches, start, end) in SCANS.items():
            with self.subTest(name):
                expected = reference_scan(self.memory, start, end, switches)
                self.assertEqual(self.r[name].stdout, expected)
                self.assertTrue(expected, "the scan found nothing to compare")
                self.assertEqual(self.r[name].exit_code, 0)
        self.assertIn(b": DOSBox\r\n", self.r["bios"].stdout)

    def test_the_host_build_finds_the_same_words_in_the_same_bytes(self):
        with tempfile.TemporaryDirectory() as folder:
            image = Path(folder) / "dosbox.img"
            image.write_bytes(self.memory)
            for name in SCANS:
                with self.subTest(name):
                    host = bounded.run([str(HOST_DIR / "zembrix"), "/b", *scan_args(name)], capture_output=True,
                                        env=dict(os.environ, ZEMBRIX_MEMORY=str(image)), timeout=30)
                    self.assertEqual(host.stdout, self.r[name].stdout)

    def test_the_console_shows_banner_notice_and_footer_when_results_go_to_a_file(self):
        for name in ("bios", "bios_plain"):
            with self.subTest(name):
                result = self.r[name]
                footer = footer_shown(result)
                self.assertRegex(footer, FOOTER_PATTERN)
                self.assertRegex(footer, footer_on(DAY, time=rb"14:0\d:\d\d"))
                self.assertEqual(result.screen, result.screen_after(HEADER + NOTICE + footer).lines)
        blank = self.r["video_bios"]  # /b: not a word on the console
        self.assertEqual(blank.screen, blank.screen_after(b"").lines)

    def test_results_on_the_screen_come_without_the_notice(self):
        words = reference_scan(self.memory, *ON_SCREEN, ["/o"])
        self.assertIn(b"COPYRIGHT\r\n", words)
        result = self.r["on_screen"]
        footer = footer_shown(result)
        self.assertRegex(footer, footer_on(DAY))
        self.assertEqual(result.screen, result.screen_after(HEADER + words + footer).lines)

    def test_the_null_device_counts_as_redirected(self):
        result = self.r["null"]
        footer = footer_shown(result)
        self.assertRegex(footer, FOOTER_PATTERN)
        self.assertEqual(result.screen, result.screen_after(HEADER + NOTICE + footer).lines)


class HelpAndErrors(unittest.TestCase):
    """The same runs, with the same expected bytes, as the host tests."""

    @classmethod
    def setUpClass(cls):
        cases = [DosCase(f"fixed{i}", command(args), capture_screen=True) for i, (args, _, _) in enumerate(FIXED_RUNS)]
        cls.r = run(DOSBOX, cases, DOS_DIR)

    def test_help_and_errors_on_the_screen_and_the_bell_in_the_output(self):
        for i, (args, console, output) in enumerate(FIXED_RUNS):
            with self.subTest(args=args):
                result = self.r[f"fixed{i}"]
                shown = result.screen_after(console)
                self.assertEqual(result.screen, shown.lines)
                self.assertEqual(result.cursor, shown.cursor)
                self.assertEqual(result.stdout, output)
                self.assertEqual(result.exit_code, 0)

    def test_the_help_screen(self):
        help_run = self.r["fixed0"]
        self.assertEqual(help_run.screen, help_run.screen_after(HEADER + HELP).lines)


if __name__ == "__main__":
    unittest.main()
