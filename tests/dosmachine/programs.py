"""The small DOS programs the runs and the tests put on C:, assembled from
their sources: the C preprocessor, GNU as (which holds a source that says
.arch i8086 to the 8086's instructions), ld.lld at 100h, entry _start.
Each is rebuilt only when its source, or a file the source includes, is
newer, into the tests' cache (build/cache/dos-helpers) unless told."""

import os
import re
import threading
from pathlib import Path

import bounded

from .errors import MachineError
from .host import need

HERE = Path(__file__).resolve().parent
CACHE = HERE.parent.parent / 'build' / 'cache' / 'dos-helpers'
# The harness's own: the screen's copier, and DOSBox-X's stand-ins for the
# shell's '>' and CLS.
SCRDUMP_SOURCE = HERE / 'scrdump.S'
# A folder's names, one a line, on every machine alike.
NAMES_SOURCE = HERE / 'names.S'
WRITETO_SOURCE = HERE / 'writeto.S'
CLEARSCR_SOURCE = HERE / 'clearscr.S'
# A real kernel's: the exit code kept in a file, and the batch's end.
RUNCASE_SOURCE = HERE / 'runcase.S'
BATCHEND_SOURCE = HERE / 'batchend.S'
# Runs may come from several threads at once; the builds they share are made
# by one at a time.
_BUILD_LOCK = threading.Lock()


def build_com(source, name, out_dir=None):
    """Assemble source into out_dir/name unless that is current; its path."""
    source = Path(source)
    out_dir = Path(out_dir) if out_dir is not None else CACHE
    out_dir.mkdir(parents=True, exist_ok=True)
    com = out_dir / name
    included = re.findall(r'(?m)^#include "([^"]+)"', source.read_text())
    newest = max(path.stat().st_mtime for path in [source] + [source.parent / name for name in included])
    if com.exists() and com.stat().st_mtime >= newest:
        return str(com)
    clang = need('clang', f'to preprocess {source.name}')
    gas = need('as', f'to assemble {source.name} (GNU as, which holds it to .arch i8086)')
    lld = need('ld.lld', f'to link {source.name}')
    # Parallel test runs (and threads of one) may build at the same moment:
    # each works on its own names and the finished file is moved into place
    # in one step.
    tag = f'{os.getpid()}.{threading.get_ident()}'
    plain = out_dir / f'{source.stem}.{tag}.s'
    obj = out_dir / f'{source.stem}.{tag}.o'
    tmp = out_dir / f'{com.stem}.{tag}.tmp'
    try:
        for argv in (
            [clang, '-E', '-P', '-x', 'assembler-with-cpp', str(source), '-o', str(plain)],
            [gas, '--32', '--fatal-warnings', str(plain), '-o', str(obj)],
            [lld, '-m', 'elf_i386', '--oformat=binary', '-Ttext=0x100',
             '-e', '_start', str(obj), '-o', str(tmp)],
        ):
            done = bounded.run(argv, timeout=120, capture_output=True, text=True)
            if done.returncode:
                raise MachineError(f'building {name} failed: {" ".join(argv)}\n'
                                   f'{done.stdout}{done.stderr}')
        os.replace(tmp, com)
    finally:
        for leftover in (plain, obj, tmp):
            if leftover.exists():
                leftover.unlink()
    return str(com)


def assembled(places):
    """{path on C: : source} -> {path on C: : the program's bytes}."""
    with _BUILD_LOCK:
        return {path: Path(build_com(source, path.rsplit('/', 1)[-1])).read_bytes()
                for path, source in places.items()}


def bin_files(*sources):
    """c_drive_files entries that put the programs of sources on C:\\BIN,
    each named after its source: hole.S becomes BIN/HOLE.COM."""
    return assembled({f'BIN/{Path(source).stem.upper()}.COM': source for source in sources})
