"""Every host program on its main paths with a standard output that cannot take
what is written to it: /dev/full, a closed handle, a file open for reading only,
a pipe nobody reads and a full filesystem. The programs are those of
programs.list, each with the runs its texts module's PROGRAM_TEXTS entry gives
(host_faults, see suite_texts.HostFault).

The first failed write ends the run with its run-time error as the exit code
(101 disk full or short write, 6 invalid handle, 5 access denied, 29 write
fault); the report, which standard output cannot take either, comes last on
standard error (in the DOS face as on MS-DOS's screen). Standard output reaches a
character device after every statement and a file or pipe 128 bytes at a time,
and that decides what the console (ZEMBRIX's standard error) holds when the run
ends and whether FENDRAK got as far as removing its directory: it never does,
since its banner alone passes 128 bytes."""

import functools
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path
from typing import NamedTuple

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import bounded  # noqa: E402
from clock_privilege import without_sys_time  # noqa: E402
from clock_shim import clock_env  # noqa: E402
from suite_programs import PROGRAMS  # noqa: E402
from suite_texts import HOST_DIR, HOST_FAULT_TIME, split_runtime_error  # noqa: E402

TIMEOUT = 20
PAGE = os.sysconf("SC_PAGE_SIZE")
MOUNT_REFUSED = 125  # the full-filesystem script's own exit code

# (Linux name, suite_texts.HostFault) of every program's runs.
RUNS = [(program.name, run) for program in PROGRAMS for run in program.texts_entry().host_faults]


# Each fault runs `command` in `folder` with its standard output spoilt and
# returns (exit code, the bytes that reached the destination, standard error).

def dev_full(test, command, env, folder):
    with open("/dev/full", "wb") as full:
        done = bounded.run(command, TIMEOUT, stdout=full, stderr=subprocess.PIPE, env=env, cwd=folder)
    return done.returncode, b"", done.stderr


def closed(test, command, env, folder):
    # The shell closes handle 1 just before it becomes the program.
    done = bounded.run(["sh", "-c", 'exec "$0" "$@" >&-', *command], TIMEOUT,
                       stderr=subprocess.PIPE, env=env, cwd=folder)
    return done.returncode, b"", done.stderr


def read_only(test, command, env, folder):
    target = folder / "read-only.txt"
    target.write_bytes(b"")
    with open(target, "rb") as out:
        done = bounded.run(command, TIMEOUT, stdout=out, stderr=subprocess.PIPE, env=env, cwd=folder)
    return done.returncode, target.read_bytes(), done.stderr


def broken_pipe(test, command, env, folder):
    reader, writer = os.pipe()
    os.close(reader)
    try:
        done = bounded.run(command, TIMEOUT, stdout=writer, stderr=subprocess.PIPE, env=env, cwd=folder)
    finally:
        os.close(writer)
    return done.returncode, b"", done.stderr


@functools.cache
def mount_refusal():
    """Why a private tmpfs cannot be mounted here, or None when it can."""
    with tempfile.TemporaryDirectory() as point:
        try:
            done = bounded.run(["unshare", "-m", "--propagation", "private", "mount", "-t", "tmpfs",
                                "-o", f"size={PAGE}", "tmpfs", point], TIMEOUT, capture_output=True)
        except OSError as error:
            return str(error)
    if done.returncode == 0:
        return None
    return done.stderr.decode(errors="replace").strip() or f"exit code {done.returncode}"


# In a mount namespace of its own: a two-page tmpfs, a filler that leaves `free`
# bytes in its last page, the program appending to it, and then the bytes past
# the filler copied to standard output, which the namespace outlives.
FULL_DISK_SCRIPT = f"""
disk=$0 fill=$1; shift
mount -t tmpfs -o size={2 * PAGE} tmpfs "$disk" || exit {MOUNT_REFUSED}
head -c "$fill" /dev/zero >"$disk/filler" || exit {MOUNT_REFUSED}
"$@" >>"$disk/filler"
code=$?
tail -c +$((fill + 1)) "$disk/filler"
exit $code
"""


def full_filesystem(test, command, env, folder, free):
    reason = mount_refusal()
    if reason is not None:
        test.skipTest(f"no private tmpfs here: {reason}")
    disk = folder / "disk"
    disk.mkdir()
    done = bounded.run(["unshare", "-m", "--propagation", "private", "sh", "-c", FULL_DISK_SCRIPT,
                        str(disk), str(2 * PAGE - free), *command], TIMEOUT, capture_output=True,
                       env=env, cwd=folder)
    if done.returncode == MOUNT_REFUSED:
        test.skipTest(f"no private tmpfs here: {done.stderr.decode(errors='replace').strip()}")
    return done.returncode, done.stdout, done.stderr


class Fault(NamedTuple):
    name: str
    attach: object
    code: int
    free: int = 0         # bytes the destination takes before it fails
    device: bool = False  # written through after every statement


FAULTS = [
    Fault("/dev/full", dev_full, 101, device=True),
    Fault("closed", closed, 6),
    Fault("read-only", read_only, 5),
    Fault("broken pipe", broken_pipe, 29),
    Fault("full disk", functools.partial(full_filesystem, free=0), 101),
    Fault("disk with 40 bytes free", functools.partial(full_filesystem, free=40), 101, free=40),
]


class OutputFaults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.env = {k: v for k, v in os.environ.items() if k != "OS"}
        cls.env.update(clock_env(frozen=f"{HOST_FAULT_TIME:%Y-%m-%d %H:%M:%S}", tz="UTC"))

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_the_first_failed_write_ends_the_run(self):
        for fault in FAULTS:
            for program, run in RUNS:
                with self.subTest(fault=fault.name, program=program, args=run.args), \
                        tempfile.TemporaryDirectory(dir=self.folder.name) as name:
                    self.check(fault, program, run, Path(name))

    def check(self, fault, program, run, folder):
        for path, data in (run.files or {}).items():
            if data is None:
                (folder / path).mkdir(parents=True)
            else:
                (folder / path).parent.mkdir(parents=True, exist_ok=True)
                (folder / path).write_bytes(data)
        # A run that asks for the date to be set (KALVORN +1): the system must refuse.
        command = without_sys_time([str(HOST_DIR / program), *run.args])
        code, reached, console = fault.attach(self, command, {**self.env, **(run.env or {})}, folder)
        fits = len(run.out) <= fault.free
        failed = run.console if run.console_failed is None else run.console_failed
        if fault.device and run.console_device is not None:
            failed = run.console_device
        self.assertEqual(reached, run.out[:fault.free])
        self.assertEqual(code, 0 if fits else fault.code)
        if fits:
            self.assertEqual(console, run.console)
        else:
            # The report standard output cannot take comes last on standard error.
            self.assertEqual(split_runtime_error(console), (failed, fault.code))
        if run.keeps and not fits:
            self.assertTrue((folder / run.keeps).is_dir(), "removed after the failed write")


if __name__ == "__main__":
    unittest.main()
