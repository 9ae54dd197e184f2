"""The Linux face (the default) as a Unix user types to it: FENDRAK and MOSSIRK
take the name as the shell gave it (quotes, blanks and any bytes a file system
holds, at any length Linux takes) and show it so when -v asks, a refused
request says why in the system's words, -h is --help, -- ends the options, and
ZEMBRIX takes 0x before an address. The DOS face (SUITE_MODE=dos) keeps its
own rules for all of these."""

import errno
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import bounded  # noqa: E402
from clock_privilege import without_sys_time  # noqa: E402
from clock_shim import clock_env  # noqa: E402
from dircmds_texts import (ONE_DRIVE, changed_as_given, not_removed, refused_as_given,  # noqa: E402
                           removed_as_given)
from linux_face_texts import linux_text  # noqa: E402
from suite_texts import HOST_DIR  # noqa: E402

TIMEOUT = 20
NOT_EMPTY, MISSING, DENIED = (os.strerror(e) for e in (errno.ENOTEMPTY, errno.ENOENT, errno.EACCES))
# Without these a root run passes every permission check.
DROP_DAC = ["setpriv", "--inh-caps=-dac_override,-dac_read_search",
            "--bounding-set=-dac_override,-dac_read_search"]
IMAGE = b"\0" * 0x100 + b"first word\0" + b"\0" * 0x100


class UnixNames(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="unix-names-"))
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        (self.scratch / "memory.img").write_bytes(IMAGE)
        base = {k: v for k, v in os.environ.items() if k not in ("SUITE_MODE", "OS", "SUITE_DIRECTORY_FD")}
        self.env = dict(base, ZEMBRIX_MEMORY=str(self.scratch / "memory.img"),
                        **clock_env(frozen="2003-12-11 14:05:09", tz="UTC"))

    def run_program(self, program, *args, mode=None, prefix=()):
        env = dict(self.env, SUITE_MODE=mode) if mode else self.env
        command = [*prefix, *without_sys_time([str(HOST_DIR / program), *args])]
        return bounded.run(command, timeout=TIMEOUT, env=env, cwd=self.scratch, capture_output=True)

    def entries(self):
        return sorted(os.fsencode(p.name) for p in self.scratch.iterdir() if p.name != "memory.img")

    def test_a_name_is_taken_as_given_and_shown_so(self):
        # arguments, the folders there are, the one meant, how the report shows it
        cases = [
            (['x"y"z'], [b'x"y"z', b"y"], b'x"y"z', b'x"y"z'),
            (['"My dir"'], [b'"My dir"', b"My dir"], b'"My dir"', b'"My dir"'),
            (["My", "dir"], [b"My dir"], b"My dir", b"My dir"),
            (["a  b "], [b"a  b ", b"a b"], b"a  b ", b"a  b "),
            (["a", "--", "b"], [b"a -- b", b"a b"], b"a -- b", b"a -- b"),
            (["my dir"], [b"my dir", b"MY DIR"], b"my dir", b"my dir"),
            (["Привет €😀"], ["Привет €😀".encode()], "Привет €😀".encode(), "Привет €😀".encode()),
            ([b"b\xffc"], [b"b\xffc"], b"b\xffc", b"b\\xFFc"),
            ([b"e\x1b[31mx"], [b"e\x1b[31mx"], b"e\x1b[31mx", b"e\\x1B[31mx"),
            ([b"tab\there\rcr"], [b"tab\there\rcr"], b"tab\there\rcr", b"tab\\x09here\\x0Dcr"),
            ([b"two\nlines\n"], [b"two\nlines\n"], b"two\nlines\n", b"two\\x0Alines\\x0A"),
            ([b"c1\xc2\x9bx\x7f"], [b"c1\xc2\x9bx\x7f"], b"c1\xc2\x9bx\x7f", b"c1\\xC2\\x9Bx\\x7F"),
            ([b"cut\xe2\x82"], [b"cut\xe2\x82"], b"cut\xe2\x82", b"cut\\xE2\\x82"),
            (["--", "-dir"], [b"-dir"], b"-dir", b"-dir"),
            (["--", "--help"], [b"--help"], b"--help", b"--help"),
            (["--", "-h"], [b"-h"], b"-h", b"-h"),
            (["é" * 63 + "x"], [("é" * 63 + "x").encode()], ("é" * 63 + "x").encode(), ("é" * 63 + "x").encode()),
        ]
        for args, folders, meant, shown in cases:
            with self.subTest(args=args):
                for folder in folders:
                    os.mkdir(os.path.join(os.fsencode(self.scratch), folder))
                done = self.run_program("fendrak", "-v", *args)
                self.assertEqual((done.stdout, done.stderr, done.returncode), (removed_as_given(shown), b"", 0))
                self.assertEqual(self.entries(), sorted(f for f in folders if f != meant))
                for folder in folders:
                    if folder != meant:
                        os.rmdir(os.path.join(os.fsencode(self.scratch), folder))
                os.mkdir(os.path.join(os.fsencode(self.scratch), meant))
                done = self.run_program("mossirk", "--verbose", *args)
                self.assertEqual((done.stdout, done.stderr, done.returncode), (changed_as_given(shown), b"", 0))
                # Without -v a job done says nothing, as rmdir and cd.
                for program in ("mossirk", "fendrak"):
                    done = self.run_program(program, *args)
                    self.assertEqual((done.stdout, done.stderr, done.returncode), (b"", b"", 0), program)
                self.assertEqual(self.entries(), [])

    def test_a_refusal_says_why_with_the_status_it_had(self):
        (self.scratch / "full").mkdir()
        (self.scratch / "full" / "kept").write_bytes(b"kept\n")
        (self.scratch / "locked").mkdir()
        (self.scratch / "locked" / "inner").mkdir()
        (self.scratch / "locked").chmod(0o555)
        self.addCleanup((self.scratch / "locked").chmod, 0o755)
        (self.scratch / "closed").mkdir(mode=0o000)
        self.addCleanup((self.scratch / "closed").chmod, 0o755)
        cases = [  # program, arguments, shown, reason, status
            ("fendrak", ["full"], b"full", NOT_EMPTY, 5),
            ("fendrak", ["nowhere"], b"nowhere", MISSING, 3),
            ("fendrak", ["locked/inner"], b"locked/inner", DENIED, 5),
            ("fendrak", ["Full"], b"Full", MISSING, 3),
            ("fendrak", [b"\x1b]0;x\x07"], b"\\x1B]0;x\\x07", MISSING, 3),
            ("mossirk", ["nowhere"], b"nowhere", MISSING, 3),
            ("mossirk", ["closed"], b"closed", DENIED, 5),
            ("mossirk", ["d:"], b"d:", ONE_DRIVE, 15),
            ("mossirk", ["d:full"], b"d:full", ONE_DRIVE, 15),
        ]
        for program, args, shown, reason, status in cases:
            with self.subTest(program=program, args=args):
                done = self.run_program(program, *args, prefix=DROP_DAC)
                self.assertEqual((done.stdout, done.stderr), refused_as_given(program, shown, reason))
                self.assertEqual(done.returncode, status)
        self.assertEqual(self.entries(), [b"closed", b"full", b"locked"])
        self.assertTrue((self.scratch / "locked" / "inner").is_dir())

    def test_a_name_is_as_long_as_linux_takes_it(self):
        # Far past the 127 bytes of an MS-DOS path: each folder as long as
        # Linux names one, and a path of several; past PATH_MAX Linux refuses.
        longest = "d" * os.pathconf(self.scratch, "PC_NAME_MAX")
        deep = "/".join(["e" * 200] * 3)
        os.makedirs(self.scratch / deep)
        (self.scratch / longest).mkdir()
        (self.scratch / ("é" * 64)).mkdir()
        too_long = "/".join(["f" * 200] * 21)  # 4220 bytes, more than PATH_MAX holds
        cases = [  # program, arguments, status, standard error
            ("mossirk", [longest], 0, b""),
            ("fendrak", [longest], 0, b""),
            ("mossirk", [deep], 0, b""),
            ("fendrak", [deep], 0, b""),
            ("fendrak", ["é" * 64], 0, b""),
            ("fendrak", [longest + "x"], 3, refused_as_given("fendrak", (longest + "x").encode(),
                                                            os.strerror(errno.ENAMETOOLONG))[1]),
            ("mossirk", [too_long], 3, refused_as_given("mossirk", too_long.encode(),
                                                        os.strerror(errno.ENAMETOOLONG))[1]),
        ]
        for program, args, status, stderr in cases:
            with self.subTest(program=program, name=args[0][:20], length=len(args[0].encode())):
                done = self.run_program(program, *args)
                self.assertEqual((done.stdout, done.stderr, done.returncode), (b"", stderr, status))
        self.assertEqual(self.entries(), [b"e" * 200])
        self.assertEqual(os.listdir(self.scratch / ("e" * 200)), ["e" * 200])

    def test_h_is_help_and_a_double_dash_ends_the_options(self):
        for program in ("fendrak", "mossirk", "kalvorn", "zembrix"):
            with self.subTest(program=program):
                asked = self.run_program(program, "--help")
                self.assertEqual(asked.returncode, 0)
                for args in (["-h"], ["--"]):
                    done = self.run_program(program, *args)
                    both = (done.stdout + done.stderr) if args == ["--"] else done.stdout
                    self.assertEqual((both, done.returncode), (asked.stdout, 0), args)
        # After --, what starts with - is a count or an address: what the DOS
        # face makes of the same arguments without it, in the Linux face's text
        # (ZEMBRIX's bell, there on standard output, ends its messages).
        for program, args in (("kalvorn", ["-5"]), ("kalvorn", ["-h"]), ("kalvorn", ["--version"]),
                              ("zembrix", ["-1", "10"]), ("zembrix", ["--help"])):
            with self.subTest(program=program, args=args):
                dos = self.run_program(program, *args, mode="dos")
                done = self.run_program(program, "--", *args)
                # (The Linux face says why the system refused the date.)
                refusal = os.strerror(errno.EPERM).encode() + b"\n" if args == ["-5"] else b""
                self.assertEqual(done.stdout + done.stderr, linux_text(dos.stderr + dos.stdout) + refusal)
                self.assertNotEqual(done.returncode, 0)

    def test_the_dos_face_keeps_its_own_rules(self):
        (self.scratch / "y").mkdir()
        for args, mask in ((["-h"], "-H"), (["--", "x"], "-- X"), (["--help"], "--HELP")):
            with self.subTest(args=args):
                done = self.run_program("fendrak", *args, mode="dos")
                self.assertEqual((done.stdout, done.returncode), (not_removed(mask), 0))
        done = self.run_program("fendrak", 'x"y"z', mode="dos")
        self.assertEqual(self.entries(), [])  # the quote rule: y went

    def test_zembrix_takes_0x_as_it_takes_a_dollar_sign(self):
        for dollar, unix in ((["/b", "$100", "$10F"], ["/b", "0x100", "0X10f"]),
                             (["/b", "/o", "$100", "$1FF"], ["/b", "/o", "0x0100", "0x1FF"]),
                             (["$100000", "1"], ["0x100000", "1"]),
                             (["$G", "1"], ["0xG", "1"]),
                             (["$200", "$100"], ["0x200", "0x100"])):
            with self.subTest(args=unix):
                expected = self.run_program("zembrix", *dollar)
                done = self.run_program("zembrix", *unix)
                self.assertEqual((done.stdout, done.stderr, done.returncode),
                                 (expected.stdout, expected.stderr, expected.returncode))
        self.assertEqual(self.run_program("zembrix", "/b", "0x100", "0x10F").stdout, b"$000FF: first\n$00105: word\n")
        # 0x alone is no prefix; and in the DOS face 0x is what it always was, an x among the digits.
        for mode, args, like in ((None, ["0x", "1"], ["X", "1"]), ("dos", ["0x100", "0x10F"], ["X", "1"]),
                                 ("dos", ["/b", "100", "0x10F"], ["/b", "100", "X"])):
            with self.subTest(mode=mode, args=args):
                done = self.run_program("zembrix", *args, mode=mode)
                expected = self.run_program("zembrix", *like, mode=mode)
                self.assertEqual((done.stdout, done.stderr, done.returncode),
                                 (expected.stdout, expected.stderr, expected.returncode))


if __name__ == "__main__":
    unittest.main()
