"""The Linux programs with what surrounds them on a Unix system: MOSSIRK's
shell function in real shells (it follows the program through the physical
directories and leaves no variable behind), ZEMBRIX_MEMORY naming a region
dump at its own address (FILE@ADDRESS), where an address the file does not
cover is refused in both faces, never read as FFh, the help of each face
saying what holds in it, and the demo showing ZEMBRIX's help."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import bounded  # noqa: E402
from clock_shim import clock_env  # noqa: E402
from linux_face_texts import linux_text  # noqa: E402
import dircmds_texts  # noqa: E402
import zembrix_texts  # noqa: E402
from suite_texts import HOST_DIR, ROOT  # noqa: E402
from tool_scripts import load_tool  # noqa: E402
from zembrix_texts import COVERS_NONE, HEADER, NOT_FOUND, cannot_read, covers  # noqa: E402

TIMEOUT = 20
SHELL_FUNCTION = ROOT / "shell" / "mossirk.sh"
SHELLS = [shell for shell in ("bash", "dash", "zsh") if shutil.which(shell)]
SECTOR_NOT_FOUND = 27  # MS-DOS's error number for an address the file does not cover

# A 64 KiB system BIOS dump: words at its first bytes, at F8000h, and at its end.
ROM = bytearray(0x10000)
ROM[0:6] = b"First\0"
ROM[0x8000:0x8008] = b"\0Middle\0"
ROM[0xFFF9:0x10000] = b"\0Last-1"
ROM = bytes(ROM)




class ShellFunction(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="shell-function-")).resolve()
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        self.env = {k: v for k, v in os.environ.items() if k not in ("SUITE_MODE", "OS", "CDPATH")}
        self.env["PATH"] = f"{HOST_DIR}:{os.environ['PATH']}"

    def shell(self, shell, script, cwd):
        done = bounded.run([shell, "-c", f". '{SHELL_FUNCTION}'\n{script}"], timeout=TIMEOUT, env=self.env,
                           cwd=cwd, capture_output=True)
        return done.stdout.decode("utf-8").splitlines(), done.stderr

    def test_shells_at_hand(self):
        self.assertIn("bash", SHELLS)
        self.assertIn("dash", SHELLS)

    def test_the_shell_ends_where_the_program_went_the_physical_directory(self):
        (self.scratch / "real" / "inner").mkdir(parents=True)
        (self.scratch / "link").symlink_to(self.scratch / "real" / "inner")
        link = self.scratch / "link"
        script = "\n".join([  # the shell enters the linked directory by its link's name
            f'cd "{link}" || exit 9',
            'mossirk .. >/dev/null; echo "$? $(pwd -P) $PWD"',
            f'cd "{link}"; mossirk ../inner >/dev/null; echo "$? $(pwd -P) $PWD"',
            f'cd "{link}"; mossirk ../nowhere >/dev/null 2>&1; echo "$? $PWD"',
        ])
        for shell in SHELLS:
            with self.subTest(shell=shell):
                lines, errors = self.shell(shell, script, self.scratch)
                real = self.scratch / "real"
                self.assertEqual(lines, [f"0 {real} {real}", f"0 {real / 'inner'} {real / 'inner'}",
                                         f"3 {self.scratch}/link"], errors)

    def test_no_variable_is_left_behind_and_the_users_are_kept(self):
        (self.scratch / "My dir").mkdir()
        names = r"set | sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\)=.*/\1/p' | sort -u"
        script = "\n".join([
            "__mossirk_status=mine; __mossirk_entered=mine_too",
            f"{names} > before",
            "mossirk My dir >/dev/null; echo $?",
            "cd ..",
            "mossirk nowhere >/dev/null 2>&1; echo $?",
            f"{names} > after",
            'echo "$__mossirk_status $__mossirk_entered"',
            "comm -13 before after",
        ])
        # The few a shell itself sets when a command runs or cd moves it.
        expected_by_shell = {"bash": {"OLDPWD", "_"}, "dash": {"OLDPWD"}, "zsh": {"OLDPWD", "_"}}
        for shell in SHELLS:
            with self.subTest(shell=shell):
                lines, errors = self.shell(shell, script, self.scratch)
                self.assertEqual(lines[:3], ["0", "3", "mine mine_too"], errors)
                self.assertLessEqual(set(lines[3:]), expected_by_shell[shell])


class RegionDump(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="region-dump-"))
        (cls.folder / "rom.bin").write_bytes(ROM)
        (cls.folder / "empty.bin").write_bytes(b"")
        # A file whose own name holds an @ and a hexadecimal tail.
        (cls.folder / "dump@F0000").write_bytes(b"\0Whole\0")
        cls.env = {k: v for k, v in os.environ.items() if k not in ("SUITE_MODE", "ZEMBRIX_MEMORY")}
        cls.env.update(clock_env(frozen="2003-12-11 14:05:09", tz="UTC"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def run_zembrix(self, memory, *args, mode=None):
        env = dict(self.env, ZEMBRIX_MEMORY=memory, **({"SUITE_MODE": mode} if mode else {}))
        return bounded.run([str(HOST_DIR / "zembrix"), *args], timeout=TIMEOUT, env=env, cwd=self.folder,
                           capture_output=True, stdin=subprocess.DEVNULL)

    def test_the_dump_lies_at_its_address_in_every_spelling(self):
        words = b"$EFFFF: First\r\n$F8000: Middle\r\n"
        for memory in ("rom.bin@F0000", "rom.bin@$F0000", "rom.bin@0xF0000", "rom.bin@0Xf0000", "rom.bin@f0000"):
            for mode in ("dos", None):
                with self.subTest(memory=memory, mode=mode):
                    done = self.run_zembrix(memory, "/b", "F0000", "FFFFF", mode=mode)
                    self.assertEqual((done.returncode, done.stderr), (0, b""))
                    self.assertEqual(done.stdout, words if mode else linux_text(words))

    def test_a_name_that_is_a_whole_file_is_that_file_at_0(self):
        done = self.run_zembrix("dump@F0000", "/b", "0", "6", mode="dos")
        self.assertEqual((done.returncode, done.stdout, done.stderr), (0, b"$00000: Whole\r\n", b""))
        done = self.run_zembrix("rom.bin", "/b", "/o", "0", "FFFF", mode="dos")
        self.assertEqual((done.returncode, done.stdout), (0, b"First\r\nMiddle\r\n"))

    def test_an_address_the_file_does_not_cover_is_refused_with_what_it_covers(self):
        cases = [  # memory, range, what the console says after the file's name
            ("rom.bin@F0000", ("E0000", "FFFFF"), covers("$F0000", "$FFFFF")),
            ("rom.bin@E0000", ("E0000", "F0000"), covers("$E0000", "$EFFFF")),
            ("rom.bin", ("0", "FFFFF"), covers("$00000", "$0FFFF")),
            ("rom.bin@$FFFFF", ("FFFFF", "FFFFF"), None),  # its first byte alone is in the range
            ("empty.bin@100", ("100", "100"), COVERS_NONE),
            ("empty.bin", ("0", "0"), COVERS_NONE),
        ]
        for memory, (start, end), reason in cases:
            for mode in ("dos", None):
                with self.subTest(memory=memory, mode=mode):
                    done = self.run_zembrix(memory, start, end, mode=mode)
                    if reason is None:
                        self.assertEqual(done.returncode, 0)
                        continue
                    console = HEADER + cannot_read(memory.split("@")[0], reason)
                    self.assertEqual(done.stdout, b"")
                    self.assertEqual(done.stderr, console if mode else linux_text(console))
                    self.assertEqual(done.returncode, SECTOR_NOT_FOUND)

    def test_a_missing_file_or_folder_is_named_without_its_address(self):
        cases = [("missing.bin@F0000", "missing.bin", 2), ("nowhere/rom.bin@F0000", "nowhere/rom.bin", 3),
                 ("nowhere/rom.bin", "nowhere/rom.bin", 3), ("rom.bin@G0000", "rom.bin@G0000", 2),
                 ("rom.bin@100000", "rom.bin@100000", 2), ("nowhere.bin@G0000", "nowhere.bin@G0000", 2)]
        for memory, name, status in cases:
            for mode in ("dos", None):
                with self.subTest(memory=memory, mode=mode):
                    done = self.run_zembrix(memory, "/b", "F0000", "FFFFF", mode=mode)
                    # The Linux face says that an address after a file's name is no address.
                    reason = zembrix_texts.NOT_AN_ADDRESS if mode is None and name.startswith("rom.bin@") else NOT_FOUND
                    console = cannot_read(name, reason)
                    self.assertEqual((done.returncode, done.stdout), (status, b""))
                    self.assertEqual(done.stderr, console if mode else linux_text(console))


def linux_lines(dos: bytes) -> bytes:
    return dos.replace(b"\r\n", b"\n")


class HelpOfEachFace(unittest.TestCase):
    def help(self, program, mode=None):
        env = {k: v for k, v in os.environ.items() if k not in ("SUITE_MODE", "OS")}
        if mode:
            env["SUITE_MODE"] = mode
        done = bounded.run([str(HOST_DIR / program)], timeout=TIMEOUT, env=env, capture_output=True,
                           stdin=subprocess.DEVNULL)
        self.assertEqual(done.returncode, 0)
        return done.stdout + done.stderr

    def test_the_linux_help_says_what_holds_on_linux_and_the_dos_help_keeps_its_bytes(self):
        z, d = zembrix_texts, dircmds_texts
        cases = [  # program, its help in the DOS face and in the Linux face, the lines that differ in each
            ("zembrix", z.HEADER + z.HELP, z.LINUX_HELP, z.MESSAGES_TO_SCREEN, z.MESSAGES_TO_STANDARD_ERROR),
            ("zembrix", z.HEADER + z.HELP, z.LINUX_HELP, z.ADDRESSES, z.LINUX_ADDRESSES),
            ("fendrak", d.FENDRAK_HELP, d.FENDRAK_LINUX_HELP, d.NAME_RULE, d.NAME_RULE_AS_GIVEN),
            ("mossirk", d.MOSSIRK_HELP, d.MOSSIRK_LINUX_HELP, d.NAME_RULE, d.NAME_RULE_AS_GIVEN),
            ("mossirk", d.MOSSIRK_HELP, d.MOSSIRK_LINUX_HELP, d.CAPITALS_NOTE, d.CAPITALS_NOTE_AS_GIVEN),
        ]
        for program, dos_help, linux_help, dos, linux in cases:
            with self.subTest(program=program, linux=linux):
                shown = self.help(program, "dos")
                self.assertEqual(shown, dos_help)
                self.assertIn(dos, shown)
                shown = self.help(program)
                self.assertEqual(shown, linux_text(linux_help))
                self.assertIn(linux_lines(linux), shown)
                self.assertNotIn(linux_lines(dos), shown)

    def test_the_demo_shows_zembrix_help_from_the_screen(self):
        demo = load_tool("demo.py", "suite_demo")
        cases = {program.dos_name: demo.help_case(program) for program in demo.PROGRAMS}
        self.assertEqual((cases["ZEMBRIX"].stdout_to_file, cases["ZEMBRIX"].capture_screen), (False, True))
        self.assertEqual((cases["KALVORN"].stdout_to_file, cases["KALVORN"].capture_screen), (True, False))


if __name__ == "__main__":
    unittest.main()
