"""The Linux programs' own face, as a Linux user meets it: UTF-8 text with LF
line ends, diagnostics on standard error, an exit status that tells failure,
--help and --version, a shell function that moves the shell with MOSSIRK, and
whole lines when results and messages share one file. Every other end-to-end
test runs the DOS face (SUITE_MODE=dos), byte for byte the DOS programs'."""

import datetime
import errno
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import bounded  # noqa: E402
import dircmds_texts  # noqa: E402
import kalvorn_texts  # noqa: E402
import zembrix_texts  # noqa: E402
from clock_privilege import without_sys_time  # noqa: E402
from clock_shim import clock_env  # noqa: E402
from linux_face_texts import linux_text  # noqa: E402
from suite_programs import PROGRAMS as LISTED  # noqa: E402
from suite_texts import CONTACT, HOST_DIR, ROOT, lines, outside_code_page_437  # noqa: E402

PROGRAMS = tuple(program.name for program in LISTED)
ENTRIES = {program.name: program.texts_entry() for program in LISTED}
SHELL_FUNCTION = ROOT / "shell" / "mossirk.sh"
TIMEOUT = 20
TODAY = datetime.date(2003, 12, 11)  # the clock the runs see

# Words, the six letters /s adds, and enough of them to pass several buffers.
IMAGE = bytearray(b"\0" * 0x20000)
IMAGE[0x100:0x10C] = b"K\x84se \x8Fngstr\x94m"
for i in range(0x1000, 0x1F000, 16):
    IMAGE[i:i + 12] = b"word%08X" % i
IMAGE = bytes(IMAGE)


class LinuxFace(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = Path(tempfile.mkdtemp(prefix="linux-face-"))
        cls.image = cls.scratch / "memory.img"
        cls.image.write_bytes(IMAGE)
        base = {k: v for k, v in os.environ.items() if k not in ("SUITE_MODE", "OS", "ZEMBRIX_MEMORY")}
        cls.env = dict(base, ZEMBRIX_MEMORY=str(cls.image), **clock_env(frozen="2003-12-11 14:05:09", tz="UTC"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def run_program(self, program, *args, mode=None, cwd=None, **streams):
        env = dict(self.env, SUITE_MODE=mode) if mode else self.env
        streams.setdefault("stdout", subprocess.PIPE)
        streams.setdefault("stderr", subprocess.PIPE)
        command = without_sys_time([str(HOST_DIR / program), *args])
        return bounded.run(command, timeout=TIMEOUT, env=env, cwd=cwd or self.scratch, **streams)

    def folder(self, *names):
        folder = Path(tempfile.mkdtemp(dir=self.scratch))
        for name in names:
            (folder / name).mkdir()
        return folder

    def test_the_same_texts_in_utf8_with_lf_line_ends(self):
        # Help, results with the six letters of /s, and messages, on both streams.
        for program, args in (("kalvorn", ()), ("fendrak", ()), ("mossirk", ()), ("zembrix", ()),
                              ("zembrix", ("/s", "/o", "100", "10F")), ("kalvorn", ("x1",))):
            with self.subTest(program=program, args=args):
                dos = self.run_program(program, *args, mode="dos")
                linux = self.run_program(program, *args)
                self.assertEqual(linux.stdout + linux.stderr, linux_text(dos.stdout + dos.stderr))
                self.assertNotIn(b"\r", linux.stdout + linux.stderr)
        scan = self.run_program("zembrix", "/s", "/o", "100", "10F").stdout.decode("utf-8")
        self.assertEqual(scan, "Käse\nÅngström\n")
        # KALVORN's help, its ± (code page 437's F1h) among them.
        self.assertEqual(self.run_program("kalvorn").stdout, linux_text(kalvorn_texts.HELP))

    def test_each_result_line_ends_where_grep_expects(self):
        result = self.run_program("zembrix", "/b", "1000", "1EFFF")
        lines = result.stdout.decode("ascii").split("\n")
        self.assertEqual(lines.pop(), "")
        self.assertEqual(len(lines), (0x1F000 - 0x1000) // 16)
        self.assertTrue(all(re.fullmatch(r"\$[0-9A-F]{5}: word[0-9A-F]{8}", line) for line in lines))
        grep = bounded.run(["grep", "-c", "[0-9A-F]$"], timeout=TIMEOUT, input=result.stdout, capture_output=True)
        self.assertEqual(int(grep.stdout), len(lines))

    def test_a_failure_says_so_on_standard_error_with_its_status(self):
        kept = self.folder("kept")
        (kept / "kept" / "file").write_bytes(b"")
        missing, not_empty = os.strerror(errno.ENOENT), os.strerror(errno.ENOTEMPTY)
        # ZEMBRIX's bell goes with its messages, before the usage or after the message line.
        switch_error = zembrix_texts.unknown_switch("/x").partition(zembrix_texts.USAGE)
        cases = [  # program, arguments, environment, status, (standard output, standard error)
            ("kalvorn", ("x1",), {}, 1, self.cut(kalvorn_texts.malformed("x1", 1))),
            ("kalvorn", ("40000",), {}, 1, self.cut(kalvorn_texts.OUT_OF_RANGE)),
            ("kalvorn", ("+1",), {}, 13,
             self.cut(kalvorn_texts.moved(TODAY, None) + lines(os.strerror(errno.EPERM)),
                      lines(kalvorn_texts.REFUSED, os.strerror(errno.EPERM)))),
            ("fendrak", ("nowhere",), {}, 3, dircmds_texts.refused_as_given("fendrak", b"nowhere", missing)),
            ("fendrak", ("kept",), {}, 5, dircmds_texts.refused_as_given("fendrak", b"kept", not_empty)),
            ("mossirk", ("nowhere",), {}, 3, dircmds_texts.refused_as_given("mossirk", b"nowhere", missing)),
            ("mossirk", ("d:",), {}, 15, dircmds_texts.refused_as_given("mossirk", b"d:", dircmds_texts.ONE_DRIVE)),
            ("fendrak", ("kept",), {"OS": "Windows_NT"}, 120, (b"", linux_text(dircmds_texts.FENDRAK_NT_NOTE))),
            ("zembrix", ("/x", "0", "1"), {}, 1,
             (b"", linux_text(switch_error[0] + zembrix_texts.BELL + switch_error[1] + switch_error[2]))),
            ("zembrix", ("0", "G"), {}, 1, (b"", linux_text(zembrix_texts.not_hexadecimal("G") + zembrix_texts.BELL))),
            ("zembrix", ("Käse€", "1"), {}, 1, (b"", outside_code_page_437(str(HOST_DIR / "zembrix")))),
        ]
        for program, args, env, status, (stdout, stderr) in cases:
            with self.subTest(program=program, args=args, env=env):
                saved = self.env
                self.env = dict(saved, **env)
                try:
                    result = self.run_program(program, *args, cwd=kept)
                finally:
                    self.env = saved
                self.assertEqual(result.returncode, status)
                self.assertEqual((result.stdout, result.stderr), (stdout, stderr))
                # None of the diagnostics on standard output.
                self.assertNotIn(stderr, result.stdout)
        self.assertTrue((kept / "kept").is_dir())

    @staticmethod
    def cut(dos_bytes, diagnostics=None):
        """(standard output, standard error) of a run the DOS face writes as
        dos_bytes, which end with its diagnostics (all of it, when not given),
        in the Linux face's text."""
        diagnostics = dos_bytes if diagnostics is None else diagnostics
        assert dos_bytes.endswith(diagnostics)
        return linux_text(dos_bytes[:len(dos_bytes) - len(diagnostics)]), linux_text(diagnostics)

    def test_help_and_version_on_standard_output(self):
        for program in PROGRAMS:
            with self.subTest(program=program):
                asked = self.run_program(program, "--help")
                self.assertEqual((asked.returncode, asked.stderr), (0, b""))
                bare = self.run_program(program)
                self.assertEqual(asked.stdout, bare.stdout + bare.stderr)
                entry = ENTRIES[program]
                self.assertEqual(asked.stdout, linux_text(entry.help_out + entry.help_console))
                # The help the DOS programs show fits an MS-DOS PC's screen of 25
                # rows with the prompt under it.
                self.assertLessEqual((entry.help_out + entry.help_console).count(b"\r\n"), 24)
                # The help begins with its usage line.
                self.assertIn(linux_text(entry.usage), b"\n".join(asked.stdout.split(b"\n")[:2]))
                version = self.run_program(program, "--version")
                self.assertEqual((version.returncode, version.stderr), (0, b""))
                # The name and version as the system's tools give theirs, then the banner.
                self.assertEqual(version.stdout, f"{program} {entry.version}\n".encode()
                                 + linux_text(entry.banner + CONTACT + b"\r\n"))

    def test_a_directory_named_like_an_option_is_reached_with_its_path(self):
        folder = self.folder("--help", "--version", "Käse")
        for name in ("./--help", "./--version", "Käse"):
            with self.subTest(name=name):
                result = self.run_program("fendrak", "-v", name, cwd=folder)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, dircmds_texts.removed_as_given(name.encode()))
                self.assertFalse((folder / name).exists())

    def test_results_and_messages_in_one_file_keep_every_line_whole(self):
        # Far more results than one buffer takes: the footer comes after the
        # last of them, each on a line of its own.
        for switches in ((), ("/o",)):
            with self.subTest(switches=switches):
                apart = self.run_program("zembrix", *switches, "0", "1FFFF")
                with open(self.scratch / "all.txt", "w+b") as together:
                    self.run_program("zembrix", *switches, "0", "1FFFF", stdout=together, stderr=subprocess.STDOUT)
                    together.seek(0)
                    joined = together.read()
                notice = apart.stderr
                self.assertTrue(notice.startswith(linux_text(zembrix_texts.NOTICE)))
                self.assertEqual(joined, apart.stdout + notice)

    def test_the_shell_function_moves_the_shell(self):
        shells = [shell for shell in ("bash", "dash", "zsh") if shutil.which(shell)]
        self.assertIn("bash", shells)
        self.assertIn("dash", shells)
        names = ["My dir", "-x", "it's", "a  b ", "Käse"]
        script = [f". '{SHELL_FUNCTION}'", "start=$(pwd)"]
        for name in names:
            quoted = "'" + name.replace("'", "'\\''") + "'"
            script += [f"mossirk {quoted} >/dev/null; echo \"$? $(pwd)\"", 'cd "$start"']
        script += ["mossirk nowhere >/dev/null 2>&1; echo \"$? $(pwd)\"",
                   "mossirk '\"My dir\"' >/dev/null 2>&1; echo \"$? $(pwd)\"", 'cd "$start"',
                   "mossirk c: >/dev/null; echo \"$? $(pwd)\""]
        for shell in shells:
            with self.subTest(shell=shell):
                folder = self.folder(*names).resolve()
                env = dict(self.env, PATH=f"{HOST_DIR}:{os.environ['PATH']}")
                done = bounded.run([shell, "-c", "\n".join(script)], timeout=TIMEOUT, env=env, cwd=folder,
                                   capture_output=True)
                expected = [f"0 {folder / name}" for name in names]
                expected += [f"3 {folder}", f"3 {folder}", f"0 {folder}"]  # quotes are part of a name
                self.assertEqual(done.stdout.decode("utf-8").splitlines(), expected, done.stderr)


if __name__ == "__main__":
    unittest.main()
