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
    reset_location  first 'C:' and 'cd \\' on C: and on every extra or
                    image drive.

DosResult
    stdout      bytes of the redirected output (None when not redirected)
    exit_code   0..255
    rows, columns  the text screen's size as the machine's BIOS holds it
                (or None)
    screen      its rows decoded as cp437, trailing blanks stripped (or None)
    screen_raw  its rows x columns character/attribute bytes (or None)
    cursor      (row, col) right after the command (or None)
    after       list of bytes, one per 'after' command
    screen_after(text) -> Screen(lines, cursor, raw): what this screen would
                hold, as screen, cursor and screen_raw give it, had text
                (bytes in code page 437, CR LF ended lines) been written to
                it once cleared: lines past the last row scroll the first
                ones away, a line longer than a row goes on in the next, BEL
                shows nothing.  Compare a whole screen with it, or the rows
                of an expected text with that text's own rows, never with a
                count of rows of one's own.

run_dosbox(cases, programs_dir=None, start_datetime=None, extra_drives=None,
           c_drive_files=None, timeout=120, image_drive=None,
           cpu=None) -> dict[name, DosResult]
    programs_dir    every *.COM in it is copied to C:\\BIN (on PATH).
    start_datetime  'YYYY-MM-DD HH:MM:SS' or a datetime: DOSBox starts on
                    that local time, its clock moved by the clock shim
                    (tests/clock_shim.py), the machine's own left alone.
    extra_drives    {'D': '/host/folder'} mounted before the cases run.
    image_drive     ('D', '/host/disk.img'): one FAT image mounted with
                    'imgmount D IMG -t floppy -fs fat'.  Unlike a folder it
                    can fill up; read it back with the functions below once
                    the run is over.
    c_drive_files   {'DATA/IN.TXT': b'...', 'EMPTY': None}: files (bytes) and
                    folders (None) created on C: before DOSBox starts.
    timeout         seconds for the whole run.  On expiry DOSBox's process
                    group is killed and DosBoxTimeout names the case that hung.
    cpu             settings of DOSBox's [cpu] section that replace the
                    defaults (core=auto, cputype=auto, cycles=max), e.g.
                    {'core': 'normal', 'cycles': 'fixed 1000'}: with a fixed
                    cycle rate the machine's time is proportional to the
                    instructions executed.

build_com(source, name, out_dir=None) -> path of out_dir/name, a .COM
    program assembled from source (the C preprocessor, GNU as, which holds
    a source that says .arch i8086 to the 8086's instructions, ld.lld at
    100h, entry _start), rebuilt only when source is newer; out_dir defaults
    to the tests' cache, build/cache/dos-helpers.
build_scrdump(out_dir) -> path of SCRDUMP.COM, built so from scrdump.S.
    run_dosbox builds it into the cache by itself.
build_runwith(out_dir) -> path of RUNWITH.COM (runwith.S), the same way:
    RUNWITH [/C | /R:FILE] D:\\PATH\\PROG.COM [tail] runs the program with
    standard output closed (/C) or on FILE opened for reading only (/R:FILE)
    and ends with its exit code; 254 and a line on the screen when RUNWITH
    itself fails.
RAISE.COM (raise.S), in C:\BIN beside it: RAISE [/V:MAJOR,MINOR]
    [/F:FUNCTION[,BX]] [/C:K | /E:K,AX,DI] [/Z] D:\PATH\PROG.COM [tail] runs
    the program under a model of MS-DOS's Ctrl-C (INT 23h) and critical
    errors (INT 24h) at its K-th request, or with no environment (/Z); its
    source says how.

FAT images (Debian's dosfstools and mtools)
-------------------------------------------
fat_image_with_room(path, name, room, kib=360, fill=b'#') -> bytes
    A new image holding one file, name, that fills the disk but for room
    bytes: 'PROG >> D:\\NAME' then has exactly room bytes to write before
    the disk is full.  Returns the bytes the file starts with.
read_fat_file(path, name) -> bytes, no further than the file's clusters go.
fat_file_size(path, name) -> the size its root directory entry records;
set_fat_file_size(path, name, size) writes a new one.
fat_image_faults(path) -> '' for a clean image, else fsck.fat's report.

Errors: DosBoxError (tool missing, bad arguments, DOSBox stopped early),
DosBoxTimeout (a subclass; .hung, .not_run and .results of the cases that
finished).  Set KEEP_DOSBOX_TMP=1 to keep the scratch folders for a look.

What the DOS side sees
----------------------
C:\\BIN holds the programs, SCRDUMP.COM, RUNWITH.COM and RAISE.COM, C:\\OUT the
results, C:\\HARNESS the generated batch files.  The environment is COMSPEC,
BLASTER and PATH=Z:\\;C:\\BIN plus the case's own variables.  Before every
case a tiny program exits with 0, because internal commands (ECHO, SET, an
unknown command) leave ERRORLEVEL at the last program's value and a case
would otherwise inherit the exit code of the one before.

DOSBox facts the results depend on
----------------------------------
- DOSBox drops trailing blanks of a batch line, and the blanks before '>',
  so the command tail never ends in a blank.
- Internal commands do not change ERRORLEVEL; CALL and SET keep it.
- 'cls' leaves the cursor at row 0, column 0, and every cell a blank, grey
  on black (attribute 07h).  Before any 'cls' the screen still holds
  DOSBox's banner and the echoed autoexec lines.
- The screen's size is the BIOS's: 'SCRDUMP /S' records the columns and the
  rows it holds (the word at 0040:004Ah, the byte at 0040:0084h plus one)
  with the cells, and the results are read with that size.
- Output a program writes to handle 2, or to a CON it opened, stays on the
  screen even when standard output is redirected.
- A folder drive never fills up.  On an image drive a file created on a
  full disk takes every write as if there were room and its bytes land on
  the root directory, and several images in one run corrupt each other.
  One image a run and a file that grows into the free end of its last
  cluster ('>>', see fat_image_with_room) give the exact short write.
- Each write that starts with no room left still adds one byte to the size
  the directory records, with no cluster behind it (fsck.fat: "File size
  is N+1 bytes, cluster chain length is N bytes").
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
from dataclasses import dataclass, field
from pathlib import Path
from typing import NamedTuple

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
import bounded  # noqa: E402
from clock_shim import clock_env  # noqa: E402

SCRDUMP_SOURCE = HERE / 'scrdump.S'
RUNWITH_SOURCE = HERE / 'runwith.S'
RAISE_SOURCE = HERE / 'raise.S'
# The small DOS programs every run gets in C:\BIN, by name.
HELPERS = {'SCRDUMP.COM': SCRDUMP_SOURCE, 'RUNWITH.COM': RUNWITH_SOURCE, 'RAISE.COM': RAISE_SOURCE}
# Runs may come from several threads at once; the builds they share (the
# helpers, the clock shim) are made by one at a time.
_BUILD_LOCK = threading.Lock()

# What SCRDUMP /S writes before the cells: the columns (a word), the rows
# less one, the cursor's column and row.
SCREEN_HEADER_BYTES = 5
GREY_ON_BLACK = 0x07
DOS_PATH = r'Z:\;C:\BIN'
# Values DOSBox starts with; a case that sets one of them gets it back
# afterwards rather than losing it for the cases that follow.
BASE_ENV = {
    'PATH': DOS_PATH,
    'COMSPEC': r'Z:\COMMAND.COM',
    'BLASTER': 'A220 I7 D1 H5 T6',
}

# The [cpu] section unless a run asks for other settings.
CPU_DEFAULTS = {'core': 'auto', 'cputype': 'auto', 'cycles': 'max'}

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
{cpu}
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


class Screen(NamedTuple):
    lines: list    # the rows, as DosResult.screen gives them
    cursor: tuple  # (row, col), as DosResult.cursor gives it
    raw: bytes     # the cells, as DosResult.screen_raw gives them


@dataclass
class DosResult:
    stdout: bytes = None
    exit_code: int = None
    screen: list = None
    screen_raw: bytes = None
    cursor: tuple = None
    after: list = field(default_factory=list)
    rows: int = None
    columns: int = None

    def screen_after(self, text):
        """The screen, the cursor and the cells that text, written to this
        result's screen once cleared, leaves there (see the module's text)."""
        if self.rows is None:
            raise DosBoxError('no screen was taken: the case needs capture_screen=True')
        return _screen_after(text, self.rows, self.columns)


def _screen_after(text, rows, columns):
    """What a console of rows x columns shows after text, as the BIOS's
    teletype output writes it: CR to the row's start, LF a row down, BEL
    nothing, any other character into the cell under the cursor, which then
    moves on, to the next row after the last column; past the last row the
    screen scrolls up a row."""
    cells = [[' '] * columns for _ in range(rows)]
    row = column = 0
    for char in bytes(text).decode('cp437'):
        if char == '\r':
            column = 0
        elif char == '\n':
            row += 1
        elif char != '\a':
            cells[row][column] = char
            column += 1
            if column == columns:
                row, column = row + 1, 0
        if row == rows:
            cells = cells[1:] + [[' '] * columns]
            row -= 1
    lines = [''.join(line).rstrip(' ') for line in cells]
    characters = ''.join(''.join(line) for line in cells).encode('cp437')
    raw = bytes(byte for char in characters for byte in (char, GREY_ON_BLACK))
    return Screen(lines, (row, column), raw)


def _need(tool, why):
    # mkfs.fat and fsck.fat live in /usr/sbin, which a user's PATH may lack.
    path = shutil.which(tool) or shutil.which(tool, path='/usr/sbin:/sbin')
    if not path:
        raise DosBoxError(f'{tool} is not installed; it is needed {why}')
    return path


def build_com(source, name, out_dir=None):
    """Assemble source into out_dir/name unless that is current."""
    source = Path(source)
    out_dir = Path(out_dir) if out_dir is not None else _default_cache()
    out_dir.mkdir(parents=True, exist_ok=True)
    com = out_dir / name
    # The source and what it includes: a helper is current when newer than all.
    included = re.findall(r'(?m)^#include "([^"]+)"', source.read_text())
    newest = max(path.stat().st_mtime for path in [source] + [source.parent / name for name in included])
    if com.exists() and com.stat().st_mtime >= newest:
        return str(com)
    clang = _need('clang', f'to preprocess {source.name}')
    gas = _need('as', f'to assemble {source.name} (GNU as, which holds it to .arch i8086)')
    lld = _need('ld.lld', f'to link {source.name}')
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
                raise DosBoxError(f'building {name} failed: {" ".join(argv)}\n'
                                  f'{done.stdout}{done.stderr}')
        os.replace(tmp, com)
    finally:
        for leftover in (plain, obj, tmp):
            if leftover.exists():
                leftover.unlink()
    return str(com)


def build_scrdump(out_dir):
    """Assemble scrdump.S into out_dir/SCRDUMP.COM unless that is current."""
    return build_com(SCRDUMP_SOURCE, 'SCRDUMP.COM', out_dir)


def build_runwith(out_dir):
    """Assemble runwith.S into out_dir/RUNWITH.COM unless that is current."""
    return build_com(RUNWITH_SOURCE, 'RUNWITH.COM', out_dir)


def _mtools_env():
    # No configuration file and no long names: the images are plain DOS disks.
    return dict(os.environ, MTOOLS_SKIP_CHECK='1', MTOOLS_NO_VFAT='1',
                MTOOLSRC='/dev/null')


def _tool(argv, what, env=None):
    done = bounded.run(argv, timeout=60, capture_output=True, env=env)
    if done.returncode:
        raise DosBoxError(f'{what} failed: {" ".join(map(str, argv))}\n'
                          f'{done.stdout.decode(errors="replace")}'
                          f'{done.stderr.decode(errors="replace")}')
    return done.stdout


def _fat_layout(path):
    """(root directory offset, its entries, data area bytes) of a FAT12/16 image."""
    boot = Path(path).read_bytes()[:512]
    sector, per_cluster = int.from_bytes(boot[11:13], 'little'), boot[13]
    reserved, fats = int.from_bytes(boot[14:16], 'little'), boot[16]
    root_entries = int.from_bytes(boot[17:19], 'little')
    total = int.from_bytes(boot[19:21], 'little') or int.from_bytes(boot[32:36], 'little')
    per_fat = int.from_bytes(boot[22:24], 'little')
    root_start = (reserved + fats * per_fat) * sector
    root = (root_entries * 32 + sector - 1) // sector
    clusters = (total - reserved - fats * per_fat - root) // per_cluster
    return root_start, root_entries, clusters * per_cluster * sector


def _fat_capacity(path):
    return _fat_layout(path)[2]


def _root_entry(path, name):
    """Offset in the image of name's root directory entry."""
    stem, _, ext = name.upper().partition('.')
    wanted = (stem.ljust(8) + ext.ljust(3)).encode('ascii')
    start, entries, _ = _fat_layout(path)
    with open(path, 'rb') as image:
        image.seek(start)
        table = image.read(entries * 32)
    for offset in range(0, len(table), 32):
        entry = table[offset:offset + 32]
        if entry[0] == 0:
            break
        if entry[:11] == wanted and not entry[11] & 0x18:  # not a label or folder
            return start + offset
    raise DosBoxError(f'{path}: no file {name} in the root directory')


def fat_file_size(path, name):
    """The size name's root directory entry records (not what its clusters hold)."""
    with open(path, 'rb') as image:
        image.seek(_root_entry(path, name) + 28)
        return int.from_bytes(image.read(4), 'little')


def set_fat_file_size(path, name, size):
    """Write a new size into name's root directory entry."""
    offset = _root_entry(path, name) + 28
    with open(path, 'r+b') as image:
        image.seek(offset)
        image.write(size.to_bytes(4, 'little'))


def fat_image_with_room(path, name, room, kib=360, fill=b'#'):
    """A new FAT image at path holding only name, which leaves room bytes free."""
    path = Path(path)
    if path.exists():
        path.unlink()
    _tool([_need('mkfs.fat', 'to make a FAT image (Debian package dosfstools)'),
           '-C', str(path), str(kib)], 'mkfs.fat')
    size = _fat_capacity(path) - room
    if size < 0:
        raise DosBoxError(f'{path}: a {kib} KiB image has no room for {room} bytes')
    data = (fill * (size // len(fill) + 1))[:size]
    source = path.with_name(path.name + '.fill')
    source.write_bytes(data)
    try:
        _tool([_need('mcopy', 'to fill a FAT image (Debian package mtools)'),
               '-i', str(path), str(source), f'::{name}'], 'mcopy', _mtools_env())
    finally:
        source.unlink()
    return data


def read_fat_file(path, name):
    """The bytes of name (a path on the image, 8.3 parts) in a FAT image."""
    return _tool([_need('mcopy', 'to read a FAT image (Debian package mtools)'),
                  '-n', '-i', str(path), f'::{name}', '-'], 'mcopy', _mtools_env())


def fat_image_faults(path):
    """'' when fsck.fat finds the image clean, else its report."""
    argv = [_need('fsck.fat', 'to check a FAT image (Debian package dosfstools)'),
            '-n', str(path)]
    done = bounded.run(argv, timeout=60, capture_output=True)
    return '' if done.returncode == 0 else (done.stdout + done.stderr).decode(errors='replace')


def _default_cache():
    return HERE.parent.parent / 'build' / 'cache' / 'dos-helpers'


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
        lines.append(rf'C:\BIN\SCRDUMP.COM /S {stem}.SCR')
    lines.append(f'echo %RC%>{stem}.RC')
    lines.append('set RC=')
    for key in case.env:
        lines.append(f'set {_batch_line(key, "a variable")}={BASE_ENV.get(key.upper(), "")}')
    for n, command in enumerate(case.after, 1):
        lines.append(f'{_batch_line(command, "an after command")} >{stem}.A{n:02d}')
    lines.append(f'echo done>{stem}.END')
    return lines


def _write_tree(c_root, programs_dir, c_drive_files, helpers):
    for sub in ('BIN', 'OUT', 'HARNESS'):
        (c_root / sub).mkdir()
    if programs_dir is not None:
        for prog in sorted(Path(programs_dir).iterdir()):
            if prog.is_file() and prog.suffix.upper() == '.COM':
                name = prog.name.upper()
                if len(prog.stem) > 8:
                    raise DosBoxError(f'{prog}: not an 8.3 name')
                if name in helpers:
                    raise DosBoxError(f'{prog}: the name {name} is taken')
                shutil.copyfile(prog, c_root / 'BIN' / name)
    for name, built in helpers.items():
        shutil.copyfile(built, c_root / 'BIN' / name)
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
        _read_screen(result, case, _read(out_dir / f'{stem}.SCR'))
    result.after = [_read(out_dir / f'{stem}.A{n:02d}') or b''
                    for n in range(1, len(case.after) + 1)]
    return result


def _read_screen(result, case, dump):
    """The screen of SCRDUMP /S's dump, in the size it records."""
    if dump is None or len(dump) < SCREEN_HEADER_BYTES:
        raise DosBoxError(f'case {case.name!r}: no screen dump '
                          f'({0 if dump is None else len(dump)} bytes)')
    columns, rows = int.from_bytes(dump[0:2], 'little'), dump[2] + 1
    if not columns or len(dump) != SCREEN_HEADER_BYTES + rows * columns * 2:
        raise DosBoxError(f'case {case.name!r}: a screen dump of {len(dump)} bytes '
                          f'for {columns} columns and {rows} rows')
    result.rows, result.columns = rows, columns
    result.cursor = (dump[4], dump[3])
    result.screen_raw = dump[SCREEN_HEADER_BYTES:]
    text = result.screen_raw[::2].decode('cp437')
    result.screen = [text[r * columns:(r + 1) * columns].rstrip(' \0') for r in range(rows)]


def run_dosbox(cases, programs_dir=None, start_datetime=None, extra_drives=None,
               c_drive_files=None, timeout=120, image_drive=None, cpu=None):
    cases = list(cases)
    cpu_settings = dict(CPU_DEFAULTS)
    for key, value in (cpu or {}).items():
        if key not in CPU_DEFAULTS or not re.fullmatch(r'[A-Za-z0-9 _.-]+', str(value)):
            raise DosBoxError(f'cpu: cannot set {key!r} to {value!r}')
        cpu_settings[key] = value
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
    image = None
    if image_drive is not None:
        letter, image_path = image_drive
        letter = letter.rstrip(':').upper()
        if len(letter) != 1 or not 'A' <= letter <= 'Y' or letter == 'C' or letter in drives:
            raise DosBoxError(f'image_drive: cannot mount {letter!r}')
        if not os.path.isfile(image_path):
            raise DosBoxError(f'image_drive: {image_path} is not a file')
        image = (letter, os.path.abspath(image_path))

    argv = [_need('dosbox', 'to run DOS programs')]
    with _BUILD_LOCK:
        helpers = {name: build_com(source, name, _default_cache())
                   for name, source in HELPERS.items()}
        clock = {} if start_datetime is None else clock_env(start=start_datetime)

    tmp = Path(tempfile.mkdtemp(prefix='dosbox-run-'))
    keep = bool(os.environ.get('KEEP_DOSBOX_TMP'))
    try:
        c_root = tmp / 'C'
        c_root.mkdir()
        _write_tree(c_root, programs_dir, c_drive_files, helpers)
        batch = ['@echo off']
        letters = sorted(list(drives) + ([image[0]] if image else []))
        for index, case in enumerate(cases, 1):
            batch += _case_batch(index, case, letters)
        batch.append('exit')
        _write_dos_text(c_root / 'HARNESS' / 'RUN.BAT', batch)

        autoexec = [f'mount c "{c_root}"']
        autoexec += [f'mount {d} "{p}"' for d, p in sorted(drives.items())]
        if image:
            autoexec.append(f'imgmount {image[0]} "{image[1]}" -t floppy -fs fat')
        autoexec += ['c:', f'set PATH={DOS_PATH}', r'call C:\HARNESS\RUN.BAT', 'exit']
        conf = tmp / 'dosbox.conf'
        cpu_section = '\n'.join(f'{key}={value}' for key, value in cpu_settings.items())
        conf.write_text(_CONF.replace('{cpu}', cpu_section) + '\n'.join(autoexec) + '\n')

        env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
        env.update(clock)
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
