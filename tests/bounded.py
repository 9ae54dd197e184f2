"""Every process a test starts goes through run() or start() here: each gets a
process group of its own and a time limit, and when the limit passes the
whole group is killed, children and grandchildren included, so a hung test
can never leave anything running behind it.

run(argv, timeout, **popen_arguments) -> subprocess.CompletedProcess
    Like subprocess.run(..., timeout=...): input, capture_output, stdout,
    stderr, env, cwd and the other Popen arguments work as there. On expiry
    the group is killed and subprocess.TimeoutExpired is raised.
start(argv, **popen_arguments) -> Popen in a new process group
finish(proc, timeout, input=None) -> (stdout, stderr)
    communicate() with the same limit and the same group kill.
kill_group(proc)  SIGKILL to the group, then reaps the leader.
"""

import os
import signal
import subprocess

MARKER = "SUITE_TEST_RUN"  # set by the test runner; every process it starts inherits it


def start(argv, **popen_arguments):
    popen_arguments.pop("start_new_session", None)
    return subprocess.Popen(argv, start_new_session=True, **popen_arguments)


def kill_group(proc):
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except (ProcessLookupError, PermissionError):
        pass


def finish(proc, timeout, input=None):
    try:
        return proc.communicate(input, timeout=timeout)
    except subprocess.TimeoutExpired as expired:
        kill_group(proc)
        stdout, stderr = proc.communicate()
        raise subprocess.TimeoutExpired(proc.args, timeout, stdout, stderr) from expired
    finally:
        # The leader may end before what it started: those go with it.
        kill_group(proc)


def run(argv, timeout, input=None, capture_output=False, check=False, **popen_arguments):
    if input is not None:
        popen_arguments.setdefault("stdin", subprocess.PIPE)
    if capture_output:
        popen_arguments["stdout"] = popen_arguments["stderr"] = subprocess.PIPE
    proc = start(argv, **popen_arguments)
    stdout, stderr = finish(proc, timeout, input)
    done = subprocess.CompletedProcess(argv, proc.returncode, stdout, stderr)
    if check:
        done.check_returncode()
    return done
