"""What a batch on a real DOS kernel needs, whichever machine boots it (QEMU,
qemu.py; DOSBox-X, dosbox_x.py): the kernel's floppy as A: with the
harness's CONFIG.SYS and AUTOEXEC.BAT, C: as a hard disk image, the batch
itself, and C: read back afterwards.

    A:  the kernel's boot floppy
    C:  a FAT16 partition on the first hard disk: BIN, HARNESS (the shell
        among it), OUT, the test's
    D:  optionally a second hard disk (d_drive_files)

Exit codes come from RUNCASE.COM wherever a case starts a program on C:\\BIN
(the ladder of 'if errorlevel' lines costs a third of a second a case on a
real kernel), and the batch ends with BATCHEND.COM, which writes DOS's
buffers out and says so (batchend.S)."""

from dataclasses import dataclass
from pathlib import Path

from .batch import Shell, bin_program, bin_programs, case_lines, dos_text
from .disk_image import boot_floppy, fill, floppy_file, hard_disk, kernel_floppy, read_back
from .drive import c_drive, own_part
from .programs import BATCHEND_SOURCE, CLEARSCR_SOURCE, NAMES_SOURCE, RUNCASE_SOURCE, SCRDUMP_SOURCE, assembled

BATCH_OVER = b'=== real DOS harness: batch over ==='
# An 8 MiB C: (and D:): room enough, and cheap for DOSBox-X to hand back.
BOOT_DISK_CYLINDERS = 16
HELPERS = {'BIN/SCRDUMP.COM': SCRDUMP_SOURCE, 'BIN/NAMES.COM': NAMES_SOURCE, 'HARNESS/CLEARSCR.COM': CLEARSCR_SOURCE,
           'HARNESS/RUNCASE.COM': RUNCASE_SOURCE}
# The shell runs from C:, as on a PC with a hard disk: from the floppy, a
# critical error on B: (the same controller) left FreeCOM unable to read
# itself back from A: and asking for another copy.
SHELL = r'SHELL=C:\HARNESS\COMMAND.COM C:\HARNESS /E:2048 /P'
# What every kernel's shell starts with; a case that sets one gets it back.
BASE_ENV = {'PATH': r'C:\BIN', 'COMSPEC': r'C:\HARNESS\COMMAND.COM'}


@dataclass(frozen=True)
class Kernel:
    floppy: str          # its boot floppy in the real DOS folder
    config_sys: tuple    # the lines of CONFIG.SYS


KERNELS = {
    # FreeDOS's SWITCHES=/N /F: no F5/F8 prompt and no wait for it.
    'freedos': Kernel('freedos.img', ('SWITCHES=/N /F', 'FILES=20', 'BUFFERS=20', 'LASTDRIVE=E', SHELL)),
    'msdos4': Kernel('msdos4.img', ('FILES=20', 'BUFFERS=20', 'LASTDRIVE=E', SHELL)),
}


def _runner(programs):
    def line(command, exit_code_file):
        program = bin_program(command, programs)
        if program:
            name, rest = program
            return rf'C:\HARNESS\RUNCASE.COM {exit_code_file} C:\BIN\{name}.COM{rest}'
        return None
    return line


@dataclass
class Disks:
    """The images of one start, in a scratch folder."""
    floppy: Path
    c_drive: Path
    d_drive: Path = None


def prepare(kernel, cases, programs_dir, c_drive_files, d_drive_files, folder, opening, before_batch=(),
            config_sys=None):
    """The disks of a start in folder: the batch of cases on C:, each case's
    first line opening(index, name); before_batch lines run first (the
    date, say). config_sys replaces the kernel's CONFIG.SYS lines."""
    chosen = KERNELS[kernel]
    files, folders = c_drive(programs_dir, c_drive_files, assembled(HELPERS))
    files['HARNESS/COMMAND.COM'] = floppy_file(kernel_floppy(chosen.floppy), 'COMMAND.COM')
    shell = Shell(BASE_ENV, r'C:\HARNESS\CLEARSCR.COM', opening, lambda command, target: f'{command} >{target}',
                  ('D',) if d_drive_files is not None else (), _runner(bin_programs(files)))
    batch = ['@echo off', *before_batch]
    for index, case in enumerate(cases, 1):
        batch += case_lines(index, case, shell)
    files['HARNESS/RUN.BAT'] = dos_text(batch)
    disks = Disks(folder / 'a.img', folder / 'c.img')
    hard_disk(disks.c_drive, BOOT_DISK_CYLINDERS)
    fill(disks.c_drive, files, folders)
    if d_drive_files is not None:
        disks.d_drive = folder / 'd.img'
        hard_disk(disks.d_drive, BOOT_DISK_CYLINDERS)
        fill(disks.d_drive, {p: d for p, d in d_drive_files.items() if d is not None},
             [p for p, d in d_drive_files.items() if d is None])
    end = assembled({'BATCHEND.COM': BATCHEND_SOURCE})['BATCHEND.COM']
    boot_floppy(disks.floppy, kernel_floppy(chosen.floppy), config_sys or chosen.config_sys,
                ['@echo off', 'C:', rf'set PATH={BASE_ENV["PATH"]}', r'call C:\HARNESS\RUN.BAT', r'A:\BATCHEND.COM'],
                {'BATCHEND.COM': end})
    return disks


def batch_over(image_bytes):
    """Whether BATCHEND.COM has marked the hard disk image (its bytes)."""
    return image_bytes[512:512 + len(BATCH_OVER)] == BATCH_OVER


def read_c_drive(disks, folder, named=()):
    """(all files, all folders, the test's files, the test's folders) of C:;
    named: the paths C: started with, whose names may hold a blank."""
    files, folders = read_back(disks.c_drive, folder / 'C', named)
    inside, inside_folders = own_part(files, folders)
    return files, folders, inside, inside_folders
