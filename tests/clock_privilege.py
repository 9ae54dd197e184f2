"""Runs that may ask to set the date must not hold the privilege to do it: the
tests run as root in CI, and a KALVORN that succeeds would move this
machine's clock.

DROP_SYS_TIME: a command prefix that runs the rest without CAP_SYS_TIME.
holds_sys_time() -> whether this process may set the clock.
without_sys_time(command) -> command, prefixed with DROP_SYS_TIME when needed.
"""

from pathlib import Path

CAP_SYS_TIME = 25
DROP_SYS_TIME = ["setpriv", "--inh-caps=-sys_time", "--bounding-set=-sys_time"]


def holds_sys_time() -> bool:
    for line in Path("/proc/self/status").read_text().splitlines():
        if line.startswith("CapEff:"):
            return bool(int(line.split()[1], 16) >> CAP_SYS_TIME & 1)
    return True


def without_sys_time(command):
    return DROP_SYS_TIME + list(command) if holds_sys_time() else list(command)
