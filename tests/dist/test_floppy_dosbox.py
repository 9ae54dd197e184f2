"""SUITE.IMG as a DOS user meets it: the floppy mounted as drive A: in a
headless DOSBox, each program run from A:\\ (C:\\BIN holds only the harness's
helpers), its help and one real run checked byte for byte against what the
dos build is known to write. DOSBox starts on a chosen day (the clock shim)."""

import datetime
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from dist_build import build_dist  # noqa: E402
from dircmds_texts import FENDRAK_HELP, MOSSIRK_HELP, changed, removed  # noqa: E402
from dosmachine import DOSBOX, DosCase, run  # noqa: E402
from kalvorn_texts import HELP as KALVORN_HELP, moved  # noqa: E402
from memdump import case_files, checked_dump, dump_case  # noqa: E402
from suite_texts import lines  # noqa: E402
from zembrix_texts import FOOTER_PATTERN, HEADER, HELP as ZEMBRIX_HELP, NOTICE, footer_on, reference_scan  # noqa: E402

DAY = datetime.date(2003, 12, 11)
BIOS = (0xF0000, 0xFFFFF)


def on_a(name, command, **options):
    """A case typed at the A:\\> prompt."""
    return DosCase(name, command, before=["A:"], **options)


class FromDriveA(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with tempfile.TemporaryDirectory() as work:
            _, image = build_dist(Path(work) / "dist")
            floppy = Path(work) / "A.IMG"  # DOSBox may write to what it mounts
            shutil.copyfile(image, floppy)
            cases = [
                dump_case("memory"),
                on_a("zembrix_help", "ZEMBRIX", capture_screen=True),
                on_a("kalvorn_help", "KALVORN"),
                on_a("fendrak_help", "FENDRAK"),
                on_a("mossirk_help", "MOSSIRK"),
                on_a("zembrix_bios", f"ZEMBRIX {BIOS[0]:X} {BIOS[1]:X}", capture_screen=True),
                on_a("kalvorn_tomorrow", "KALVORN +1"),
                on_a("fendrak_empty", r"FENDRAK C:\EMPTY", after=["dir /b C:\\"]),
                on_a("mossirk_away", r"MOSSIRK C:\SUB", after=["cd"]),
                # From C:\SUB, the program on A: takes the prompt back to A:.
                DosCase("mossirk_back", r"A:\MOSSIRK A:", reset_location=False, after=["cd", "C:", "cd"]),
            ]
            cls.r = run(DOSBOX, cases, None, start_datetime=f"{DAY} 14:05:09", image_drive=("A", floppy),
                        c_drive_files={**case_files(), "EMPTY": None, "SUB": None}, timeout=120)
        cls.memory = checked_dump(cls.r["memory"])

    def check(self, name, stdout, *after):
        result = self.r[name]
        self.assertEqual((result.exit_code, result.stdout), (0, stdout), name)
        if after:
            self.assertEqual(result.after, list(after), name)

    def test_help_of_each_program(self):
        self.check("kalvorn_help", KALVORN_HELP)
        self.check("fendrak_help", FENDRAK_HELP)
        self.check("mossirk_help", MOSSIRK_HELP)
        self.check("zembrix_help", b"")
        shown = self.r["zembrix_help"]
        self.assertEqual(shown.screen, shown.screen_after(HEADER + ZEMBRIX_HELP).lines)

    def test_zembrix_lists_the_bios_words_with_banner_notice_and_footer_on_the_screen(self):
        words = reference_scan(self.memory, *BIOS)
        self.assertIn(b": DOSBox\r\n", words)
        self.check("zembrix_bios", words)
        shown = self.r["zembrix_bios"]
        footer = lines("", [line for line in shown.screen if line][-1])  # the last line written
        self.assertRegex(footer, FOOTER_PATTERN)
        self.assertRegex(footer, footer_on(DAY, time=rb"14:0\d:\d\d"))
        self.assertEqual(shown.screen, shown.screen_after(HEADER + NOTICE + footer).lines)

    def test_kalvorn_moves_the_dos_date(self):
        self.check("kalvorn_tomorrow", moved(DAY, DAY + datetime.timedelta(1)))

    def test_fendrak_removes_a_directory_on_c(self):
        self.check("fendrak_empty", removed(r"C:\EMPTY"))
        self.assertNotIn("EMPTY", self.r["fendrak_empty"].after[0].decode("cp437").split("\r\n"))
        self.assertIn("SUB", self.r["fendrak_empty"].after[0].decode("cp437").split("\r\n"))

    def test_mossirk_goes_to_c_and_back_to_a(self):
        self.check("mossirk_away", changed(r"C:\SUB"), b"C:\\SUB\r\n")
        # and C: keeps its directory meanwhile.
        self.check("mossirk_back", changed("A:"), b"A:\\\r\n", b"", b"C:\\SUB\r\n")


if __name__ == "__main__":
    unittest.main()
