"""Run DOS command lines in a headless DOSBox 0.74 and collect what they did.

One call starts DOSBox once and runs a list of cases in order from a single
batch file, so a whole test class costs one start (about 0.7 s, most of it
DOSBox's fixed splash delay) plus a few milliseconds per case.

Interface
---------
DosCase(name, command, env={}, stdout_to_file=True, capture_screen=False,
        before=[], after=[], reset_location=True)
    name            unique within one run; the key of the result.  Files on
                    the DOS side are numbered, so any string will do.
    command         the line as typed at the DOS prompt.  '%' needs no
                    escaping (the harness doubles it for the batch file).
    env             SET before the command, cleared right after its exit code
                    has been taken.  PATH, COMSPEC and BLASTER are put back to
                    their start values instead of being cleared.
    stdout_to_file  append '>C:\\OUT\\Cnnnn.OUT' and return those bytes.
    capture_screen  'cls' before the command, dump the text screen after it.
    before          commands run first, their output sent to NUL.
    after           commands run after the exit code (and screen) are taken,
                    each with its output in a file of its own.
    reset_location  first 'C:' and 'cd \\' on C: and on every extra drive.

DosResult
    stdout      bytes of the redirected output (None when not redirected)
    exit_code   0..255
    screen      25 rows decoded as cp437, trailing blanks stripped (or None)
    screen_raw  the 4000 character/attribute bytes (or None)
    cursor      (row, col) right after the command (or None)
    after       list of bytes, one per 'after' command

run_dosbox(cases, programs_dir=None, start_datetime=None, extra_drives=None,
           c_drive_files=None, timeout=120) -> dict[name, DosResult]
    programs_dir    every *.COM in it is copied to C:\\BIN (on PATH).
    start_datetime  'YYYY-MM-DD HH:MM:SS' or a datetime: DOSBox starts on
                    that local time, its clock moved by the clock shim
                    (tests/clock_shim.py), the machine's own left alone.
    extra_drives    {'D': '/host/folder'} mounted before the cases run.
    c_drive_files   {'DATA/IN.TXT': b'...', 'EMPTY': None}: files (bytes) and
                    folders (None) created on C: before DOSBox starts.
    timeout         seconds for the whole run.  On expiry DOSBox's process
                    group is killed and DosBoxTimeout names the case that hung.

build_scrdump(out_dir) -> path of SCRDUMP.COM, rebuilt only when scrdump.S
    is newer.  run_dosbox builds it into a per-user temp cache by itself.

Errors: DosBoxError (tool missing, bad arguments, DOSBox stopped early),
DosBoxTimeout (a subclass; .hung, .not_run and .results of the cases that
finished).  Set KEEP_DOSBOX_TMP=1 to keep the scratch folders for a look.

What the DOS side sees
----------------------
C:\\BIN holds the programs and SCRDUMP.COM, C:\\OUT the results, C:\\HARNESS
the generated batch files.  The environment is COMSPEC, BLASTER and
PATH=Z:\\;C:\\BIN plus the case's own variables.  Before every case a tiny
program exits with 0, because internal commands (ECHO, SET, an unknown
command) leave ERRORLEVEL at the last program's value and a case would
otherwise inherit the exit code of the one before.

DOSBox facts the results depend on
----------------------------------
- DOSBox drops trailing blanks of a batch line, and the blanks before '>',
  so the command tail never ends in a blank.
- Internal commands do not change ERRORLEVEL; CALL and SET keep it.
- 'cls' leaves the cursor at row 0, column 0.  Before any 'cls' the screen
  still holds DOSBox's banner and the echoed autoexec lines.
- Output a program writes to handle 2, or to a CON it opened, stays on the
  screen even when standard output is redirected.
"""

import datetime as _dt
import os
import re
import shutil
import subprocess
import sys
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
import bounded  # noqa: E402
from clock_shim import clock_env  # noqa: E402

SCRDUMP_SOURCE = HERE / 'scrdump.S'

SCREEN_BYTES = 80 * 25 * 2
DOS_PATH = r'Z:\;C:\BIN'
# Values DOSBox starts with; a case that sets one of them gets it back
# afterwards rather than losing it for the cases that follow.
BASE_ENV = {
    'PATH': DOS_PATH,
    'COMSPEC': r'Z:\COMMAND.COM',
    'BLASTER': 'A220 I7 D1 H5 T6',
}

# mov ax,4C00h / int 21h
_ZERO_COM = bytes.fromhex('b8004ccd21')

_CONF = """\
[sdl]
fullscreen=false
output=surface
priority=normal,normal
waitonerror=false
[dosbox]
machine=svga_s3
memsize=16
[render]
frameskip=0
[cpu]
core=auto
cputype=auto
cycles=max
[mixer]
nosound=true
[midi]
mpu401=none
mididevice=none
[speaker]
pcspeaker=false
tandy=off
disney=false
[joystick]
joysticktype=none
[serial]
serial1=disabled
serial2=disabled
serial3=disabled
serial4=disabled
[dos]
xms=true
ems=true
umb=true
keyboardlayout=none
[ipx]
ipx=false
[autoexec]
"""


class DosBoxError(RuntimeError):
    pass


class DosBoxTimeout(DosBoxError):
    def __init__(self, message, hung, not_run, results):
        super().__init__(message)
        self.hung = hung
        self.not_run = not_run
        self.results = results


@dataclass
class DosCase:
    name: str
    command: str
    env: dict = field(default_factory=dict)
    stdout_to_file: bool = True
    capture_screen: bool = False
    before: list = field(default_factory=list)
    after: list = field(default_factory=list)
    reset_location: bool = True


@dataclass
class DosResult:
    stdout: bytes = None
    exit_code: int = None
    screen: list = None
    screen_raw: bytes = None
    cursor: tuple = None
    after: list = field(default_factory=list)


def _need(tool, why):
    path = shutil.which(tool)
    if not path:
        raise DosBoxError(f'{tool} is not installed; it is needed {why}')
    return path


def build_scrdump(out_dir):
    """Assemble scrdump.S into out_dir/SCRDUMP.COM unless that is current."""
    out_dir = Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    com = out_dir / 'SCRDUMP.COM'
    if com.exists() and com.stat().st_mtime >= SCRDUMP_SOURCE.stat().st_mtime:
        return str(com)
    clang = _need('clang', 'to assemble scrdump.S')
    lld = _need('ld.lld', 'to link scrdump.S')
    # Parallel test runs may build at the same moment: each works on its own
    # names and the finished file is moved into place in one step.
    tag = f'{os.getpid()}'
    obj = out_dir / f'scrdump.{tag}.o'
    tmp = out_dir / f'SCRDUMP.{tag}.tmp'
    try:
        for argv in (
            [clang, '--target=i386-unknown-none', '-m16', '-c',
             str(SCRDUMP_SOURCE), '-o', str(obj)],
            [lld, '-m', 'elf_i386', '--oformat=binary', '-Ttext=0x100',
             '-e', '_start', str(obj), '-o', str(tmp)],
        ):
            done = bounded.run(argv, timeout=120, capture_output=True, text=True)
            if done.returncode:
                raise DosBoxError(f'building SCRDUMP.COM failed: {" ".join(argv)}\n'
                                  f'{done.stdout}{done.stderr}')
        os.replace(tmp, com)
    finally:
        for leftover in (obj, tmp):
            if leftover.exists():
                leftover.unlink()
    return str(com)


def _default_cache():
    return Path(tempfile.gettempdir()) / f'dosbox-harness-{os.getuid()}'


def _batch_line(text, what):
    if '\r' in text or '\n' in text:
        raise DosBoxError(f'{what} must be a single line: {text!r}')
    # A batch file expands %...%; a typed command line does not.
    return text.replace('%', '%%')


def _case_batch(index, case, drives):
    stem = rf'C:\OUT\C{index:04d}'
    # The shell honours '>' even on a REM line, so the name is kept tame.
    label = re.sub(r'[^A-Za-z0-9_.+-]', '_', case.name)
    lines = [f'rem case {index} {label}']
    if case.reset_location:
        lines += ['C:', 'cd \\']
        lines += [f'cd {d}:\\' for d in drives]
    lines += [f'{_batch_line(c, "a before command")} >NUL' for c in case.before]
    for key, value in case.env.items():
        if not key or '=' in key:
            raise DosBoxError(f'case {case.name!r}: bad variable name {key!r}')
        lines.append(f'set {_batch_line(key, "a variable")}='
                     f'{_batch_line(str(value), "a variable value")}')
    lines.append(r'C:\HARNESS\ZERO.COM')
    if case.capture_screen:
        lines.append('cls')
    command = _batch_line(case.command, 'a command')
    lines.append(f'{command} >{stem}.OUT' if case.stdout_to_file else command)
    # The ladder and SET write nothing to the screen, so the dump still shows
    # what the command left there; SCRDUMP's own exit code comes too late to
    # matter.
    lines.append(r'call C:\HARNESS\RC.BAT')
    if case.capture_screen:
        lines.append(rf'C:\BIN\SCRDUMP.COM {stem}.SCR')
    lines.append(f'echo %RC%>{stem}.RC')
    lines.append('set RC=')
    for key in case.env:
        lines.append(f'set {_batch_line(key, "a variable")}={BASE_ENV.get(key.upper(), "")}')
    for n, command in enumerate(case.after, 1):
        lines.append(f'{_batch_line(command, "an after command")} >{stem}.A{n:02d}')
    lines.append(f'echo done>{stem}.END')
    return lines


def _write_tree(c_root, programs_dir, c_drive_files, scrdump):
    for sub in ('BIN', 'OUT', 'HARNESS'):
        (c_root / sub).mkdir()
    if programs_dir is not None:
        for prog in sorted(Path(programs_dir).iterdir()):
            if prog.is_file() and prog.suffix.upper() == '.COM':
                name = prog.name.upper()
                if len(prog.stem) > 8:
                    raise DosBoxError(f'{prog}: not an 8.3 name')
                if name == 'SCRDUMP.COM':
                    raise DosBoxError(f'{prog}: the name SCRDUMP.COM is taken')
                shutil.copyfile(prog, c_root / 'BIN' / name)
    shutil.copyfile(scrdump, c_root / 'BIN' / 'SCRDUMP.COM')
    (c_root / 'HARNESS' / 'ZERO.COM').write_bytes(_ZERO_COM)
    # 'if errorlevel N' means "at least N", so the last true line wins.  An
    # IF line's redirection is opened even when the test fails, hence SET.
    ladder = ['@echo off'] + [f'if errorlevel {n} set RC={n}' for n in range(256)]
    _write_dos_text(c_root / 'HARNESS' / 'RC.BAT', ladder)
    for rel, data in (c_drive_files or {}).items():
        rel_path = Path(rel.replace('\\', '/'))
        if rel_path.is_absolute() or '..' in rel_path.parts:
            raise DosBoxError(f'c_drive_files: {rel!r} is not inside C:')
        target = c_root / rel_path
        if data is None:
            target.mkdir(parents=True, exist_ok=True)
        else:
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_bytes(data)


def _write_dos_text(path, lines):
    path.write_bytes(('\r\n'.join(lines) + '\r\n').encode('cp437'))


def _read(path):
    return path.read_bytes() if path.exists() else None


def _collect(out_dir, index, case):
    stem = f'C{index:04d}'
    if not (out_dir / f'{stem}.END').exists():
        return None
    result = DosResult()
    if case.stdout_to_file:
        result.stdout = _read(out_dir / f'{stem}.OUT') or b''
    result.exit_code = int(out_dir.joinpath(f'{stem}.RC').read_bytes().strip())
    if case.capture_screen:
        raw = _read(out_dir / f'{stem}.SCR')
        if raw is None or len(raw) != SCREEN_BYTES + 2:
            raise DosBoxError(f'case {case.name!r}: no screen dump '
                              f'({0 if raw is None else len(raw)} bytes)')
        result.screen_raw = raw[:SCREEN_BYTES]
        text = raw[:SCREEN_BYTES:2].decode('cp437')
        result.screen = [text[r * 80:(r + 1) * 80].rstrip(' \0') for r in range(25)]
        result.cursor = (raw[SCREEN_BYTES + 1], raw[SCREEN_BYTES])
    result.after = [_read(out_dir / f'{stem}.A{n:02d}') or b''
                    for n in range(1, len(case.after) + 1)]
    return result


def run_dosbox(cases, programs_dir=None, start_datetime=None, extra_drives=None,
               c_drive_files=None, timeout=120):
    cases = list(cases)
    names = [c.name for c in cases]
    if len(set(names)) != len(names):
        raise DosBoxError(f'case names repeat: {names}')
    if len(cases) > 9999 or any(len(c.after) > 99 for c in cases):
        raise DosBoxError('too many cases or after commands for the file names')
    drives = {}
    for letter, folder in (extra_drives or {}).items():
        letter = letter.rstrip(':').upper()
        if len(letter) != 1 or not 'A' <= letter <= 'Y' or letter == 'C':
            raise DosBoxError(f'extra_drives: cannot mount {letter!r}')
        if not os.path.isdir(folder):
            raise DosBoxError(f'extra_drives: {folder} is not a folder')
        drives[letter] = os.path.abspath(folder)

    argv = [_need('dosbox', 'to run DOS programs')]
    scrdump = build_scrdump(_default_cache())

    tmp = Path(tempfile.mkdtemp(prefix='dosbox-run-'))
    keep = bool(os.environ.get('KEEP_DOSBOX_TMP'))
    try:
        c_root = tmp / 'C'
        c_root.mkdir()
        _write_tree(c_root, programs_dir, c_drive_files, scrdump)
        batch = ['@echo off']
        for index, case in enumerate(cases, 1):
            batch += _case_batch(index, case, sorted(drives))
        batch.append('exit')
        _write_dos_text(c_root / 'HARNESS' / 'RUN.BAT', batch)

        autoexec = [f'mount c "{c_root}"']
        autoexec += [f'mount {d} "{p}"' for d, p in sorted(drives.items())]
        autoexec += ['c:', f'set PATH={DOS_PATH}', r'call C:\HARNESS\RUN.BAT', 'exit']
        conf = tmp / 'dosbox.conf'
        conf.write_text(_CONF + '\n'.join(autoexec) + '\n')

        env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
        if start_datetime is not None:
            env.update(clock_env(start=start_datetime))
        timed_out = False
        try:
            log = bounded.run(argv + ['-conf', str(conf)], timeout=timeout, cwd=tmp, env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT).stdout
        except subprocess.TimeoutExpired as expired:
            timed_out = True
            log = expired.stdout or b''

        results, unfinished = {}, []
        out_dir = c_root / 'OUT'
        for index, case in enumerate(cases, 1):
            got = _collect(out_dir, index, case) if not unfinished else None
            if got is None:
                unfinished.append(case.name)
            else:
                results[case.name] = got
        if unfinished:
            first = cases[len(results)]
            stem = out_dir / f'C{len(results) + 1:04d}'
            where = ('in an after command' if stem.with_suffix('.RC').exists()
                     else f'in {first.command!r} or before it')
            rest = ', '.join(unfinished[1:]) or 'none'
            if timed_out:
                raise DosBoxTimeout(
                    f'DOSBox did not finish within {timeout} s: case {first.name!r} '
                    f'hung {where}; not run: {rest}',
                    first.name, unfinished[1:], results)
            tail = log.decode('latin-1', 'replace')[-2000:]
            raise DosBoxError(f'DOSBox stopped during case {first.name!r} ({where}); '
                              f'not run: {rest}\nDOSBox said:\n{tail}')
        return results
    finally:
        if keep:
            print(f'dosbox harness: kept {tmp}', file=sys.stderr)
        else:
            shutil.rmtree(tmp, ignore_errors=True)
