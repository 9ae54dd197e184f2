"""build/host/fendrak and build/host/mossirk run as a user runs them, each in
a scratch directory of its own, output compared byte for byte."""

import os
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from dircmds_texts import (FENDRAK_HELP, FENDRAK_NT_HELP, FENDRAK_NT_STOP, MOSSIRK_HELP,  # noqa: E402
                           MOSSIRK_NT_HELP, MOSSIRK_NT_STOP, changed, not_changed, not_removed, removed)
import bounded  # noqa: E402
from suite_texts import HOST_DIR, command_line_too_long  # noqa: E402

FENDRAK = HOST_DIR / "fendrak"
MOSSIRK = HOST_DIR / "mossirk"


class ScratchDirectory(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="dircmds-"))
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)

    def run_program(self, program, *args, env=None):
        environment = {k: v for k, v in os.environ.items() if k != "OS"}
        environment.update(env or {})
        result = bounded.run([str(program), *args], timeout=10, cwd=self.scratch, env=environment,
                             capture_output=True)
        self.assertEqual(result.stderr, b"")
        self.assertEqual(result.returncode, 0)
        return result.stdout

    def make_directory(self, name, files=()):
        path = self.scratch / name
        path.mkdir()
        for file in files:
            (path / file).write_bytes(b"kept\n")
        return path


class Fendrak(ScratchDirectory):
    def test_removes_an_empty_directory_with_a_blank_in_its_name(self):
        for args in (['"My dir"'], ["My", "dir"], ['x"My dir"y']):
            with self.subTest(args=args):
                target = self.make_directory("My dir")
                self.assertEqual(self.run_program(FENDRAK, *args), removed("MY DIR"))
                self.assertFalse(target.exists())

    def test_refuses_a_directory_that_is_not_empty_and_keeps_its_contents(self):
        target = self.make_directory("My dir", ["a.txt", "b.txt"])
        self.make_directory("My dir/inner")
        self.assertEqual(self.run_program(FENDRAK, '"My dir"'), not_removed("MY DIR"))
        self.assertEqual(sorted(p.name for p in target.iterdir()), ["a.txt", "b.txt", "inner"])
        self.assertEqual((target / "a.txt").read_bytes(), b"kept\n")

    def test_a_missing_directory_and_names_that_are_never_matched(self):
        self.make_directory("My")          # the first word alone is not the name
        self.make_directory("MY DIR")      # nor is the mask
        self.make_directory("Mydir")
        for args, mask in ((['"My dir"'], "MY DIR"), (["*"], "*"), (["My?dir"], "MY?DIR")):
            with self.subTest(args=args):
                self.assertEqual(self.run_program(FENDRAK, *args), not_removed(mask))
        self.assertEqual(sorted(p.name for p in self.scratch.iterdir()), ["MY DIR", "My", "Mydir"])

    def test_the_name_reaches_the_system_in_the_case_typed(self):
        # p, a-ring (86h in code page 437), s, k, e: its mask has the capital A-ring (8Fh).
        self.make_directory(os.fsdecode(b"p\x86ske"))
        self.assertEqual(self.run_program(FENDRAK, b"p\x86ske"), removed("PÅSKE"))
        self.assertEqual(list(self.scratch.iterdir()), [])

    def test_slash_question_mark_is_a_name(self):
        self.assertEqual(self.run_program(FENDRAK, "/?"), not_removed("/?"))

    def test_blanks_end_an_unquoted_name_only_quotes_keep_them(self):
        # MS-DOS's shells leave the blank before a redirection in the tail
        # ("FENDRAK My dir >LOG"): without quotes the name stops before it.
        self.make_directory("My dir")
        self.make_directory("My dir ")
        self.assertEqual(self.run_program(FENDRAK, "My", "dir  "), removed("MY DIR"))
        self.assertEqual(sorted(p.name for p in self.scratch.iterdir()), ["My dir "])
        self.assertEqual(self.run_program(FENDRAK, '"My dir "'), removed("MY DIR "))
        self.assertEqual(list(self.scratch.iterdir()), [])

    def test_a_name_longer_than_a_command_line_is_refused_not_cut(self):
        # Cut to the 126 characters MS-DOS could pass, these names would be the
        # empty directory made here, which must survive.
        shorter = self.make_directory("d" * 125)
        for length in (126, 130):
            with self.subTest(length=length):
                result = bounded.run([str(FENDRAK), "d" * length], timeout=10, cwd=self.scratch, capture_output=True)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr, command_line_too_long(FENDRAK, 1 + length))
                self.assertEqual(result.returncode, 1)
                self.assertTrue(shorter.exists())

    def test_the_longest_command_line_ms_dos_passes_is_taken_whole(self):
        # A blank and 125 characters: 126, the most a command tail holds.
        self.make_directory("d" * 125)
        self.assertEqual(self.run_program(FENDRAK, "d" * 125), removed("D" * 125))
        self.assertEqual(list(self.scratch.iterdir()), [])


class Mossirk(ScratchDirectory):
    def test_goes_into_a_directory_with_blanks_but_not_for_its_shell(self):
        self.make_directory("My dir")
        self.assertEqual(self.run_program(MOSSIRK, '"My dir"'), changed("MY DIR"))
        self.assertEqual(self.run_program(MOSSIRK, "My", "dir"), changed("MY DIR"))
        # The typed name, not the mask, is what the system looks for.
        self.assertEqual(self.run_program(MOSSIRK, '"my dir"'), not_changed("MY DIR"))
        # A Linux process cannot move its parent: the shell stays where it was.
        shell = bounded.run(["sh", "-c", f'"{MOSSIRK}" "My dir" >/dev/null && pwd'], timeout=10,
                            cwd=self.scratch, capture_output=True)
        self.assertEqual(Path(shell.stdout.decode().strip()).resolve(), self.scratch.resolve())

    def test_missing_directory_and_drives(self):
        self.assertEqual(self.run_program(MOSSIRK, '"My dir"'), not_changed("MY DIR"))
        self.assertEqual(self.run_program(MOSSIRK, "c:"), changed("C:"))  # the one drive
        self.assertEqual(self.run_program(MOSSIRK, "d:"), not_changed("D:"))
        self.assertEqual(self.run_program(MOSSIRK, '""'), changed(""))  # empty: nothing asked
        # A drive alone, as "MOSSIRK c: >LOG" leaves it in the tail: the blank is no path.
        self.assertEqual(self.run_program(MOSSIRK, "c: "), changed("C:"))
        self.assertEqual(self.run_program(MOSSIRK, '"c: "'), not_changed("C: "))

    def test_slash_question_mark_is_a_name(self):
        self.assertEqual(self.run_program(MOSSIRK, "/?"), not_changed("/?"))


class FixedScreens(ScratchDirectory):
    def test_help_screens_and_windows_nt_notes(self):
        self.make_directory("My dir")
        runs = [
            (FENDRAK, [], {}, FENDRAK_HELP),
            (FENDRAK, [""], {}, FENDRAK_HELP),  # a tail of one blank
            (FENDRAK, [], {"OS": "windows_nt"}, FENDRAK_NT_HELP),
            (FENDRAK, ['"My dir"'], {"OS": "Windows_NT"}, FENDRAK_NT_STOP),
            (MOSSIRK, [], {}, MOSSIRK_HELP),
            (MOSSIRK, [""], {}, MOSSIRK_HELP),
            (MOSSIRK, [], {"OS": "WINDOWS_NT"}, MOSSIRK_NT_HELP),
            (MOSSIRK, ['"My dir"'], {"OS": "Windows_NT"}, MOSSIRK_NT_STOP),
        ]
        for program, args, env, expected in runs:
            with self.subTest(program=program.name, args=args, env=env):
                self.assertEqual(self.run_program(program, *args, env=env), expected)
        self.assertTrue((self.scratch / "My dir").is_dir())  # nothing removed on these paths

    def test_other_values_of_os_let_the_run_go_on(self):
        self.make_directory("My dir")
        self.assertEqual(self.run_program(FENDRAK, '"My dir"', env={"OS": "Windows_NT "}), removed("MY DIR"))


if __name__ == "__main__":
    unittest.main()
