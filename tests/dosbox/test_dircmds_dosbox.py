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
import dircmds_table as table  # noqa: E402
from dircmds_texts import changed, removed  # noqa: E402
from dosmachine import DOSBOX, DosCase, run  # noqa: E402
from suite_texts import DOS_DIR  # noqa: E402


class OneSession(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.drive_d = tempfile.TemporaryDirectory()
        for folder in table.D_DRIVE:
            (Path(cls.drive_d.name) / folder).mkdir()
        cls.r = run(DOSBOX, table.cases(), DOS_DIR, extra_drives={"D": cls.drive_d.name},
                    c_drive_files=table.C_DRIVE)
        cls.expected = table.expected(table.BLANKS_DROPPED)

    @classmethod
    def tearDownClass(cls):
        cls.drive_d.cleanup()

    def check(self, *names):
        for name in names:
            self.assertEqual(table.differences(self.r[name], self.expected[name]), [], name)

    def test_every_run_ends_with_exit_code_0(self):
        for name in table.CASES:
            self.assertEqual(self.r[name].exit_code, 0, name)

    def test_help_screens_and_windows_nt_notes_match_the_host_build(self):
        self.check("fendrak_help", "mossirk_help", "fendrak_nt_help", "mossirk_nt_help", "fendrak_nt_stop",
                   "mossirk_nt_stop")

    def test_fendrak_removes_an_empty_directory_and_refuses_a_full_one(self):
        self.check("remove_empty", "remove_quoted", "refuse_full", "refuse_missing", "fendrak_slash_question")

    def test_mossirk_leaves_the_shell_in_the_new_drive_and_directory(self):
        self.check("into_sub", "drive_and_directory", "drive_alone", "drive_and_missing_path", "no_such_drive",
                   "drive_with_nothing", "empty_name", "mossirk_slash_question")

    def test_dosbox_cannot_reach_a_name_with_a_blank(self):
        # A DOSBox 0.74 difference: its name parser drops blanks (the table's
        # BLANKS_DROPPED). The host end-to-end tests and the real kernels
        # cover the success path for such names.
        self.check("fendrak_blanks", "mossirk_blanks", "mossirk_blanks_on_d")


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
        self.assertNotIn("MYDIR", table.listing(r["remove"].after[0]))


if __name__ == "__main__":
    unittest.main()
