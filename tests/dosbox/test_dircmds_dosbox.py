"""FENDRAK.COM and MOSSIRK.COM under DOSBox: directories really go, and the
command interpreter really works in the new drive and directory after MOSSIRK
has ended, which the host build cannot show.

Each class starts DOSBox once. Before every case the harness puts C: and D:
back at their roots with C: current, so each 'after' command shows what that
one run left behind."""

import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from dircmds_texts import (FENDRAK_HELP, FENDRAK_NT_HELP, FENDRAK_NT_STOP, MOSSIRK_HELP,  # noqa: E402
                           MOSSIRK_NT_HELP, MOSSIRK_NT_STOP, changed, not_changed, not_removed, removed)
from dosmachine import DOSBOX, DosCase, run  # noqa: E402
from suite_texts import DOS_DIR  # noqa: E402


def listing(output: bytes) -> list:
    return output.decode("cp437").split("\r\n")[:-1]


class OneSession(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.drive_d = tempfile.TemporaryDirectory()
        (Path(cls.drive_d.name) / "SUB").mkdir()
        nt = {"OS": "Windows_NT"}
        cases = [
            DosCase("fendrak_help", "FENDRAK"),
            DosCase("mossirk_help", "MOSSIRK"),
            DosCase("fendrak_nt_help", "FENDRAK", env={"OS": "windows_nt"}),
            DosCase("mossirk_nt_help", "MOSSIRK", env={"OS": "WINDOWS_NT"}),
            DosCase("fendrak_nt_stop", "FENDRAK KEPT", env=nt, after=["dir /b"]),
            DosCase("mossirk_nt_stop", "MOSSIRK SUB", env=nt, after=["cd"]),
            DosCase("remove_empty", "FENDRAK EMPTY", after=["dir /b"]),
            DosCase("remove_quoted", 'FENDRAK "lower"', after=["dir /b"]),
            DosCase("refuse_full", "FENDRAK FULL", after=["dir /b FULL"]),
            DosCase("refuse_missing", "FENDRAK NOWHERE"),
            DosCase("fendrak_slash_question", "FENDRAK /?"),
            DosCase("fendrak_blanks", 'FENDRAK "My dir"', after=["dir /b"]),
            DosCase("into_sub", "MOSSIRK SUB", after=["cd"]),
            DosCase("drive_and_directory", 'MOSSIRK "d:\\sub"', after=["cd"]),
            DosCase("drive_alone", "MOSSIRK d:", after=["cd"]),
            DosCase("drive_and_missing_path", "MOSSIRK D:\\NOWHERE", after=["cd"]),
            DosCase("no_such_drive", "MOSSIRK Q:\\SUB", after=["cd"]),
            DosCase("drive_with_nothing", "MOSSIRK A:\\SUB", after=["cd"]),
            DosCase("empty_name", 'MOSSIRK ""', after=["cd"]),
            DosCase("mossirk_slash_question", "MOSSIRK /?", after=["cd"]),
            DosCase("mossirk_blanks", 'MOSSIRK "My dir"', after=["cd"]),
        ]
        cls.r = run(DOSBOX, cases, DOS_DIR, extra_drives={"D": cls.drive_d.name},
                           c_drive_files={"EMPTY": None, "LOWER": None, "KEPT": None, "SUB": None,
                                          "FULL/KEEP.TXT": b"kept\r\n", "My dir": None})
        cls.cases = cases

    @classmethod
    def tearDownClass(cls):
        cls.drive_d.cleanup()

    def check(self, name, stdout, *after):
        result = self.r[name]
        self.assertEqual(result.stdout, stdout, name)
        self.assertEqual(result.exit_code, 0, name)
        if after:
            self.assertEqual(result.after, list(after), name)

    def test_every_run_ends_with_exit_code_0(self):
        for case in self.cases:
            self.assertEqual(self.r[case.name].exit_code, 0, case.name)

    def test_help_screens_and_windows_nt_notes_match_the_host_build(self):
        self.check("fendrak_help", FENDRAK_HELP)
        self.check("mossirk_help", MOSSIRK_HELP)
        self.check("fendrak_nt_help", FENDRAK_NT_HELP)
        self.check("mossirk_nt_help", MOSSIRK_NT_HELP)
        self.check("fendrak_nt_stop", FENDRAK_NT_STOP)
        self.assertIn("KEPT", listing(self.r["fendrak_nt_stop"].after[0]))
        self.check("mossirk_nt_stop", MOSSIRK_NT_STOP, b"C:\\\r\n")

    def test_fendrak_removes_an_empty_directory_and_refuses_a_full_one(self):
        self.check("remove_empty", removed("EMPTY"))
        self.assertNotIn("EMPTY", listing(self.r["remove_empty"].after[0]))
        self.check("remove_quoted", removed("LOWER"))
        self.assertNotIn("LOWER", listing(self.r["remove_quoted"].after[0]))
        self.check("refuse_full", not_removed("FULL"), b"KEEP.TXT\r\n")
        self.check("refuse_missing", not_removed("NOWHERE"))
        self.check("fendrak_slash_question", not_removed("/?"))

    def test_mossirk_leaves_the_shell_in_the_new_drive_and_directory(self):
        self.check("into_sub", changed("SUB"), b"C:\\SUB\r\n")
        self.check("drive_and_directory", changed("D:\\SUB"), b"D:\\SUB\r\n")
        self.check("drive_alone", changed("D:"), b"D:\\\r\n")
        # The directory is refused after the drive was switched: C: is current again.
        self.check("drive_and_missing_path", not_changed("D:\\NOWHERE"), b"C:\\\r\n")
        self.check("no_such_drive", not_changed("Q:\\SUB"), b"C:\\\r\n")
        # DOSBox lets A: be selected with nothing mounted there; the directory then fails.
        self.check("drive_with_nothing", not_changed("A:\\SUB"), b"C:\\\r\n")
        self.check("empty_name", changed(""), b"C:\\\r\n")
        self.check("mossirk_slash_question", not_changed("/?"), b"C:\\\r\n")

    def test_dosbox_cannot_reach_a_name_with_a_blank(self):
        # A DOSBox 0.74 difference: its name parser drops blanks, so the host
        # folder "My dir" (shown as MYDIR~1) is out of reach of any request and
        # only the failure line, with the mask of the typed name, can show.
        # The host end-to-end tests cover the success path for such names.
        self.check("fendrak_blanks", not_removed("MY DIR"))
        self.assertIn("MYDIR~1", listing(self.r["fendrak_blanks"].after[0]))
        self.check("mossirk_blanks", not_changed("MY DIR"), b"C:\\\r\n")


class DosboxDropsBlanks(unittest.TestCase):
    def test_my_dir_reaches_mydir(self):
        # The same DOSBox difference seen from the other side: the programs hand
        # "My dir" over with its blank, and DOSBox looks for MYDIR instead.
        # On MS-DOS the blank is part of the name and neither request reaches MYDIR.
        r = run(DOSBOX, [DosCase("change", 'MOSSIRK "My dir"', after=["cd"]),
                         DosCase("remove", 'FENDRAK "My dir"', after=["dir /b"])],
                DOS_DIR, c_drive_files={"MYDIR": None})
        self.assertEqual(r["change"].stdout, changed("MY DIR"))
        self.assertEqual(r["change"].after, [b"C:\\MYDIR\r\n"])
        self.assertEqual(r["remove"].stdout, removed("MY DIR"))
        self.assertNotIn("MYDIR", listing(r["remove"].after[0]))


if __name__ == "__main__":
    unittest.main()
