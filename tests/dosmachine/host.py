"""What a run asks of the Linux side: a tool found (or named as missing), a
process started with a time limit in a process group of its own, killed
whole when the limit passes (tests/bounded.py), and a scratch folder that
KEEP_DOSBOX_TMP=1 keeps for a look."""

import contextlib
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path
from typing import NamedTuple

import bounded

from .errors import MachineError

KEEP_VARIABLE = 'KEEP_DOSBOX_TMP'


def need(tool, why, *other_names):
    """The path of tool (or of the first of other_names found), else an
    error that says what it is needed for."""
    for name in (tool, *other_names):
        # mkfs.fat and fsck.fat live in /usr/sbin, which a user's PATH may lack.
        path = shutil.which(name) or shutil.which(name, path='/usr/sbin:/sbin')
        if path:
            return path
    raise MachineError(f'{tool} is not installed; it is needed {why}')


class Launched(NamedTuple):
    returncode: int  # None when the time limit stopped it
    stdout: bytes
    stderr: bytes

    @property
    def timed_out(self):
        return self.returncode is None

    def said(self, last=2000):
        """The end of what it wrote, for a report."""
        return (self.stdout + self.stderr).decode('latin-1', 'replace')[-last:]


def launch(argv, timeout, cwd, env=None):
    """argv run to its end or to the time limit, its input empty, its output kept."""
    try:
        done = bounded.run([str(a) for a in argv], timeout, cwd=cwd, env=env,
                           stdin=subprocess.DEVNULL, capture_output=True)
    except subprocess.TimeoutExpired as expired:
        return Launched(None, expired.stdout or b'', expired.stderr or b'')
    return Launched(done.returncode, done.stdout, done.stderr)


@contextlib.contextmanager
def scratch(prefix):
    """A new folder for one start, removed afterwards unless KEEP_DOSBOX_TMP is set."""
    folder = Path(tempfile.mkdtemp(prefix=prefix))
    try:
        yield folder
    finally:
        if os.environ.get(KEEP_VARIABLE):
            print(f'dos machine harness: kept {folder}', file=sys.stderr)
        else:
            shutil.rmtree(folder, ignore_errors=True)
