"""The Linux face's failures as a Unix user meets them: a failed write in the
coreutils' words with the status it always had, KALVORN's refusal by the
system told apart from a date MS-DOS cannot hold, a symbolic link loop a path
not found everywhere, an operand too many refused, "--" after the switches;
and ZEMBRIX's memory source: where to point it when /dev/mem is missing, and a
source that ends or fails under the scan is a fault after the words before
it, never bytes made up. The DOS face keeps its bytes throughout."""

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
import kalvorn_texts  # noqa: E402
import zembrix_texts  # noqa: E402
from clock_privilege import without_sys_time  # noqa: E402
from clock_shim import clock_env  # noqa: E402
from dircmds_texts import refused_as_given  # noqa: E402
from linux_face_texts import linux_text  # noqa: E402
from suite_texts import HOST_DIR, extra_operand, lines, runtime_error, write_error  # noqa: E402

TIMEOUT = 20
LOOP = os.strerror(errno.ELOOP)
# "abcd" and a blank, over and over: a result line for every five bytes, so
# that one 64 KiB block's results are more than a pipe and the program's
# buffer hold, and the program waits in its first block until they are read.
WORDS_IMAGE = (b"abcd " * (0x40000 // 5 + 1))[:0x40000]
WORDS = 0x40000 // 5  # the last one's blank lies past the end: it is not listed


def program(name):
    return str(HOST_DIR / name)


class UnixReasons(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="unix-reasons-"))
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)
        (self.scratch / "loop").symlink_to("loop")
        (self.scratch / "words.img").write_bytes(WORDS_IMAGE)
        base = {k: v for k, v in os.environ.items() if k not in ("SUITE_MODE", "OS", "ZEMBRIX_MEMORY")}
        self.env = dict(base, ZEMBRIX_MEMORY=str(self.scratch / "words.img"),
                        **clock_env(frozen="2003-12-11 14:05:09", tz="UTC"))

    def run_program(self, name, *args, env=None, **streams):
        streams.setdefault("stdout", subprocess.PIPE)
        streams.setdefault("stderr", subprocess.PIPE)
        return bounded.run(without_sys_time([program(name), *args]), timeout=TIMEOUT, env=dict(self.env, **(env or {})),
                           cwd=self.scratch, **streams)

    def test_a_failed_write_says_what_and_why(self):
        (self.scratch / "gone").mkdir()
        cases = [  # program, arguments, status
            ("zembrix", ["/b", "0", "3FFFF"], 101),
            ("zembrix", ["--version"], 101),
            ("kalvorn", ["--version"], 101),
            ("kalvorn", ["--help"], 101),
            ("fendrak", ["-v", "gone"], 101),
            ("mossirk", ["--help"], 101),
        ]
        for name, args, status in cases:
            with self.subTest(program=name, args=args):
                with open("/dev/full", "wb") as full:
                    done = self.run_program(name, *args, stdout=full)
                self.assertEqual((done.returncode, done.stderr),
                                 (status, write_error(program(name), os.strerror(errno.ENOSPC))))
        # The DOS face reports it as the DOS programs do.
        with open("/dev/full", "wb") as full:
            done = self.run_program("kalvorn", env={"SUITE_MODE": "dos"}, stdout=full)
        self.assertEqual(done.returncode, 101)
        report = runtime_error.pattern(b"101", re.escape(b"dateshift/kalvorn.cpp"), rb"\d+")
        self.assertRegex(done.stderr, rb"\A" + report + rb"\r\n\Z")

    def test_kalvorn_tells_a_refusal_by_the_system_from_a_date_ms_dos_cannot_hold(self):
        cases = [  # the day it is, the count, what follows the refusal line
            ("2003-12-11 14:05:09", "+1", lines(os.strerror(errno.EPERM))),
            ("2099-12-31 14:05:09", "+1", b""),
            ("1980-01-01 14:05:09", "-1", b""),
        ]
        for today, count, reason in cases:
            with self.subTest(today=today, count=count):
                done = self.run_program("kalvorn", count, env=clock_env(frozen=today, tz="UTC"))
                self.assertEqual(done.returncode, 13)
                self.assertEqual(done.stderr, linux_text(lines(kalvorn_texts.REFUSED) + reason))
                self.assertFalse(done.stdout.startswith(b"\n"))  # no banner before the date

    def test_a_symbolic_link_loop_is_a_path_not_found_with_its_reason(self):
        for name, args in (("fendrak", ["loop/x"]), ("mossirk", ["loop"]), ("mossirk", ["loop/x"])):
            with self.subTest(program=name, args=args):
                done = self.run_program(name, *args)
                self.assertEqual((done.stdout, done.stderr), refused_as_given(name, args[0].encode(), LOOP))
                self.assertEqual(done.returncode, 3)
        for mode in (None, "dos"):
            with self.subTest(program="zembrix", mode=mode):
                done = self.run_program("zembrix", "/b", "0", "F", env={"ZEMBRIX_MEMORY": "loop", "SUITE_MODE": mode or ""})
                console = zembrix_texts.cannot_read("loop", LOOP)
                self.assertEqual((done.returncode, done.stderr), (3, console if mode else linux_text(console)))

    def test_an_operand_too_many_is_a_usage_error_and_double_dash_may_follow_switches(self):
        z, k = zembrix_texts, kalvorn_texts
        cases = [  # arguments, status, standard output, standard error of the Linux face
            ("zembrix", ["0", "F", "extra"], 1, b"", linux_text(lines(extra_operand("extra")) + z.BELL)),
            ("zembrix", ["/b", "/o", "0", "F", "1", "2"], 1, b"", linux_text(lines(extra_operand("1")) + z.BELL)),
            ("kalvorn", ["-5", "extra"], 1, b"",
             linux_text(b"\r\n" + lines(extra_operand("extra")) + b"\r\n\a" + lines(k.USAGE) + b"\r\n")),
            ("zembrix", ["/b", "/o", "--", "0", "3FFFF"], 0, b"abcd\n" * WORDS, b""),
            ("zembrix", ["/b", "--", "/o", "0", "9"], 0, b"abcd\nabcd\n", b""),
        ]
        for name, args, status, stdout, stderr in cases:
            with self.subTest(program=name, args=args):
                done = self.run_program(name, *args)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (status, stdout, stderr))
        # The DOS face passes over what follows, as the DOS programs do.
        dos = {"SUITE_MODE": "dos"}
        for name, args, without in (("zembrix", ["/b", "0", "9", "extra"], ["/b", "0", "9"]),
                                    ("kalvorn", ["x1", "extra"], ["x1"])):
            with self.subTest(program=name, args=args, mode="dos"):
                done, plain = self.run_program(name, *args, env=dos), self.run_program(name, *without, env=dos)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, plain.stdout, plain.stderr))

    def test_without_a_memory_dump_zembrix_says_how_to_name_one(self):
        command = [program("zembrix"), "/b", "0", "F"]
        if os.path.exists("/dev/mem"):
            # A folder of its own over /dev, in a mount namespace of its own.
            command = ["unshare", "-m", "--propagation", "private", "sh", "-c",
                       'mount -t tmpfs tmpfs /dev && exec "$@"', "sh", *command]
        env = {k: v for k, v in self.env.items() if k != "ZEMBRIX_MEMORY"}
        done = bounded.run(command, timeout=TIMEOUT, env=env, capture_output=True)
        if b"mount:" in done.stderr or b"unshare:" in done.stderr:
            self.skipTest(f"no /dev of its own here: {done.stderr.decode(errors='replace').strip()}")
        self.assertEqual(done.returncode, 2)
        self.assertEqual(done.stderr, linux_text(zembrix_texts.cannot_read("/dev/mem", os.strerror(errno.ENOENT)))
                         .replace(b"\n", zembrix_texts.NAME_A_DUMP + b"\n"))
        help_shown = self.run_program("zembrix", "--help").stdout
        self.assertIn(b"ZEMBRIX_MEMORY", help_shown)
        self.assertNotIn(b"$0", help_shown)  # no address a shell would take for its own

    def test_memory_cut_under_the_scan_is_a_read_fault_after_the_words_before_it(self):
        image = self.scratch / "words.img"
        (self.scratch / "whole.img").write_bytes(WORDS_IMAGE)
        cut = 0x18000  # inside the second block of 64 KiB; a word's blank lies there
        for mode, line_end, status in ((None, b"\n", 30), ("dos", b"\r\n", 30)):
            with self.subTest(mode=mode):
                image.write_bytes(WORDS_IMAGE)
                proc = bounded.start([program("zembrix"), "/b", "0", "3FFFF"], stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=dict(self.env, SUITE_MODE=mode or ""))
                try:
                    # Its first results are out: the first block is read, the
                    # program waits for the pipe, and the file is cut now.
                    first = os.read(proc.stdout.fileno(), 1)
                    os.truncate(image, cut)
                    rest, stderr = bounded.finish(proc, TIMEOUT)
                finally:
                    bounded.kill_group(proc)
                # Every word whose blank lies before the cut, and none after.
                whole = self.run_program("zembrix", "/b", "0", "3FFFF", env={"SUITE_MODE": mode or "",
                                                                            "ZEMBRIX_MEMORY": "whole.img"})
                listed = whole.stdout.split(line_end)[:(cut - 4) // 5]
                expected = b"".join(line + line_end for line in listed)
                self.assertEqual(first + rest, expected)
                self.assertEqual(proc.returncode, status)
                reason = zembrix_texts.came_to_an_end(b"$%05X" % cut)
                console = zembrix_texts.cannot_read(str(image), reason)
                self.assertEqual(stderr, console if mode else linux_text(console))

    def test_a_file_that_says_it_is_empty_is_read_until_the_system_says_no(self):
        # /proc/PID/mem says it holds nothing, and holds this process's memory.
        probe = self.run_program("zembrix", "/b", "0", "0", env={"ZEMBRIX_MEMORY": "/proc/self/mem"})
        self.assertEqual(probe.returncode, 30)  # nothing is mapped at 0
        self.assertEqual(probe.stderr, linux_text(zembrix_texts.cannot_read("/proc/self/mem",
                                                                             os.strerror(errno.EIO))))
        # A file that is empty indeed still covers no address.
        (self.scratch / "empty.img").write_bytes(b"")
        done = self.run_program("zembrix", "/b", "0", "0", env={"ZEMBRIX_MEMORY": "empty.img"})
        self.assertEqual((done.returncode, done.stderr),
                         (27, linux_text(zembrix_texts.cannot_read("empty.img", zembrix_texts.COVERS_NONE))))


if __name__ == "__main__":
    unittest.main()
