"""The DOSBox-X backend: the npm package emulators (its WebAssembly build,
pinned in package.json and package-lock.json here), run headless under Node
by dosboxx_run.js, which hands it C:'s files, watches the shell's text for
each case's marker and the batch's end, and writes back every file on C:.
The package is installed once into build/dosboxx by npm ci and reused. One
start (about 2 to 3 s) runs every case, a few hundredths of a second each.

A start that dies (Node ending, or the emulator reporting a fault of its own,
before the end marker) is made again, up to `attempts` starts; a case that
runs `stall` seconds, or a run that passes its time limit, with the emulator
alive is a hang; a processor fault nothing handles (CPU_FAULT_PATTERN in the
log) stops the run there and then and is never tried again."""

import base64
import datetime
import json
import re
from pathlib import Path

from .batch import DOS_PATH, Shell, bin_program, bin_programs, case_lines, check_cases, collect_all, dos_text, stopped_at
from .cases import DosRun
from .drive import c_drive, own_part
from .errors import MachineDead, MachineError, MachineFault, MachineHang
from .host import launch, need, scratch
from .programs import CLEARSCR_SOURCE, NAMES_SOURCE, SCRDUMP_SOURCE, WRITETO_SOURCE, assembled
from npm_pinned import ensure_installed

from .disk_image import HEADS, SECTORS_PER_TRACK
from .real_dos import BATCH_OVER, BOOT_DISK_CYLINDERS, prepare, read_c_drive

HERE = Path(__file__).resolve().parent
RUNNER = HERE / 'dosboxx_run.js'
INSTALL_DIR = HERE.parent.parent / 'build' / 'dosboxx'
PACKAGE = 'emulators'
# What DOSBox-X logs for a processor fault its own handler survives: INT 0,
# the 8086's divide error; INT 6, an opcode the processor lacks.
CPU_FAULT_PATTERN = 'Illegal Unhandled Interrupt'
END_MARKER = '=== dosboxx harness: batch over ==='
CASE_MARKER = '=== dosboxx harness: case '
# What DOSBox-X starts with; a case that sets one of them gets it back.
BASE_ENV = {
    'PATH': DOS_PATH,
    'COMSPEC': r'Z:\COMMAND.COM',
    'PROMPT': '$P$G',
    'BLASTER': 'A220 I7 D1 H5 P330 T6',
}
TIMEOUT, STALL, ATTEMPTS, CYCLES = 90, 20, 3, 20000
HELPERS = {'BIN/SCRDUMP.COM': SCRDUMP_SOURCE, 'BIN/NAMES.COM': NAMES_SOURCE, 'HARNESS/WRITETO.COM': WRITETO_SOURCE,
           'HARNESS/CLEARSCR.COM': CLEARSCR_SOURCE}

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


def _pinned_version():
    return json.loads((HERE / 'package.json').read_text())['dependencies'][PACKAGE]


def ensure_emulators(install_dir=INSTALL_DIR):
    """The dist folder of the pinned package, installed by npm ci the first time."""
    dist = Path(install_dir) / 'node_modules' / PACKAGE / 'dist'

    def installed():
        try:
            version = json.loads((dist.parent / 'package.json').read_text())['version']
        except (OSError, ValueError, KeyError):
            return False
        return version == _pinned_version() and (dist / 'wdosbox-x.wasm').is_file()

    ensure_installed(HERE, install_dir, installed, f'{PACKAGE}@{_pinned_version()}', MachineError)
    return dist


def _with_output_file(programs):
    """The batch line that runs a command with its standard output on a file:
    through WRITETO.COM when it starts one of the programs on C:\\BIN and holds
    no redirection of its own, else with the shell's '>'."""
    def line(command, output):
        program = bin_program(command, programs)
        if program:
            name, rest = program
            return rf'C:\HARNESS\WRITETO.COM {output} C:\BIN\{name}.COM{rest}'
        return f'{command} >{output}'
    return line


def _start_moment(start_datetime):
    if start_datetime is None or isinstance(start_datetime, datetime.datetime):
        return start_datetime
    if isinstance(start_datetime, str):
        return datetime.datetime.fromisoformat(start_datetime)
    raise MachineError(f'start_datetime: {start_datetime!r} is not a datetime')


def _run_bat(cases, files, folders, start):
    """C:\\HARNESS\\RUN.BAT: the folders made (the emulator takes files only),
    each level in turn, the date and time set, then the cases."""
    batch = ['@echo off']
    made = set()  # the folders that hold a file are there already
    for path in files:
        parts = path.upper().split('/')[:-1]
        made.update('\\'.join(parts[:depth]) for depth in range(1, len(parts) + 1))
    for folder in folders:
        parts = folder.split('/')
        for depth in range(1, len(parts) + 1):
            path = '\\'.join(parts[:depth])
            if path.upper() not in made:
                made.add(path.upper())
                batch.append(f'if not exist C:\\{path}\\NUL mkdir C:\\{path}')
    if start is not None:
        batch += [f'date {start:%m/%d/%Y}', f'time {start:%H:%M:%S}']
    programs = bin_programs(files)
    shell = Shell(BASE_ENV, r'C:\HARNESS\CLEARSCR.COM', lambda index, name: f'echo {CASE_MARKER}{index}',
                  _with_output_file(programs))
    for index, case in enumerate(cases, 1):
        batch += case_lines(index, case, shell)
    return dos_text(batch)


def _last_case(log):
    """The last case the runner saw begin: it names each on standard error."""
    begun = re.findall(r'^case (\d+)$', log, re.M)
    return int(begun[-1]) if begun else None


def _start(node, dist, conf, files, stall, limit, tmp, **more):
    """One start of the emulator: what the runner says of it, or the like of
    it when Node ended without a word or did not end at all. more: further
    fields of the runner's job."""
    job, result = tmp / 'job.json', tmp / 'result.json'
    job.write_text(json.dumps({**more,
        'dist': str(dist), 'conf': conf,
        'files': [[path, base64.b64encode(data).decode()] for path, data in files.items()],
        'endMarker': END_MARKER, 'caseMarker': CASE_MARKER, 'faultPattern': CPU_FAULT_PATTERN,
        'stallSeconds': stall, 'limitSeconds': limit,
    }))
    unsaid = {'files': {}, 'folders': [], 'messages': [], 'seconds': None, 'startSeconds': None}
    done = launch([node, RUNNER, job, result], limit + 60, tmp)
    log = done.stderr.decode(errors='replace')
    if done.timed_out:
        # The runner's own watch did not fire: Node itself stopped answering.
        return dict(unsaid, status='hung', lastCase=_last_case(log), log=log,
                    error=f'Node did not end within {limit + 60} s')
    if not result.exists():
        return dict(unsaid, status='dead', lastCase=_last_case(log), log=log,
                    error=f'Node ended with exit code {done.returncode} and no result')
    got = json.loads(result.read_text())
    got['files'] = {path: base64.b64decode(data) for path, data in got['files'].items()}
    got['log'] = log
    return got


def _boot_conf(machine, cycles, memory_kb, d_drive):
    """The configuration of a machine that boots a real kernel from its
    floppy: the images handed over as files of DOSBox-X's own drive, which
    it mounts as D: (it refuses an image on the drive js-dos gives it as C:),
    the hard disks as BIOS disks 80h and 81h."""
    memory = f'memsize=0\nmemsizekb={memory_kb}' if memory_kb else 'memsize=16'
    geometry = f'512,{SECTORS_PER_TRACK},{HEADS},{BOOT_DISK_CYLINDERS}'
    disks = [f'imgmount 2 D:\\C.IMG -t hdd -fs none -size {geometry}']
    if d_drive:
        disks.append(f'imgmount 3 D:\\D.IMG -t hdd -fs none -size {geometry}')
    return (_CONF.replace('memsize=16', memory).format(cputype=machine.cputype, fpu=machine.fpu, cycles=cycles)
            + '\n'.join(['mount d .', *disks, 'imgmount a D:\\A.IMG -t floppy', 'boot a:']) + '\n')


def _started(machine, cases, attempts, one_start):
    """The emulator started up to `attempts` times, one_start(attempt) giving
    what the runner said, C:'s files, and the test's files and folders among
    them: the DosRun of the first start that ends the batch, or the error
    that says how it stopped."""
    names = [c.name for c in cases]
    described = machine.description
    deaths = []
    for attempt in range(1, attempts + 1):
        got, drive, inside, inside_folders = one_start(attempt)
        results = collect_all(drive, cases)
        where = stopped_at(drive, cases, results, got.get('lastCase'))
        if got['status'] == 'done':
            if len(results) < len(cases):
                raise MachineError(f'{described}: the batch ended but {where} left no results')
            messages = [(names[n - 1] if 0 < n <= len(names) else None, text) for n, text in got.get('logLines', [])]
            return DosRun(machine.key, results, inside, inside_folders, attempt, got['seconds'],
                          got['startSeconds'], messages)
        tail = '\n'.join(got.get('messages', [])[-8:] + [got.get('log', '')[-1500:]])
        if got['status'] == 'fault':
            began = got.get('faultCase') or 0  # the case's number, 0 before the first
            case = names[began - 1] if began else None
            at = f'case {case!r}' if case else 'the shell, before the first case'
            before = {n: results[n] for n in names[:max(began - 1, 0)] if n in results}
            raise MachineFault(f'{described}: a CPU fault in {at}: {got.get("error")}\n'
                               f'DOSBox-X said:\n{tail}', machine.key, case, got.get('error'), before)
        if got['status'] == 'hung':
            hung = names[len(results)] if len(results) < len(names) else None
            not_run = names[len(results) + 1:]
            raise MachineHang(f'{described}: {where} did not end ({got.get("error")}); '
                              f'not run: {", ".join(not_run) or "none"}\nDOSBox-X said:\n{tail}',
                              machine.key, hung, not_run, results)
        deaths.append(f'start {attempt}: the emulator died in {where}: {got.get("error")}\n{tail}')
    raise MachineDead(f'{described}: the emulator died in each of {attempts} starts\n' + '\n'.join(deaths))


def _boot(machine, cases, programs_dir, c_drive_files, start, limit, cycles, stall, attempts, dist,
          d_drive_files, memory_kb, config_sys):
    """A run on a real kernel booted on DOSBox-X: the disks of real_dos.py,
    the date and time set with the kernel's DATE and TIME, and the end known
    by BATCHEND.COM's mark in the hard disk image."""
    node = need('node', "to run DOSBox-X (tools/ensure-deps test installs Debian's nodejs and npm)", 'nodejs')
    dist = Path(dist) if dist is not None else ensure_emulators()
    before = [f'date {start:%m-%d-%Y}', f'time {start:%H:%M:%S}'] if start is not None else []
    with scratch(f'dosboxx-boot-{machine.key}-') as tmp:
        disks = prepare(machine.kernel, cases, programs_dir, c_drive_files, d_drive_files, tmp,
                        lambda index, name: f'rem case {index}', before, config_sys)
        images = {'A.IMG': disks.floppy, 'C.IMG': disks.c_drive}
        if disks.d_drive is not None:
            images['D.IMG'] = disks.d_drive
        files = {name: path.read_bytes() for name, path in images.items()}
        conf = _boot_conf(machine, cycles, memory_kb, disks.d_drive is not None)

        def one_start(attempt):
            got = _start(node, dist, conf, files, stall, limit, tmp, endFile='C.IMG', endOffset=512,
                         endText=base64.b64encode(BATCH_OVER).decode())
            image = got['files'].get('C.IMG')
            if image is None:
                return got, {}, {}, set()
            disks.c_drive.write_bytes(image)
            drive, _, inside, inside_folders = read_c_drive(disks, tmp / f'start{attempt}', c_drive_files or ())
            return got, drive, inside, inside_folders

        return _started(machine, cases, attempts, one_start)


def run(machine, cases, programs_dir=None, c_drive_files=None, start_datetime=None, timeout=None,
        cycles=None, stall=STALL, attempts=ATTEMPTS, dist=None, d_drive_files=None, memory_kb=None,
        config_sys=None):
    """dist (the package's dist folder) replaces the installed one for tests
    of the harness itself. A machine with a kernel boots it (d_drive_files,
    memory_kb: the PC's memory in KiB, config_sys: CONFIG.SYS's lines in
    place of the kernel's usual ones)."""
    cases = list(cases)
    check_cases(cases)
    limit = TIMEOUT if timeout is None else timeout
    cycles = CYCLES if cycles is None else cycles
    start = _start_moment(start_datetime)
    if machine.kernel:
        return _boot(machine, cases, programs_dir, c_drive_files, start, limit, cycles, stall, attempts, dist,
                     d_drive_files, memory_kb, config_sys)
    if d_drive_files is not None or memory_kb is not None or config_sys is not None:
        raise MachineError(f'{machine.description}: d_drive_files, memory_kb and config_sys need a booted kernel')
    node = need('node', "to run DOSBox-X (tools/ensure-deps test installs Debian's nodejs and npm)", 'nodejs')
    dist = Path(dist) if dist is not None else ensure_emulators()
    files, folders = c_drive(programs_dir, c_drive_files, assembled(HELPERS))
    files['HARNESS/RUN.BAT'] = _run_bat(cases, files, folders, start)
    conf = _CONF.format(cputype=machine.cputype, fpu=machine.fpu, cycles=cycles) + '\n'.join(
        ['mount c .', 'c:', f'set PATH={DOS_PATH}', r'call C:\HARNESS\RUN.BAT', f'echo {END_MARKER}']) + '\n'

    def one_start(attempt):
        with scratch(f'dosboxx-{machine.key}-') as tmp:
            got = _start(node, dist, conf, files, stall, limit, tmp)
        inside, inside_folders = own_part(got['files'], set(got['folders']))
        return got, got['files'], inside, inside_folders

    return _started(machine, cases, attempts, one_start)
