"""Builds the translator tests' programs both ways from one set of C++ sources.

The route of the dos build (cmake/dos-rules.cmake), step by step with the
tree's own pieces: clang++ --target=msp430 -S at a chosen optimisation level,
tools/msp2x86.py, GNU as --32 (every translated file says .arch i8086),
platform/dos/msp430_abi.S for the run time, start8086.S for the start-up,
ld.lld with com.ld, tools/check8086.py over the image and objcopy to the .COM.
The native build is the host's g++ with the undefined-behaviour sanitizer, so
that a test program whose meaning is not fixed by the language fails there
rather than passing as a difference.

build_com(sources, level, work, name) -> Path of work/NAME.COM
build_native(sources, work, name) -> Path of the executable
fault_sites(source, level, work) -> ([Site], {function: callees}): the places
    where clang's MSP430 backend is known to miscompile (tools/msp430_faults.py,
    which the dos build runs on each object) in the code of one source
in_parallel(calls) -> [result, ...]: builds at the same time, first error raised
Every step runs through tests/bounded.py; a failed step raises RouteError
with its command line and what it said.
"""

import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

HERE = Path(__file__).resolve().parent
TESTS = HERE.parent
ROOT = TESTS.parent
sys.path.insert(0, str(TESTS))
import bounded  # noqa: E402

TRANSLATOR = ROOT / 'tools' / 'msp2x86.py'
sys.path.insert(0, str(ROOT / 'tools'))
import msp430_faults  # noqa: E402
CHECK_8086 = ROOT / 'tools' / 'check8086.py'
ABI = ROOT / 'platform' / 'dos' / 'msp430_abi.S'
START = HERE / 'start8086.S'
NATIVE_PLATFORM = HERE / 'native_platform.cpp'
LINKER_SCRIPT = HERE / 'com.ld'
INCLUDES = [HERE, TESTS / 'unit', ROOT / 'common', ROOT / 'dateshift']
STEP_TIMEOUT = 300
# The dos build's options (cmake/dos-toolchain.cmake) but the level.
MSP430_OPTIONS = ['--target=msp430', '-std=c++17', '-ffreestanding', '-fno-exceptions', '-fno-rtti',
                  '-fno-threadsafe-statics', '-fno-asynchronous-unwind-tables', '-fno-unwind-tables',
                  '-ffunction-sections', '-fdata-sections', '-nostdlib']


class RouteError(RuntimeError):
    pass


def _tool(name):
    path = shutil.which(name)
    if not path:
        raise RouteError(f'{name} is not installed (tools/ensure-deps test installs it)')
    return path


def _run(argv):
    argv = [str(a) for a in argv]
    done = bounded.run(argv, STEP_TIMEOUT, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if done.returncode:
        raise RouteError(f'{" ".join(argv)}\n{done.stdout}{done.stderr}')
    return done.stdout


def _includes():
    return [f'-I{d}' for d in INCLUDES]


def _assemble_s(source, obj):
    """A .S file: the C preprocessor, then GNU as, as the dos build does."""
    pre = obj.with_suffix('.s')
    _run([_tool('clang'), '-E', '-P', '-x', 'assembler-with-cpp', *_includes(), '-o', pre, source])
    _run([_tool('as'), '--32', '--fatal-warnings', '-o', obj, pre])


def build_com(sources, level, work, name):
    """sources: C++ files. level: '-Os', '-O1', ... Returns the .COM's path."""
    work = Path(work) / f'{name}{level}'
    work.mkdir(parents=True, exist_ok=True)
    objects = []
    for source in map(Path, sources):
        stem = work / source.stem
        msp, x86, obj = (stem.with_suffix(s) for s in ('.msp430.s', '.8086.s', '.o'))
        _run([_tool('clang++'), *MSP430_OPTIONS, level, *_includes(), '-S', '-o', msp, source])
        _run([sys.executable, TRANSLATOR, msp, '-o', x86])
        _run([_tool('as'), '--32', '--fatal-warnings', '-o', obj, x86])
        objects.append(obj)
    for source in (START, ABI):
        obj = work / (source.stem + '.o')
        _assemble_s(source, obj)
        objects.append(obj)
    elf = work / f'{name}.elf'
    _run([_tool('ld.lld'), '-m', 'elf_i386', '--gc-sections', '-T', LINKER_SCRIPT, *objects, '-o', elf])
    _run([sys.executable, CHECK_8086, elf])
    com = work / f'{name}.COM'
    _run([_tool('objcopy'), '-O', 'binary', elf, com])
    return com


def fault_sites(source, level, work):
    source = Path(source)
    mir = Path(work) / f'{source.stem}{level}.isel.mir'
    _run([_tool('clang++'), *MSP430_OPTIONS, level, *_includes(), '-g', '-w', '-mllvm', '-stop-after=finalize-isel',
          '-S', '-o', mir, source])
    text = mir.read_text(encoding='utf-8', errors='replace')
    return msp430_faults.sites(text), msp430_faults.calls(text)


def build_native(sources, work, name):
    work = Path(work)
    work.mkdir(parents=True, exist_ok=True)
    exe = work / f'{name}.native'
    _run([_tool('g++'), '-std=c++17', '-O1', '-fsanitize=undefined', '-fno-sanitize-recover=all',
          *_includes(), *map(str, sources), NATIVE_PLATFORM, '-o', exe])
    return exe


def run_native(exe, timeout=120):
    done = bounded.run([str(exe)], timeout, capture_output=True, stdin=subprocess.DEVNULL)
    if done.returncode or done.stderr:
        raise RouteError(f'{exe} ended with {done.returncode}:\n{done.stderr.decode(errors="replace")}')
    return done.stdout


def in_parallel(calls):
    """[(function, args...), ...] at once; their results in order."""
    with ThreadPoolExecutor(max_workers=max(1, min(len(calls), os.cpu_count() or 2))) as pool:
        futures = [pool.submit(*call) for call in calls]
        return [f.result() for f in futures]
