"""Run DOS command lines on DOSBox-X, a second DOS machine with a choice of
processor, and collect what they did.

DOSBox-X comes from the npm package emulators (its WebAssembly build, pinned in
package.json and package-lock.json here), run headless under Node by
dosboxx_run.js; the package is installed once into build/dosboxx and reused.
One call starts the emulator once (about 2 to 3 s) and runs a list of cases in
order from a single batch file, a few hundredths of a second each.

Interface
---------
The cases are those of the DOSBox 0.74 harness (tests/dosbox/dosbox_harness.py),
so that one list can run on both machines: DosCase(name, command, env={},
stdout_to_file=True, capture_screen=False, before=[], after=[],
reset_location=True), and DosResult (stdout, exit_code, screen, screen_raw,
cursor, after) for each.

MACHINES    the processors on offer, by key: '8086', '286', '386' (no
            coprocessor: fpu=false) and '486' (with its coprocessor).

run_dosboxx(cases, machine, programs_dir=None, c_drive_files=None, date=None,
            time=None, stall=20, limit=90, attempts=3) -> DosBoxXRun
    machine         a key of MACHINES.
    programs_dir    every *.COM in it is copied to C:\\BIN (on PATH).
    c_drive_files   {'DATA/IN.TXT': b'...', 'EMPTY': None}: files (bytes) and
                    folders (None) on C: when the batch begins.
    date, time      a datetime.date and a datetime.time set with the shell's
                    DATE and TIME commands before the first case; DOSBox-X
                    starts on a fixed day of its own (Fri 24 July 1998) and at
                    the host's time of day.
    stall           seconds a case may run before it counts as hung.
    limit           seconds the whole run may take.
    attempts        starts tried when the emulator dies (see below).

DosBoxXRun
    results         {case name: DosResult}; run[name] is results[name].
    files           {path: bytes} of every file on C: after the batch, paths
                    with '/' (the harness's own C:\\HARNESS and C:\\OUT left out).
    folders         the set of folders on C: after the batch, likewise.
    attempts        how many starts it took.
    seconds         the last start's wall time, start_seconds its start-up part.
    messages        every line of DOSBox-X's log in that start, as (the name of
                    the case that had begun, or None before the first, text):
                    a CPU fault a handler survived ("Illegal Unhandled
                    Interrupt Called 0") shows only there.

in_parallel({key: (function, keyword arguments)}) -> {key: return value}
    independent runs (of either harness) at the same time, one thread each;
    the first failure is raised once all have ended.

Dead, hung and faulted
----------------------
The emulator dies by itself at times ("RuntimeError: null function or
function signature mismatch", "RuntimeError: unreachable"): Node ends, or the
emulator reports the fault, before the batch's end marker. Such a run is
started again, up to `attempts` starts in all, and only then raises
DosBoxXDead. A program that never returns leaves the emulator alive and the
end marker missing: after `stall` seconds in one case (or `limit` for the run)
DosBoxXHang is raised at once, naming the machine and the case, with
.machine, .hung (the case's name), .not_run and .results (the cases that
finished). A processor fault nothing handles, which DOSBox-X reports only
in its log ("Illegal Unhandled Interrupt Called 0": the 8086's divide error
on IDIV of -32768 by 1; 6: an opcode the processor lacks, which DOSBox-X's
handler returns to for ever), fails the run there and then: DosBoxXFault,
with .machine, .case (the case that had begun, None before the first),
.fault (the log line) and .results (the cases before it). It is never tried
again. Every process gets a time limit and a process group of its own
(tests/bounded.py); KEEP_DOSBOXX_TMP=1 keeps each run's job and result files.

Two of the emulator's faults come so often that the batch keeps out of their
way (measured on tests/dosboxx/test_programs_dosboxx.py's batch, 20 starts
each way, four at a time):
- DOS_Terminate closing a file the ending program had written to (the shell's
  '>', or a file a program put on handle 1 and left open) dies in
  DOS_CloseFile in 8 starts of 20. A program whose standard output goes to a
  file therefore runs under WRITETO.COM (writeto.S), which creates the file,
  puts it on handle 1, runs the program and closes its handle 1 for it when it
  ends (INT 21h 4Ch), so that DOS_Terminate finds it closed: 0 of 20. The
  program sees the same standard output as with '>': a file, not a device.
  A command that is not one of the programs on C:\BIN, or holds a '<', '>'
  or '|' of its own, still gets the shell's '>'.
- The shell's CLS dies in device_CON::Write in 2 starts of 20; CLEARSCR.COM
  (clearscr.S) sets text mode 3 again instead, as DOSBox 0.74's CLS does, and
  leaves the same screen.

What the DOS side sees
----------------------
C:\BIN holds the programs and SCRDUMP.COM (tests/dosbox/scrdump.S),
C:\HARNESS the batch files, WRITETO.COM and CLEARSCR.COM, C:\OUT the
results, as with DOSBox 0.74; every helper is 8086 code. The environment is
DOSBox-X's own (a longer PATH, PROMPT, a BLASTER with P330) with
PATH=Z:\;C:\BIN. C: also shows the emulator's folder .jsdos as JSDOS~1.
Exit codes come from an 'if errorlevel N set RC=N' ladder, as with DOSBox
0.74, and a tiny program that ends with 0 comes before every case. The
shell's own text (not what programs write) reaches the runner, which is how it
sees each case begin and the batch end.
"""

import base64
import datetime
import fcntl
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field
from pathlib import Path

HERE = Path(__file__).resolve().parent
TESTS = HERE.parent
sys.path.insert(0, str(TESTS))
sys.path.insert(0, str(TESTS / 'dosbox'))
import bounded  # noqa: E402
from dosbox_harness import SCRDUMP_SOURCE, DosCase, DosResult, build_com  # noqa: E402,F401

RUNNER = HERE / 'dosboxx_run.js'
WRITETO_SOURCE = HERE / 'writeto.S'
CLEARSCR_SOURCE = HERE / 'clearscr.S'
INSTALL_DIR = TESTS.parent / 'build' / 'dosboxx'
PACKAGE = 'emulators'
ROWS, COLUMNS = 25, 80  # text mode 3, as CLEARSCR.COM sets it
SCREEN_BYTES = ROWS * COLUMNS * 2
DOS_PATH = r'Z:\;C:\BIN'
END_MARKER = '=== dosboxx harness: batch over ==='
CASE_MARKER = '=== dosboxx harness: case '
# What DOSBox-X starts with; a case that sets one of them gets it back.
BASE_ENV = {
    'PATH': DOS_PATH,
    'COMSPEC': r'Z:\COMMAND.COM',
    'PROMPT': '$P$G',
    'BLASTER': 'A220 I7 D1 H5 P330 T6',
}
_ZERO_COM = bytes.fromhex('b8004ccd21')  # mov ax,4C00h / int 21h
_INSTALL_LOCK = threading.Lock()


@dataclass(frozen=True)
class Machine:
    key: str
    description: str
    cputype: str
    fpu: str


MACHINES = {m.key: m for m in (
    Machine('8086', 'the 8086 (DOSBox-X cputype=8086, fpu=false)', '8086', 'false'),
    Machine('286', 'the 286 (DOSBox-X cputype=286, fpu=false)', '286', 'false'),
    Machine('386', 'the 386 without a coprocessor (DOSBox-X cputype=386, fpu=false)', '386', 'false'),
    Machine('486', 'the 486 with its coprocessor (DOSBox-X cputype=486, fpu=true)', '486', 'true'),
)}

_CONF = """\
[dosbox]
machine=svga_s3
memsize=16
[cpu]
core=normal
cputype={cputype}
fpu={fpu}
cycles=fixed {cycles}
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
"""


class DosBoxXError(RuntimeError):
    pass


class DosBoxXDead(DosBoxXError):
    pass


class DosBoxXHang(DosBoxXError):
    def __init__(self, message, machine, hung, not_run, results):
        super().__init__(message)
        self.machine = machine
        self.hung = hung
        self.not_run = not_run
        self.results = results


class DosBoxXFault(DosBoxXError):
    def __init__(self, message, machine, case, fault, results):
        super().__init__(message)
        self.machine = machine
        self.case = case
        self.fault = fault
        self.results = results


@dataclass
class DosBoxXRun:
    results: dict
    files: dict = field(default_factory=dict)
    folders: set = field(default_factory=set)
    attempts: int = 1
    seconds: float = 0.0
    start_seconds: float = 0.0
    messages: list = field(default_factory=list)

    def __getitem__(self, name):
        return self.results[name]


def _node():
    path = shutil.which('node') or shutil.which('nodejs')
    if not path:
        raise DosBoxXError('Node is not installed; DOSBox-X runs under it '
                           '(tools/ensure-deps test installs Debian\'s nodejs and npm)')
    return path


def _pinned_version():
    return json.loads((HERE / 'package.json').read_text())['dependencies'][PACKAGE]


def ensure_emulators(install_dir=INSTALL_DIR):
    """The dist folder of the pinned package, installed by npm ci the first time."""
    install_dir = Path(install_dir)
    dist = install_dir / 'node_modules' / PACKAGE / 'dist'
    wanted = {name: (HERE / name).read_bytes() for name in ('package.json', 'package-lock.json')}

    def current():
        try:
            installed = json.loads((dist.parent / 'package.json').read_text())['version']
        except (OSError, ValueError, KeyError):
            return False
        return (installed == _pinned_version() and (dist / 'wdosbox-x.wasm').is_file()
                and all((install_dir / n).is_file() and (install_dir / n).read_bytes() == b
                        for n, b in wanted.items()))

    with _INSTALL_LOCK:
        if current():
            return dist
        install_dir.mkdir(parents=True, exist_ok=True)
        # Other test processes may install at the same moment: one at a time.
        with open(install_dir / '.install.lock', 'w') as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if current():
                return dist
            npm = shutil.which('npm')
            if not npm:
                raise DosBoxXError('npm is not installed; it installs the package emulators '
                                   '(tools/ensure-deps test installs Debian\'s nodejs and npm)')
            for name, data in wanted.items():
                (install_dir / name).write_bytes(data)
            # npm's cache stays in the build folder too, not in the user's home.
            env = dict(os.environ, npm_config_cache=str(install_dir / 'npm-cache'))
            done = bounded.run([npm, 'ci', '--no-audit', '--no-fund', '--loglevel=error'],
                               timeout=600, cwd=install_dir, capture_output=True, env=env)
            if done.returncode or not current():
                raise DosBoxXError(f'npm ci of {PACKAGE}@{_pinned_version()} in {install_dir} failed:\n'
                                   f'{(done.stdout + done.stderr).decode(errors="replace")}')
    return dist


def _batch_line(text, what):
    if '\r' in text or '\n' in text:
        raise DosBoxXError(f'{what} must be a single line: {text!r}')
    return text.replace('%', '%%')  # a batch file expands %...%


def _with_output_file(command, output, programs):
    """The batch line that runs command with its standard output on the file
    output: through WRITETO.COM when it starts one of the programs on C:\BIN
    and holds no redirection of its own, else with the shell's '>'."""
    name = re.match(r'([A-Za-z0-9_$~!#&@^-]{1,8})(\.COM)?(?= |$)', command, re.I)
    if name and name.group(1).upper() in programs and not re.search(r'[<>|]', command):
        return rf'C:\HARNESS\WRITETO.COM {output} C:\BIN\{name.group(1).upper()}.COM{command[name.end():]}'
    return f'{command} >{output}'


def _case_batch(index, case, programs):
    stem = rf'C:\OUT\C{index:04d}'
    lines = [f'echo {CASE_MARKER}{index}']
    if case.reset_location:
        lines += ['C:', 'cd \\']
    lines += [_with_output_file(_batch_line(c, 'a before command'), 'NUL', programs) for c in case.before]
    for key, value in case.env.items():
        if not key or '=' in key:
            raise DosBoxXError(f'case {case.name!r}: bad variable name {key!r}')
        lines.append(f'set {_batch_line(key, "a variable")}={_batch_line(str(value), "a variable value")}')
    lines.append(r'C:\HARNESS\ZERO.COM')
    if case.capture_screen:
        lines.append(r'C:\HARNESS\CLEARSCR.COM')
    command = _batch_line(case.command, 'a command')
    lines.append(_with_output_file(command, f'{stem}.OUT', programs) if case.stdout_to_file else command)
    lines.append(r'call C:\HARNESS\RC.BAT')
    if case.capture_screen:
        lines.append(rf'C:\BIN\SCRDUMP.COM {stem}.SCR')
    lines += [f'echo %RC%>{stem}.RC', 'set RC=']
    lines += [f'set {key}={BASE_ENV.get(key.upper(), "")}' for key in case.env]
    lines += [_with_output_file(_batch_line(c, 'an after command'), f'{stem}.A{n:02d}', programs)
              for n, c in enumerate(case.after, 1)]
    lines.append(f'echo done>{stem}.END')
    return lines


def _dos_text(lines):
    return ('\r\n'.join(lines) + '\r\n').encode('cp437')


def _c_drive(cases, programs_dir, c_drive_files, date, time):
    """The files {path: bytes} the emulator starts with on C:, batch files included."""
    files = {'BIN/SCRDUMP.COM': Path(build_com(SCRDUMP_SOURCE, 'SCRDUMP.COM')).read_bytes(),
             'HARNESS/WRITETO.COM': Path(build_com(WRITETO_SOURCE, 'WRITETO.COM')).read_bytes(),
             'HARNESS/CLEARSCR.COM': Path(build_com(CLEARSCR_SOURCE, 'CLEARSCR.COM')).read_bytes(),
             'HARNESS/ZERO.COM': _ZERO_COM}
    if programs_dir is not None:
        for prog in sorted(Path(programs_dir).iterdir()):
            if prog.is_file() and prog.suffix.upper() == '.COM':
                name = 'BIN/' + prog.name.upper()
                if len(prog.stem) > 8 or name in files:
                    raise DosBoxXError(f'{prog}: not an 8.3 name, or one the harness uses')
                files[name] = prog.read_bytes()
    folders = ['OUT']
    for rel, data in (c_drive_files or {}).items():
        parts = rel.replace('\\', '/').strip('/').split('/')
        if rel.startswith(('/', '\\')) or '..' in parts or parts[0].upper() in ('HARNESS', 'OUT'):
            raise DosBoxXError(f'c_drive_files: {rel!r} is not a place of its own on C:')
        if data is None:
            folders.append('/'.join(parts))
        else:
            files['/'.join(parts)] = bytes(data)
    ladder = ['@echo off'] + [f'if errorlevel {n} set RC={n}' for n in range(256)]
    files['HARNESS/RC.BAT'] = _dos_text(ladder)
    # The emulator takes files only: folders are made by the batch, each
    # level in turn, before the first case.
    batch = ['@echo off']
    made = set()
    for folder in folders:
        parts = folder.split('/')
        for depth in range(1, len(parts) + 1):
            path = '\\'.join(parts[:depth])
            if path.upper() not in made:
                made.add(path.upper())
                batch.append(f'if not exist C:\\{path}\\NUL mkdir C:\\{path}')
    if date is not None:
        batch.append(f'date {date:%m/%d/%Y}')
    if time is not None:
        batch.append(f'time {time:%H:%M:%S}')
    programs = {path[4:-4].upper() for path in files if re.fullmatch(r'BIN/[^/]+\.COM', path, re.I)}
    for index, case in enumerate(cases, 1):
        batch += _case_batch(index, case, programs)
    files['HARNESS/RUN.BAT'] = _dos_text(batch)
    return files


def _collect(files, index, case):
    stem = f'OUT/C{index:04d}'
    if f'{stem}.END' not in files:
        return None
    result = DosResult()
    if case.stdout_to_file:
        result.stdout = files.get(f'{stem}.OUT', b'')
    result.exit_code = int(files[f'{stem}.RC'].strip())
    if case.capture_screen:
        raw = files.get(f'{stem}.SCR')
        if raw is None or len(raw) != SCREEN_BYTES + 2:
            raise DosBoxXError(f'case {case.name!r}: no screen dump ({0 if raw is None else len(raw)} bytes)')
        result.screen_raw = raw[:SCREEN_BYTES]
        text = raw[:SCREEN_BYTES:2].decode('cp437')
        result.screen = [text[r * COLUMNS:(r + 1) * COLUMNS].rstrip(' \0') for r in range(ROWS)]
        result.cursor = (raw[SCREEN_BYTES + 1], raw[SCREEN_BYTES])
        result.rows, result.columns = ROWS, COLUMNS
    result.after = [files.get(f'{stem}.A{n:02d}', b'') for n in range(1, len(case.after) + 1)]
    return result


def _last_case(log):
    """The last case the runner saw begin: it names each on standard error."""
    begun = re.findall(r'^case (\d+)$', log, re.M)
    return int(begun[-1]) if begun else None


def _start(node, dist, conf, files, stall, limit, tmp):
    """One start of the emulator: what the runner says of it, or the like of
    it when Node ended without a word or did not end at all."""
    job, result = tmp / 'job.json', tmp / 'result.json'
    job.write_text(json.dumps({
        'dist': str(dist), 'conf': conf,
        'files': [[path, base64.b64encode(data).decode()] for path, data in files.items()],
        'endMarker': END_MARKER, 'caseMarker': CASE_MARKER,
        'stallSeconds': stall, 'limitSeconds': limit,
    }))
    unsaid = {'files': {}, 'folders': [], 'messages': [], 'seconds': None, 'startSeconds': None}
    try:
        done = bounded.run([node, str(RUNNER), str(job), str(result)], timeout=limit + 60,
                           cwd=tmp, capture_output=True)
    except subprocess.TimeoutExpired as expired:
        # The runner's own watch did not fire: Node itself stopped answering.
        log = (expired.stderr or b'').decode(errors='replace')
        return dict(unsaid, status='hung', lastCase=_last_case(log), log=log,
                    error=f'Node did not end within {limit + 60} s')
    log = done.stderr.decode(errors='replace')
    if not result.exists():
        return dict(unsaid, status='dead', lastCase=_last_case(log), log=log,
                    error=f'Node ended with exit code {done.returncode} and no result')
    got = json.loads(result.read_text())
    got['files'] = {path: base64.b64decode(data) for path, data in got['files'].items()}
    got['log'] = log
    return got


def run_dosboxx(cases, machine, programs_dir=None, c_drive_files=None, date=None, time=None,
                stall=20, limit=90, attempts=3, dist=None, cycles=20000):
    """Run the cases on one DOSBox-X start; dist (the package's dist folder)
    replaces the installed one for tests of the harness itself; cycles is the
    fixed number of instructions the machine runs per emulated millisecond."""
    cases = list(cases)
    if machine not in MACHINES:
        raise DosBoxXError(f'no machine {machine!r}; there are {", ".join(MACHINES)}')
    described = MACHINES[machine].description
    names = [c.name for c in cases]
    if len(set(names)) != len(names):
        raise DosBoxXError(f'case names repeat: {names}')
    if len(cases) > 9999 or any(len(c.after) > 99 for c in cases):
        raise DosBoxXError('too many cases or after commands for the file names')
    if date is not None and not isinstance(date, datetime.date):
        raise DosBoxXError(f'date: {date!r} is not a datetime.date')
    if time is not None and not isinstance(time, datetime.time):
        raise DosBoxXError(f'time: {time!r} is not a datetime.time')
    node = _node()
    dist = Path(dist) if dist is not None else ensure_emulators()
    files = _c_drive(cases, programs_dir, c_drive_files, date, time)
    m = MACHINES[machine]
    conf = _CONF.format(cputype=m.cputype, fpu=m.fpu, cycles=cycles) + '\n'.join(
        ['mount c .', 'c:', f'set PATH={DOS_PATH}', r'call C:\HARNESS\RUN.BAT', f'echo {END_MARKER}']) + '\n'

    keep = bool(os.environ.get('KEEP_DOSBOXX_TMP'))
    deaths = []
    for attempt in range(1, attempts + 1):
        tmp = Path(tempfile.mkdtemp(prefix=f'dosboxx-{machine}-'))
        try:
            got = _start(node, dist, conf, files, stall, limit, tmp)
        finally:
            if keep:
                print(f'dosboxx harness: kept {tmp}', file=sys.stderr)
            else:
                shutil.rmtree(tmp, ignore_errors=True)
        results = {}
        for index, case in enumerate(cases, 1):
            one = _collect(got['files'], index, case)
            if one is None:
                break
            results[case.name] = one
        # The first case without results is where it stopped; the runner
        # tells whether that case had begun.
        stuck = cases[len(results)] if len(results) < len(cases) else None
        if stuck is None:
            where = 'after the last case'
        elif got['files'].get(f'OUT/C{len(results) + 1:04d}.RC') is not None:
            where = f'an after command of case {stuck.name!r}'
        elif got.get('lastCase') == len(results) + 1:
            where = f'case {stuck.name!r}'
        else:
            where = f'case {stuck.name!r} or before it'
        if got['status'] == 'done':
            if stuck is not None:
                raise DosBoxXError(f'{described}: the batch ended but {where} left no results')
            own = ('HARNESS', 'OUT')
            inside = {p: d for p, d in got['files'].items() if p.split('/')[0].upper() not in own}
            folders = {f for f in got['folders'] if f.split('/')[0].upper() not in own}
            messages = [(names[n - 1] if 0 < n <= len(names) else None, text) for n, text in got.get('logLines', [])]
            return DosBoxXRun(results, inside, folders, attempt, got['seconds'], got['startSeconds'], messages)
        tail = '\n'.join(got.get('messages', [])[-8:] + [got.get('log', '')[-1500:]])
        if got['status'] == 'fault':
            began = got.get('faultCase') or 0  # the case's number, 0 before the first
            case = names[began - 1] if began else None
            where = f'case {case!r}' if case else 'the shell, before the first case'
            before = {n: results[n] for n in names[:max(began - 1, 0)] if n in results}
            raise DosBoxXFault(f'{described}: a CPU fault in {where}: {got.get("error")}\n'
                               f'DOSBox-X said:\n{tail}', machine, case, got.get('error'), before)
        if got['status'] == 'hung':
            hung = stuck.name if stuck else None
            not_run = names[len(results) + 1:]
            raise DosBoxXHang(f'{described}: {where} did not end ({got.get("error")}); '
                              f'not run: {", ".join(not_run) or "none"}\nDOSBox-X said:\n{tail}',
                              machine, hung, not_run, results)
        deaths.append(f'start {attempt}: the emulator died in {where}: {got.get("error")}\n{tail}')
    raise DosBoxXDead(f'{described}: the emulator died in each of {attempts} starts\n' + '\n'.join(deaths))


def in_parallel(calls):
    """Run {key: (function, keyword arguments)} at once; {key: result}."""
    with ThreadPoolExecutor(max_workers=max(1, len(calls))) as pool:
        futures = {key: pool.submit(function, **arguments) for key, (function, arguments) in calls.items()}
        errors = [f.exception() for f in futures.values() if f.exception() is not None]
        if errors:
            raise errors[0]
        return {key: f.result() for key, f in futures.items()}
