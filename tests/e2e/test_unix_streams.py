"""The Linux face's standard streams as a Unix tool's: a reader that goes
away ends the program quietly, Ctrl-C ends it by SIGINT once standard output
is written out, and a diagnostic on standard error comes after what standard
output held. The DOS face (SUITE_MODE=dos) keeps what the DOS programs do."""

import errno
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import tty
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import bounded  # noqa: E402
from clock_privilege import without_sys_time  # noqa: E402
from kalvorn_texts import REFUSED  # noqa: E402
from suite_texts import HOST_DIR, runtime_error, write_error  # noqa: E402

TIMEOUT = 20
ZEMBRIX = str(HOST_DIR / "zembrix")
# A word every 16 bytes over 1 MiB: far more results than a pipe holds.
IMAGE = b"".join(b"word%08X\0\0\0\0" % i for i in range(0, 1 << 20, 16))


def scan_write_failed(number, line_end):
    """The DOS face's run-time error report alone of a failed write of ZEMBRIX's results."""
    report = runtime_error.pattern(b"%03d" % number, re.escape(b"wordscan/scan.cpp"), rb"\d+")
    return rb"\A" + report + re.escape(line_end) + rb"\Z"


class UnixStreams(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = Path(tempfile.mkdtemp(prefix="unix-streams-"))
        image = cls.scratch / "memory.img"
        image.write_bytes(IMAGE)
        base = {k: v for k, v in os.environ.items() if k not in ("SUITE_MODE", "OS")}
        cls.env = {"linux": dict(base, ZEMBRIX_MEMORY=str(image)),
                   "dos": dict(base, ZEMBRIX_MEMORY=str(image), SUITE_MODE="dos")}
        cls.full = {face: bounded.run([ZEMBRIX, "/b", "0", "FFFFF"], timeout=TIMEOUT, env=env,
                                      capture_output=True).stdout for face, env in cls.env.items()}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def start(self, face, *args, **popen):
        popen.setdefault("stdout", subprocess.PIPE)
        popen.setdefault("stderr", subprocess.PIPE)
        return bounded.start([ZEMBRIX, *args], env=self.env[face], **popen)

    def read_then_close(self, face, restore_signals):
        """Three lines read, then the reader goes, as `| head -3` does."""
        proc = self.start(face, "/b", "0", "FFFFF", restore_signals=restore_signals)
        try:
            first = b"".join(proc.stdout.readline() for _ in range(3))
            proc.stdout.close()
            _, stderr = bounded.finish(proc, TIMEOUT)
        finally:
            bounded.kill_group(proc)
        self.assertEqual(first, b"".join(self.full[face].splitlines(keepends=True)[:3]))
        return proc.returncode, stderr

    def test_a_reader_that_goes_ends_the_run_quietly(self):
        # SIGPIPE at its default, and ignored as Python itself has it: the same
        # quiet end, nothing said after the banner.
        for restore_signals in (True, False):
            with self.subTest(restore_signals=restore_signals):
                status, stderr = self.read_then_close("linux", restore_signals)
                self.assertEqual(status, -signal.SIGPIPE)
                self.assertEqual(stderr, b"")

    def test_the_dos_face_reports_the_closed_pipe(self):
        status, stderr = self.read_then_close("dos", restore_signals=False)
        self.assertEqual(status, 29)
        self.assertRegex(stderr, scan_write_failed(29, b"\r\n"))

    def test_other_write_failures_keep_their_statuses(self):
        with open("/dev/full", "wb") as full:
            done = bounded.run([ZEMBRIX, "/b", "0", "FFFFF"], timeout=TIMEOUT, env=self.env["linux"],
                               stdout=full, stderr=subprocess.PIPE)
        self.assertEqual(done.returncode, 101)
        self.assertEqual(done.stderr, write_error(ZEMBRIX, os.strerror(errno.ENOSPC)))

    def interrupted(self, argv, face):
        """Runs argv with standard output a pipe nobody reads, until it is
        full; then Ctrl-C for the whole group, and what standard output gave."""
        proc = bounded.start(argv, env=self.env[face], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            first = os.read(proc.stdout.fileno(), 4096)  # running, with its handlers
            time.sleep(0.3)                 # and stopped on the full pipe
            os.killpg(proc.pid, signal.SIGINT)
            rest, stderr = bounded.finish(proc, TIMEOUT)
        finally:
            bounded.kill_group(proc)
        return proc.returncode, first + rest, stderr

    def test_ctrl_c_writes_standard_output_then_ends_by_sigint(self):
        for face, status in (("linux", -signal.SIGINT), ("dos", 255)):
            for switches in ((), ("/o",)):
                with self.subTest(face=face, switches=switches):
                    code, out, _ = self.interrupted([ZEMBRIX, *switches, "/b", "0", "FFFFF"], face)
                    self.assertEqual(code, status)
                    full = bounded.run([ZEMBRIX, *switches, "/b", "0", "FFFFF"], timeout=TIMEOUT,
                                       env=self.env[face], capture_output=True).stdout
                    # Far from the end, and everything gathered went out: a whole
                    # number of the standard output buffer's writes.
                    self.assertTrue(full.startswith(out) and 4096 < len(out) < len(full), len(out))
                    if not switches and face == "linux":
                        self.assertEqual(out[-1:], b" ")  # each offset is written as it comes
                        self.assertEqual(out.count(b"\n") + 1, out.count(b"$"))

    def wait_until_blocked(self, proc, places):
        """Until the kernel says proc waits in one of places (its wchan)."""
        deadline = time.monotonic() + TIMEOUT
        wchan = ""
        while time.monotonic() < deadline and proc.poll() is None:
            wchan = Path(f"/proc/{proc.pid}/wchan").read_text()
            if any(place in wchan for place in places):
                return
            time.sleep(0.01)
        self.fail(f"never blocked (status {proc.poll()}, waiting in {wchan!r})")

    @staticmethod
    def drained(reader):
        """All a pipe's or a terminal's controller holds once the writer is gone."""
        out = b""
        try:
            while chunk := os.read(reader, 1 << 16):
                out += chunk
        except OSError as error:  # a terminal whose other side has closed
            if error.errno != errno.EIO:
                raise
        return out

    @staticmethod
    def raw_terminal():
        controller, terminal = os.openpty()
        tty.setraw(terminal)  # the bytes as written, no CR put before LF
        return controller, terminal

    def test_ctrl_c_ends_the_run_when_nobody_reads(self):
        # Standard output's reader never reads: the write waits for ever.
        # Ctrl-C ends the run all the same, within its short grace, and what
        # went out is the beginning of the results.
        destinations = {"a pipe": (os.pipe, ("pipe_write",)),
                        "a terminal": (self.raw_terminal, ("wait_woken", "n_tty_write"))}
        for destination, (make, places) in destinations.items():
            for face, status in (("linux", -signal.SIGINT), ("dos", 255)):
                with self.subTest(destination=destination, face=face):
                    reader, writer = make()
                    try:
                        proc = self.start(face, "/b", "0", "FFFFF", stdout=writer)
                        os.close(writer)
                        try:
                            self.wait_until_blocked(proc, places)
                            os.killpg(proc.pid, signal.SIGINT)
                            sent = time.monotonic()
                            try:
                                _, stderr = bounded.finish(proc, 2)
                            except subprocess.TimeoutExpired:
                                self.fail("still running 2 s after Ctrl-C")
                            took = time.monotonic() - sent
                        finally:
                            bounded.kill_group(proc)
                        out = self.drained(reader)
                    finally:
                        os.close(reader)
                    self.assertEqual(proc.returncode, status)
                    self.assertEqual(stderr, b"")
                    self.assertLess(took, 1.5)
                    self.assertTrue(self.full[face].startswith(out) and len(out) > 4096, len(out))

    def test_ctrl_c_stops_a_shell_loop(self):
        loop = f'for round in 1 2 3; do "{ZEMBRIX}" /b 0 FFFFF; echo "round $round" >&2; done'
        for face, rounds in (("linux", b""), ("dos", b"round 1\n")):
            with self.subTest(face=face):
                code, _, stderr = self.interrupted(["bash", "-c", loop], face)
                if face == "linux":
                    self.assertEqual(code, -signal.SIGINT)
                # The DOS face's 255 is taken for a program that dealt with the
                # key itself: the loop goes on (to its next full pipe).
                self.assertEqual(b"round" in stderr, bool(rounds))

    def test_a_diagnostic_comes_after_what_standard_output_held(self):
        # Standard output a pipe, standard error another: the order of the
        # writes the program makes is what a terminal would show.
        log = self.scratch / "writes.txt"
        command = ["strace", "-e", "trace=write", "-e", "signal=none", "-s", "0", "-o", str(log),
                   *without_sys_time([str(HOST_DIR / "kalvorn"), "+1"])]
        for face in ("linux", "dos"):
            with self.subTest(face=face):
                done = bounded.run(command, timeout=TIMEOUT, env=self.env[face], capture_output=True)
                writes = [line.split("(")[1].split(",")[0] for line in log.read_text().splitlines()
                          if line.startswith("write(")]
                if face == "linux":
                    self.assertEqual(done.returncode, 13)
                    self.assertEqual(done.stderr, REFUSED + b"\n" + os.strerror(errno.EPERM).encode() + b"\n")
                    self.assertEqual(writes[-1], "2")
                    self.assertTrue(done.stdout.endswith(b"\n"))
                else:
                    self.assertEqual(writes, ["1"] * len(writes))
                    self.assertTrue(done.stdout.endswith(REFUSED + b"\r\n"))


    def writes_of_results(self, face, stdout):
        """The sizes of the writes to standard output of a scan with offsets
        over a quarter of the image (16384 lines), and the bytes written."""
        log = self.scratch / "results-writes.txt"
        command = ["strace", "-e", "trace=write", "-e", "signal=none", "-s", "0", "-o", str(log),
                   ZEMBRIX, "/b", "0", "3FFFF"]
        done = bounded.run(command, timeout=TIMEOUT, env=self.env[face], stdout=stdout, stderr=subprocess.PIPE)
        self.assertEqual(done.returncode, 0, done.stderr)
        sizes = [int(line.rsplit("=", 1)[1]) for line in log.read_text().splitlines() if line.startswith("write(1,")]
        return sizes, done.stdout

    def test_results_to_a_file_or_a_pipe_go_out_in_large_blocks(self):
        # As a Unix tool's full buffering: after the 128 bytes MS-DOS's buffer
        # holds, handed on as MS-DOS does, nearly 32 KiB a write. The DOS face
        # hands on every offset, as the DOS programs do.
        expected = {face: b"".join(self.full[face].splitlines(keepends=True)[:16384]) for face in self.env}
        for face in ("linux", "dos"):
            for destination in ("a file", "a pipe"):
                with self.subTest(face=face, destination=destination):
                    if destination == "a pipe":
                        sizes, out = self.writes_of_results(face, subprocess.PIPE)
                    else:
                        results = self.scratch / "results.txt"
                        with results.open("wb") as file:
                            sizes, _ = self.writes_of_results(face, file)
                        out = results.read_bytes()
                    self.assertEqual(out, expected[face])
                    self.assertEqual(sum(sizes), len(out))
                    if face == "dos":
                        self.assertEqual(len(sizes), 16384 + 1)
                        continue
                    early = 0
                    while sum(sizes[:early]) < 128:
                        early += 1
                    self.assertEqual(sizes[:early], [8] + [21] * (early - 1))  # "$00000: ", then line and offset
                    self.assertTrue(all(32 * 1024 - 128 <= size <= 32 * 1024 for size in sizes[early:-1]),
                                    f"{len(sizes)} writes: {sizes[:early + 4]} ...")
                    self.assertLess(len(sizes), len(out) // 32000 + early + 2)

    def test_results_to_a_terminal_are_seen_as_each_statement_ends(self):
        # A terminal is the console: the offset, then its word with the line end.
        controller, terminal = os.openpty()
        try:
            log = self.scratch / "terminal-writes.txt"
            command = ["strace", "-e", "trace=write", "-e", "signal=none", "-s", "0", "-o", str(log),
                       ZEMBRIX, "/b", "0", "FF"]
            done = bounded.run(command, timeout=TIMEOUT, env=self.env["linux"], stdout=terminal,
                               stderr=subprocess.PIPE)
        finally:
            os.close(terminal)
            os.close(controller)
        self.assertEqual(done.returncode, 0, done.stderr)
        sizes = [int(line.rsplit("=", 1)[1]) for line in log.read_text().splitlines() if line.startswith("write(1,")]
        self.assertEqual(sizes, [8, 13] * 16)


if __name__ == "__main__":
    unittest.main()
