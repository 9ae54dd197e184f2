"""The DOSBox 0.74 backend: Debian's dosbox, headless through SDL's dummy
drivers, C: a scratch folder of the host mounted as it is, the start's day
and second chosen by the clock shim (tests/clock_shim.py), the machine's own
clock left alone. One start (about 0.7 s, most of it DOSBox's fixed splash
delay) runs every case from one batch file, a few milliseconds each."""

import os
import time

from clock_shim import clock_env

from .batch import DOS_PATH, Shell, case_label, case_lines, check_cases, collect_all, dos_text, stopped_at
from .cases import DosRun
from .drive import c_drive, own_part, read_tree, write_tree
from .errors import MachineError, MachineHang
from .host import launch, need, scratch
from .programs import NAMES_SOURCE, SCRDUMP_SOURCE, assembled

# Values DOSBox starts with; a case that sets one of them gets it back
# afterwards rather than losing it for the cases that follow.
BASE_ENV = {
    'PATH': DOS_PATH,
    'COMSPEC': r'Z:\COMMAND.COM',
    'BLASTER': 'A220 I7 D1 H5 T6',
}
TIMEOUT = 120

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
core={core}
cputype=auto
cycles={cycles}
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


def _drive_letter(letter, what, taken):
    letter = letter.rstrip(':').upper()
    if len(letter) != 1 or not 'A' <= letter <= 'Y' or letter == 'C' or letter in taken:
        raise MachineError(f'{what}: cannot mount {letter!r}')
    return letter


def _mounts(extra_drives, image_drive):
    """[autoexec] lines that mount the drives besides C:, and their letters."""
    folders = {}
    for letter, folder in (extra_drives or {}).items():
        letter = _drive_letter(letter, 'extra_drives', folders)
        if not os.path.isdir(folder):
            raise MachineError(f'extra_drives: {folder} is not a folder')
        folders[letter] = os.path.abspath(folder)
    lines = [f'mount {d} "{p}"' for d, p in sorted(folders.items())]
    letters = set(folders)
    if image_drive is not None:
        letter, image = image_drive
        letter = _drive_letter(letter, 'image_drive', folders)
        if not os.path.isfile(image):
            raise MachineError(f'image_drive: {image} is not a file')
        lines.append(f'imgmount {letter} "{os.path.abspath(image)}" -t floppy -fs fat')
        letters.add(letter)
    return lines, tuple(sorted(letters))


def run(machine, cases, programs_dir=None, c_drive_files=None, start_datetime=None, timeout=None,
        cycles=None, extra_drives=None, image_drive=None):
    cases = list(cases)
    check_cases(cases)
    timeout = TIMEOUT if timeout is None else timeout
    if cycles is not None and (not isinstance(cycles, int) or cycles <= 0):
        raise MachineError(f'cycles: {cycles!r} is not a number of cycles')
    mounts, letters = _mounts(extra_drives, image_drive)
    argv = [need('dosbox', 'to run DOS programs')]
    files, folders = c_drive(programs_dir, c_drive_files, assembled({'BIN/SCRDUMP.COM': SCRDUMP_SOURCE, 'BIN/NAMES.COM': NAMES_SOURCE}))
    env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy')
    if start_datetime is not None:
        env.update(clock_env(start=start_datetime))

    shell = Shell(BASE_ENV, 'cls', lambda index, name: f'rem case {index} {case_label(name)}',
                  lambda command, target: f'{command} >{target}', letters)
    batch = ['@echo off']
    for index, case in enumerate(cases, 1):
        batch += case_lines(index, case, shell)
    batch.append('exit')
    files['HARNESS/RUN.BAT'] = dos_text(batch)

    with scratch('dosbox-run-') as tmp:
        c_root = tmp / 'C'
        write_tree(c_root, files, folders)
        autoexec = [f'mount c "{c_root}"', *mounts, 'c:', f'set PATH={DOS_PATH}', r'call C:\HARNESS\RUN.BAT', 'exit']
        # With a fixed cycle rate the machine's time is proportional to the
        # instructions executed.
        cpu = {'core': 'auto', 'cycles': 'max'} if cycles is None else {'core': 'normal', 'cycles': f'fixed {cycles}'}
        conf = tmp / 'dosbox.conf'
        conf.write_text(_CONF.format(**cpu) + '\n'.join(autoexec) + '\n')
        began = time.monotonic()
        done = launch(argv + ['-conf', conf], timeout, tmp, env)
        seconds = time.monotonic() - began
        after, after_folders = read_tree(c_root)

    results = collect_all(after, cases)
    if len(results) < len(cases):
        where = stopped_at(after, cases, results)
        not_run = [c.name for c in cases[len(results) + 1:]]
        rest = ', '.join(not_run) or 'none'
        if done.timed_out:
            raise MachineHang(f'{machine.description}: {where} did not end: DOSBox did not finish within '
                              f'{timeout} s; not run: {rest}', machine.key, cases[len(results)].name, not_run, results)
        raise MachineError(f'{machine.description}: DOSBox stopped in {where}; not run: {rest}\n'
                           f'DOSBox said:\n{done.said()}')
    inside, inside_folders = own_part(after, after_folders)
    return DosRun(machine.key, results, inside, inside_folders, seconds=seconds)
