"""build/host/zembrix run as a user runs it, output compared byte for byte.

Memory is an image file named by ZEMBRIX_MEMORY. The console stream is
standard error. Runs whose footer is compared exactly see a clock that stands
still (the clock shim), so the date, the time and the elapsed time are known."""

import ctypes
import os
import pty
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import bounded  # noqa: E402
from clock_shim import clock_env  # noqa: E402
from suite_texts import HOST_DIR, split_runtime_error  # noqa: E402
from zembrix_texts import (A_FOLDER, BELL, DEVICE_MEMORY, FIXED_RUNS, FOOTER_PATTERN, HEADER,  # noqa: E402
                           NO_PERMISSION, NOT_A_FOLDER, NOT_FOUND, NOT_MEMORY, NOTICE, READ_FAILED, cannot_read,
                           footer, reference_scan, usage_switches)

ZEMBRIX = HOST_DIR / "zembrix"
FROZEN = clock_env(frozen="2003-12-11 14:05:09", tz="UTC")
FOOTER = footer("Thu 11-December-2003", "14:05:09")
DROP_FILE_ACCESS = ["setpriv", "--inh-caps=-dac_override,-dac_read_search",
                    "--bounding-set=-dac_override,-dac_read_search"]

# Words at the start, across the first 64 KiB block boundary, and at 1000Ch,
# where the FFh bytes after it (a bus with nothing on it) end the last word.
# The image covers the whole megabyte: an address it did not cover would be
# refused.
IMAGE = bytearray(b"\xFF" * 0x100000)
IMAGE[0:0x10010] = bytes(0x10010)
IMAGE[0:12] = b"Zero\0ab\0abc\0"
IMAGE[0xFFFA:0x10007] = b"\0Boundary-42\0"
IMAGE[0x1000C:0x10010] = b"Tail"
IMAGE = bytes(IMAGE)
RESULTS = b"".join(line + b"\r\n" for line in (b"$FFFFF: Zero", b"$0FFFA: Boundary-42", b"$1000B: Tail"))


def run(args, image=None, stdout=subprocess.PIPE, frozen=True, prefix=(), env=None, **popen_arguments):
    environment = {k: v for k, v in os.environ.items() if k != "ZEMBRIX_MEMORY"}
    environment["TZ"] = "UTC"
    if frozen:
        environment.update(FROZEN)
    if image is not None:
        environment["ZEMBRIX_MEMORY"] = str(image)
    environment.update(env or {})
    return bounded.run([*prefix, str(ZEMBRIX), *args], timeout=30, env=environment, stdout=stdout,
                       stderr=subprocess.PIPE, **popen_arguments)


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
        self.assertEqual(split_runtime_error(result.stderr), (HEADER, 101))

    def test_a_closed_standard_output_fails_at_its_first_write(self):
        # The console stream must not take the free descriptor 1 and become
        # "standard output": the first result fails, and nothing follows but
        # the report, which standard output cannot take.
        result = run(["0", "FFFFF"], self.image, stdout=subprocess.DEVNULL, preexec_fn=lambda: os.close(1))
        self.assertEqual(result.returncode, 6)
        self.assertEqual(split_runtime_error(result.stderr), (HEADER, 6))


class CtrlC(unittest.TestCase):
    def test_ctrl_c_writes_what_standard_output_holds_once_and_ends_with_255(self):
        # Results to a pipe nobody reads yet: the program is blocked in a write
        # when SIGINT comes. It is taken at the start of the next request, as
        # MS-DOS takes Ctrl-C, so the write under way goes on to its end and
        # the buffer gathered after it is written once more before the run
        # ends: 128 bytes, then whole runs of 32 KiB, each of them once.
        with tempfile.TemporaryDirectory() as folder:
            image = Path(folder) / "words.img"
            image.write_bytes((b"wordword\0" * (0x100000 // 9)).ljust(0x100000, b"\0"))
            args = ["/b", "/o", "0", "FFFFF"]
            whole = run(args, image).stdout
            environment = dict(os.environ, ZEMBRIX_MEMORY=str(image))
            proc = bounded.start([str(ZEMBRIX), *args], env=environment, stdout=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
            try:
                stat = Path(f"/proc/{proc.pid}/stat")
                deadline = time.monotonic() + 20
                while stat.read_text().rsplit(")", 1)[1].split()[0] != "S" and time.monotonic() < deadline:
                    time.sleep(0.01)
                os.kill(proc.pid, signal.SIGINT)
            finally:
                out, err = bounded.finish(proc, 30)
        self.assertEqual(proc.returncode, 255)
        self.assertEqual(err, b"")
        self.assertEqual(out, whole[:len(out)])
        self.assertGreater(len(out), 0x10000)
        self.assertEqual((len(out) - 128) % 0x8000, 0)

    def test_ctrl_c_leaves_a_file_of_results_with_whole_lines(self):
        # strace sends SIGINT as the second write of the results begins (the
        # first word, then the second offset); the run takes it at its next
        # request, with the third offset waiting for its word, and the file
        # ends with the second line.
        strace = ["strace", "-o", os.devnull, "-e", "trace=write", "-e", "signal=none",
                  "-e", "inject=write:signal=SIGINT:when=2"]
        faces = {"dos": (RESULTS[:RESULTS.index(b"$1000B")], 255),
                 "linux": (RESULTS[:RESULTS.index(b"$1000B")].replace(b"\r\n", b"\n"), -signal.SIGINT)}
        with tempfile.TemporaryDirectory() as folder:
            image = Path(folder) / "memory.img"
            image.write_bytes(IMAGE)
            for face, (kept, code) in faces.items():
                with self.subTest(face=face):
                    results = Path(folder) / f"{face}.txt"
                    with results.open("wb") as out:
                        done = run(["/b", "0", "FFFFF"], image, stdout=out, prefix=strace, env={"SUITE_MODE": face})
                    self.assertEqual((done.returncode, done.stderr), (code, b""))
                    self.assertEqual(results.read_bytes(), kept)


class Scans(WithImage):
    def test_switches_and_ranges(self):
        cases = [
            (["/b", "0", "FFFFF"], RESULTS),
            (["/b", "/o", "$0", "$fffff"], b"Zero\r\nBoundary-42\r\nTail\r\n"),
            (["/b", "/m5", "0", "FFFFF"], b"$0FFFA: Boundary-42\r\n"),
            (["/b", "/m3", "0", "FFFF"], b"$FFFFF: Zero\r\n$00007: abc\r\n"),
            (["/b", "FFFB", "10006"], b"$0FFFA: Boundary-42\r\n"),
            (["/b", "FFFB", "10005"], b""),  # the terminator is outside the range
            (["/b", "1000C", "1000F"], b""),  # the word's end lies past the range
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
        # Every switch of the usage line alone, and some together.
        for switches in ([], *([switch] for switch in usage_switches()), ["/s", "/m2"], ["/o", "/s"]):
            with self.subTest(switches=switches):
                result = run(["/b", *switches, "0", "FFFFF"], image, frozen=False)
                self.assertEqual(result.stdout, reference_scan(memory, 0, 0xFFFFF, switches))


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
        self.assertEqual(result.stderr, HEADER + cannot_read(str(name), reason))
        self.assertEqual(result.returncode, code)

    def test_a_missing_image(self):
        missing = Path(self.folder.name) / "missing.img"
        self.check_refused(run(["0", "FFFFF"], missing), missing, NOT_FOUND, 2)

    def test_an_image_that_may_not_be_read(self):
        locked = Path(self.folder.name) / "locked.img"
        locked.write_bytes(IMAGE)
        locked.chmod(0)
        prefix = DROP_FILE_ACCESS if os.geteuid() == 0 else []
        if prefix and bounded.run(prefix + ["true"], timeout=10).returncode != 0:
            self.skipTest("cannot drop the file access capabilities of root here")
        self.check_refused(run(["0", "FFFFF"], locked, prefix=prefix), locked, NO_PERMISSION, 5)

    def test_a_folder_is_no_image(self):
        self.check_refused(run(["0", "FFFFF"], self.folder.name), self.folder.name, A_FOLDER, 5)

    def test_what_holds_no_memory_is_refused_at_once(self):
        # A FIFO without a writer, a pipe and a terminal would be waited on.
        fifo = Path(self.folder.name) / "fifo"
        os.mkfifo(fifo)
        self.check_refused(run(["0", "FFFFF"], fifo), fifo, NOT_MEMORY, 5)
        reader, writer = os.pipe()
        try:
            result = run(["0", "FFFFF"], "/dev/stdin", stdin=reader)
        finally:
            os.close(reader)
            os.close(writer)
        self.check_refused(result, "/dev/stdin", NOT_MEMORY, 5)
        controller, terminal = pty.openpty()
        try:
            name = os.ttyname(terminal)
            self.check_refused(run(["0", "FFFFF"], name), name, NOT_MEMORY, 5)
        finally:
            os.close(terminal)
            os.close(controller)

    def test_a_path_through_a_file_is_not_found(self):
        inside = Path(self.image) / "inner.img"
        self.check_refused(run(["0", "FFFFF"], inside), inside, NOT_A_FOLDER, 3)

    def test_without_an_image_dev_mem_is_read(self):
        result = run(["/b", "0", "0"], env={"ZEMBRIX_MEMORY": ""})
        if not os.path.exists(DEVICE_MEMORY):
            self.assertEqual(result.stderr, cannot_read(DEVICE_MEMORY, NOT_FOUND))
            self.assertEqual(result.returncode, 2)
        elif not os.access(DEVICE_MEMORY, os.R_OK):
            self.assertEqual(result.returncode, 5)
        elif result.returncode != 0:
            # Opened, but the kernel may still refuse the read (a locked-down or
            # virtual /dev/mem): then the refusal is reported like any other.
            refused = cannot_read(DEVICE_MEMORY, "").rstrip(b"\r\n")
            self.assertTrue(result.stderr.startswith(refused), result.stderr)
            self.assertEqual(result.returncode, 5)



class LowMemory:
    """64 KiB of this process's own memory mapped at linear address 10000h,
    with nothing at 20000h: through /proc/PID/mem a source whose reads fail
    past the mapping, as /dev/mem does at a hole."""
    START, SIZE = 0x10000, 0x10000
    MAP_PRIVATE_ANONYMOUS, MAP_FIXED_NOREPLACE = 0x22, 0x100000

    def __init__(self, content: dict):
        libc = ctypes.CDLL(None, use_errno=True)
        libc.mmap.restype = ctypes.c_void_p
        libc.mmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_long]
        libc.munmap.argtypes = [ctypes.c_void_p, ctypes.c_size_t]
        self.libc = libc
        at = libc.mmap(self.START, self.SIZE, 3, self.MAP_PRIVATE_ANONYMOUS | self.MAP_FIXED_NOREPLACE, -1, 0)
        self.mapped = at == self.START
        if at not in (None, ctypes.c_void_p(-1).value) and not self.mapped:
            libc.munmap(at, self.SIZE)
        if self.mapped:
            for address, data in content.items():
                ctypes.memmove(address, data, len(data))
        self.source = f"/proc/{os.getpid()}/mem"

    def close(self):
        if self.mapped:
            self.libc.munmap(self.START, self.SIZE)


class ReadsStayInsideTheRange(unittest.TestCase):
    def setUp(self):
        self.memory = LowMemory({0x10000: b"Open\0", 0x1FFF0: b"\0Last-word\0\0\0\0\0\0"})
        self.addCleanup(self.memory.close)
        if not self.memory.mapped:
            self.skipTest("cannot map memory at 10000h here")
        # Only a system that keeps another process's memory from it (Yama's
        # ptrace scope, without root) is a reason to skip; any other failure
        # to read the mapping is the program's.
        probe = run(["/b", "10000", "10000"], self.memory.source, frozen=False)
        if probe.returncode == 5:
            self.skipTest(f"cannot read this process's memory here: {probe.stderr!r}")
        self.assertEqual((probe.returncode, probe.stderr), (0, b""))

    def test_a_readable_range_next_to_a_hole(self):
        result = run(["/b", "1FFE0", "1FFFF"], self.memory.source, frozen=False)
        self.assertEqual((result.stdout, result.stderr, result.returncode), (b"$1FFF0: Last-word\r\n", b"", 0))

    def test_results_found_before_a_failed_read_are_kept(self):
        result = run(["/b", "/o", "10000", "2FFFF"], self.memory.source, frozen=False)
        self.assertEqual(result.stdout, b"Open\r\nLast-word\r\n")
        self.assertEqual(result.stderr, cannot_read(self.memory.source, READ_FAILED))
        self.assertEqual(result.returncode, 30)


if __name__ == "__main__":
    unittest.main()
