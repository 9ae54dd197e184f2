"""A chosen wall clock for a program under test, never the machine's own.

clock_env(frozen=None, start=None, tz=None) -> environment entries that
    preload the clock shim (tests/clock/clock_shim.c): `frozen` stands still,
    `start` is the reading now and runs on from there, in every process that
    inherits the entries. Each is a datetime, an ISO text 'YYYY-MM-DD
    HH:MM:SS[.ff]' or a Unix time in seconds; a datetime or text without a
    zone is a local time of `tz` (an IANA name the program will run with,
    which the entries then set as TZ), else of this process's zone.
build_clock_shim() -> path of the shared library, built once per source
    change into the tests' cache, build/cache/clock-shim.
"""

import datetime as _dt
import os
import shutil
import threading
import time
import zoneinfo
from pathlib import Path

import bounded

SOURCE = Path(__file__).resolve().parent / "clock" / "clock_shim.c"
CACHE = SOURCE.parent.parent.parent / "build" / "cache" / "clock-shim"


def build_clock_shim() -> str:
    CACHE.mkdir(parents=True, exist_ok=True)
    library = CACHE / "libclockshim.so"
    if library.exists() and library.stat().st_mtime >= SOURCE.stat().st_mtime:
        return str(library)
    compiler = shutil.which("cc") or shutil.which("gcc") or shutil.which("clang")
    if compiler is None:
        raise RuntimeError("a C compiler is needed to build the clock shim")
    # Parallel test runs, and the threads of one, may build at once: each
    # writes its own name, then moves the finished library into place in one
    # step.
    partial = CACHE / f"libclockshim.{os.getpid()}.{threading.get_ident()}.tmp"
    done = bounded.run([compiler, "-O2", "-shared", "-fPIC", "-o", str(partial), str(SOURCE)],
                       timeout=120, capture_output=True, text=True)
    if done.returncode != 0:
        partial.unlink(missing_ok=True)
        raise RuntimeError(f"building the clock shim failed:\n{done.stdout}{done.stderr}")
    os.replace(partial, library)
    return str(library)


def _unix_time(when, tz) -> float:
    if isinstance(when, (int, float)):
        return float(when)
    if isinstance(when, str):
        when = _dt.datetime.fromisoformat(when)
    if when.tzinfo is None and tz is not None:
        when = when.replace(tzinfo=zoneinfo.ZoneInfo(tz))
    if when.tzinfo is not None:
        return when.timestamp()
    return time.mktime(when.replace(microsecond=0).timetuple()) + when.microsecond / 1e6


def clock_env(frozen=None, start=None, tz=None) -> dict:
    if (frozen is None) == (start is None):
        raise ValueError("choose a frozen clock or a start time")
    preload = " ".join(filter(None, [build_clock_shim(), os.environ.get("LD_PRELOAD")]))
    if frozen is not None:
        seconds = _unix_time(frozen, tz)
        chosen = {"SUITE_CLOCK_FROZEN": f"{int(seconds)}.{round(seconds % 1 * 1e6):06d}"}
    else:
        chosen = {"SUITE_CLOCK_OFFSET": str(int(_unix_time(start, tz)) - int(time.time()))}
    return {"LD_PRELOAD": preload, **chosen, **({"TZ": tz} if tz else {})}
