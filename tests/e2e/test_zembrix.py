"""build/host/zembrix run as a user runs it, output compared byte for byte.

Memory is an image file named by ZEMBRIX_MEMORY. The console stream is
standard error. Runs whose footer is compared exactly see a clock that stands
still (the clock shim), so the date, the time and the elapsed time are known."""

import os
import pty
import random
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import bounded  # noqa: E402
from clock_shim import clock_env  # noqa: E402
from suite_texts import HOST_DIR  # noqa: E402
from zembrix_texts import (BELL, FIXED_RUNS, FOOTER_PATTERN, HEADER, NOTICE, footer,  # noqa: E402
                           reference_scan)

ZEMBRIX = HOST_DIR / "zembrix"
FROZEN = clock_env(frozen="2003-12-11 14:05:09", tz="UTC")
FOOTER = footer("Thu 11-December-2003", "14:05:09")
DROP_FILE_ACCESS = ["setpriv", "--inh-caps=-dac_override,-dac_read_search",
                    "--bounding-set=-dac_override,-dac_read_search"]

# Words at the start, across the first 64 KiB block boundary, and at the very
# end of a short image, where the missing bytes (FFh) end the last word.
IMAGE = bytearray(0x10010)
IMAGE[0:12] = b"Zero\0ab\0abc\0"
IMAGE[0xFFFA:0x10007] = b"\0Boundary-42\0"
IMAGE[-4:] = b"Tail"
IMAGE = bytes(IMAGE)
assert len(IMAGE) == 0x10010
RESULTS = b"".join(line + b"\r\n" for line in (b"$FFFFF: Zero", b"$0FFFA: Boundary-42", b"$1000B: Tail"))


def run(args, image=None, stdout=subprocess.PIPE, frozen=True, prefix=(), env=None):
    environment = {k: v for k, v in os.environ.items() if k != "ZEMBRIX_MEMORY"}
    environment["TZ"] = "UTC"
    if frozen:
        environment.update(FROZEN)
    if image is not None:
        environment["ZEMBRIX_MEMORY"] = str(image)
    environment.update(env or {})
    return bounded.run([*prefix, str(ZEMBRIX), *args], timeout=30, env=environment, stdout=stdout,
                       stderr=subprocess.PIPE)


class WithImage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.image = Path(cls.folder.name) / "memory.img"
        cls.image.write_bytes(IMAGE)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()


class Destinations(WithImage):
    def test_a_file_receives_exactly_the_result_lines(self):
        target = Path(self.folder.name) / "results.txt"
        with open(target, "wb") as out:
            result = run(["0", "FFFFF"], self.image, stdout=out)
        self.assertEqual(target.read_bytes(), RESULTS)
        self.assertEqual(result.stderr, HEADER + NOTICE + FOOTER)
        self.assertEqual(result.returncode, 0)

    def test_a_pipe_too(self):
        result = run(["0", "FFFFF"], self.image)
        self.assertEqual(result.stdout, RESULTS)
        self.assertEqual(result.stderr, HEADER + NOTICE + FOOTER)

    def test_the_null_device_is_not_the_console(self):
        with open(os.devnull, "wb") as null:
            result = run(["/o", "0", "FFFFF"], self.image, stdout=null)
        self.assertEqual(result.stderr, HEADER + NOTICE + FOOTER)
        self.assertEqual(result.returncode, 0)

    def test_a_terminal_gets_no_notice(self):
        controller, terminal = pty.openpty()
        try:
            result = run(["/o", "0", "FFFFF"], self.image, stdout=terminal)
            os.close(terminal)
            terminal = None
            shown = b""
            while True:
                try:
                    chunk = os.read(controller, 4096)
                except OSError:  # the other end is closed
                    break
                if not chunk:
                    break
                shown += chunk
        finally:
            if terminal is not None:
                os.close(terminal)
            os.close(controller)
        # The terminal's own line discipline adds a CR before every LF.
        self.assertEqual(shown.replace(b"\r\r\n", b"\r\n"), b"Zero\r\nBoundary-42\r\nTail\r\n")
        self.assertEqual(result.stderr, HEADER + FOOTER)

    def test_batch_mode_writes_nothing_but_results(self):
        result = run(["/b", "0", "FFFFF"], self.image)
        self.assertEqual(result.stdout, RESULTS)
        self.assertEqual(result.stderr, b"")

    def test_the_footer_shows_the_real_clock(self):
        result = run(["/b", "/o", "0", "0"], self.image, frozen=False)
        self.assertEqual(result.stdout, b"")
        result = run(["0", "0"], self.image, frozen=False)
        self.assertTrue(result.stderr.startswith(HEADER + NOTICE), result.stderr)
        self.assertRegex(result.stderr[len(HEADER + NOTICE):], FOOTER_PATTERN)

    def test_a_full_disk_ends_with_runtime_error_101(self):
        with open("/dev/full", "wb") as full:
            result = run(["0", "FFFFF"], self.image, stdout=full)
        self.assertEqual(result.returncode, 101)
        self.assertEqual(result.stderr, HEADER)


class Scans(WithImage):
    def test_switches_and_ranges(self):
        cases = [
            (["/b", "0", "FFFFF"], RESULTS),
            (["/b", "/o", "$0", "$fffff"], b"Zero\r\nBoundary-42\r\nTail\r\n"),
            (["/b", "/m5", "0", "FFFFF"], b"$0FFFA: Boundary-42\r\n"),
            (["/b", "/m3", "0", "FFFF"], b"$FFFFF: Zero\r\n$00007: abc\r\n"),
            (["/b", "FFFB", "10006"], b"$0FFFA: Boundary-42\r\n"),
            (["/b", "FFFB", "10005"], b""),  # the terminator is outside the range
            (["/b", "1000C", "1000F"], b""),  # the image ends, the range does not
            (["/b", "1000C", "10010"], b"$1000B: Tail\r\n"),
        ]
        for args, expected in cases:
            with self.subTest(args=args):
                result = run(args, self.image)
                self.assertEqual(result.stdout, expected)
                self.assertEqual(result.returncode, 0)

    def test_a_megabyte_of_random_text_matches_the_reference_scan(self):
        rng = random.Random(2003)
        alphabet = b"abcXYZ019-_'\0 \x84\x86\x8E\x8F\x94\x99\x82\xFF"
        memory = bytes(rng.choice(alphabet) for _ in range(1 << 20))
        image = Path(self.folder.name) / "random.img"
        image.write_bytes(memory)
        for switches, options in (([], {}), (["/o"], {"offsets": False}), (["/s", "/m2"], {"scandinavian": True, "minimum": 2}),
                                  (["/o", "/s"], {"offsets": False, "scandinavian": True})):
            with self.subTest(switches=switches):
                result = run(["/b", *switches, "0", "FFFFF"], image, frozen=False)
                self.assertEqual(result.stdout, reference_scan(memory, 0, 0xFFFFF, **options))


class CommandLine(WithImage):
    def test_help_and_every_error(self):
        for args, console, output in FIXED_RUNS:
            with self.subTest(args=args):
                result = run(args, self.image)
                self.assertEqual(result.stderr, console)
                self.assertEqual(result.stdout, output)
                self.assertEqual(result.returncode, 0)

    def test_the_memory_is_not_opened_when_nothing_is_scanned(self):
        result = run(["g", "1"], "/nonexistent/memory.img")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, BELL)


class MemorySource(WithImage):
    def check_refused(self, result, name, reason, code):
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, HEADER + f"Cannot read memory from {name}: {reason}\r\n".encode())
        self.assertEqual(result.returncode, code)

    def test_a_missing_image(self):
        missing = Path(self.folder.name) / "missing.img"
        self.check_refused(run(["0", "FFFFF"], missing), missing, "No such file or directory", 2)

    def test_an_image_that_may_not_be_read(self):
        locked = Path(self.folder.name) / "locked.img"
        locked.write_bytes(IMAGE)
        locked.chmod(0)
        prefix = DROP_FILE_ACCESS if os.geteuid() == 0 else []
        if prefix and bounded.run(prefix + ["true"], timeout=10).returncode != 0:
            self.skipTest("cannot drop the file access capabilities of root here")
        self.check_refused(run(["0", "FFFFF"], locked, prefix=prefix), locked, "Permission denied", 5)

    def test_a_folder_is_no_image(self):
        self.check_refused(run(["0", "FFFFF"], self.folder.name), self.folder.name, "Is a directory", 5)

    def test_without_an_image_dev_mem_is_read(self):
        result = run(["/b", "0", "0"], env={"ZEMBRIX_MEMORY": ""})
        if not os.path.exists("/dev/mem"):
            self.assertEqual(result.stderr, b"Cannot read memory from /dev/mem: No such file or directory\r\n")
            self.assertEqual(result.returncode, 2)
        elif not os.access("/dev/mem", os.R_OK):
            self.assertEqual(result.returncode, 5)
        elif result.returncode != 0:
            # Opened, but the kernel may still refuse the read (a locked-down or
            # virtual /dev/mem): then the refusal is reported like any other.
            self.assertTrue(result.stderr.startswith(b"Cannot read memory from /dev/mem: "), result.stderr)
            self.assertEqual(result.returncode, 5)


if __name__ == "__main__":
    unittest.main()
