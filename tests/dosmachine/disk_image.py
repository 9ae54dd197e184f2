"""The disks a real DOS kernel boots from and works on: its boot floppy with
the harness's CONFIG.SYS and AUTOEXEC.BAT, and a FAT16 hard disk for C: (and
D:) made and read back with Debian's dosfstools and mtools.

The two kernels' floppies live beside the tree, in ../shared/real-dos/ from
the project's root (SUITE_REAL_DOS names another folder): they are not ours,
so the tree holds none. kernel_floppy() says why one cannot be had.

A hard disk is cylinders x 16 heads x 63 sectors, its one partition (type
04h, FAT16 under 32 MiB) from sector 63 to the last cylinder's end, so that a
BIOS that guesses the geometry from the partition's end (QEMU's) finds it.
MS-DOS 4.0 takes a partition's own layout only under an OEM name it knows
and one reserved sector: otherwise it computes a layout of its own and sees
the disk empty. mtools cannot make a name that holds a blank: such a name is
written with BLANK in its place and patched in its directory entry."""

import os
import shutil
from pathlib import Path

import bounded

from .batch import dos_text
from .errors import MachineError
from .host import need

ROOT = Path(__file__).resolve().parent.parent.parent
REAL_DOS = Path(os.environ.get('SUITE_REAL_DOS', ROOT.parent / 'shared' / 'real-dos'))
SECTOR = 512
HEADS, SECTORS_PER_TRACK = 16, 63
PARTITION_START = SECTORS_PER_TRACK
BLANK = '!'
# The boot floppy's own files that the harness replaces or leaves out.
REPLACED = ('AUTOEXEC.BAT', 'CONFIG.SYS', 'README.TXT')


class KernelMissing(MachineError):
    """A kernel's floppy is not where the tests look for it."""


def kernel_floppy(name):
    """The path of the boot floppy name ('freedos.img', 'msdos4.img'), else
    KernelMissing saying where it was looked for."""
    path = REAL_DOS / name
    if not path.is_file():
        raise KernelMissing(f'{path} is missing: the real DOS kernels are not in this clone '
                            f'(they belong in ../shared/real-dos/ beside it; SUITE_REAL_DOS names another folder)')
    return path


def kernels_missing():
    """Why the real kernels cannot run here (their floppies are missing), or
    None when both are there."""
    for name in ('freedos.img', 'msdos4.img'):
        try:
            kernel_floppy(name)
        except KernelMissing as missing:
            return str(missing)
    return None


def _mtools_env():
    return dict(os.environ, MTOOLS_SKIP_CHECK='1', MTOOLS_NO_VFAT='1', MTOOLSRC='/dev/null')


def _tool(argv, what):
    done = bounded.run([str(a) for a in argv], timeout=60, capture_output=True, env=_mtools_env())
    if done.returncode:
        raise MachineError(f'{what} failed: {" ".join(map(str, argv))}\n'
                           f'{(done.stdout + done.stderr).decode(errors="replace")}')
    return done.stdout


def _mtool(name, *argv):
    return _tool([need(name, 'to reach a DOS disk image (Debian package mtools)'), *argv], name)


def _chs(lba):
    cylinder, rest = divmod(lba, HEADS * SECTORS_PER_TRACK)
    head, sector = divmod(rest, SECTORS_PER_TRACK)
    cylinder = min(cylinder, 1023)
    return bytes([head, ((cylinder >> 2) & 0xC0) | (sector + 1), cylinder & 0xFF])


def hard_disk(path, cylinders=16):
    """A new hard disk image of cylinders (8 MiB for 16), one empty FAT16
    partition on it; its size in sectors."""
    total = cylinders * HEADS * SECTORS_PER_TRACK
    size = total - PARTITION_START
    with open(path, 'wb') as disk:
        disk.truncate(total * SECTOR)
    _tool([need('mkfs.fat', 'to make a DOS disk image (Debian package dosfstools)'), '-F', '16', '-s', '2', '-R', '1',
           '-a', '-h', PARTITION_START, '--offset', PARTITION_START, '-g', f'{HEADS}/{SECTORS_PER_TRACK}',
           '-n', 'SUITE', '-i', '12345678', path, size // 2], 'mkfs.fat')
    entry = (b'\x80' + _chs(PARTITION_START) + b'\x04' + _chs(total - 1)
             + PARTITION_START.to_bytes(4, 'little') + size.to_bytes(4, 'little'))
    with open(path, 'r+b') as disk:
        disk.seek(PARTITION_START * SECTOR + 3)
        disk.write(b'MSDOS4.0')
        disk.seek(446)
        disk.write(entry + bytes(48) + b'\x55\xaa')
    return total


def _partition(image):
    return f'{image}@@{PARTITION_START * SECTOR}'


def _on_disk(path):
    return '/'.join(part.replace(' ', BLANK) for part in path.split('/'))


def _entry_name(part):
    stem, _, extension = part.upper().partition('.')
    return (stem.ljust(8) + extension.ljust(3)).encode('cp437')


def fill(image, files, folders):
    """{path with '/': bytes} and folders onto the partition of image."""
    spec = _partition(image)
    made = set()
    with_blank = set()
    for path in sorted(set(folders) | {p.rsplit('/', 1)[0] for p in files if '/' in p}):
        parts = path.split('/')
        for depth in range(1, len(parts) + 1):
            folder = '/'.join(parts[:depth])
            if folder.upper() not in made:
                _mtool('mmd', '-i', spec, '::/' + _on_disk(folder))
                made.add(folder.upper())
    staged = Path(f'{image}.file')
    try:
        for path, data in files.items():
            staged.write_bytes(data)
            _mtool('mcopy', '-o', '-i', spec, staged, '::/' + _on_disk(path))
    finally:
        staged.unlink(missing_ok=True)
    for path in [*folders, *files]:
        with_blank.update(part for part in path.split('/') if ' ' in part)
    if with_blank:
        os.replace(_patched(image, with_blank, lambda p: p.replace(' ', BLANK), lambda p: p), image)


def _patched(image, names, there, back):
    """A copy of image whose directory entries of names (parts of paths) have
    there(part) for back(part); the copy's path."""
    raw = Path(image).read_bytes()
    for part in names:
        raw = raw.replace(_entry_name(there(part)), _entry_name(back(part)))
    copy = Path(f'{image}.names')
    copy.write_bytes(raw)
    return copy


def read_back(image, into, named=()):
    """(files, folders) of the partition of image, paths with '/', as DOS
    names them, copied out into the folder into. named: paths that may hold
    names with a blank, which mtools cannot copy out as they are."""
    into = Path(into)
    into.mkdir(parents=True, exist_ok=True)
    with_blank = {part for path in named for part in path.split('/') if ' ' in part}
    source = _patched(image, with_blank, lambda p: p, lambda p: p.replace(' ', BLANK)) if with_blank else image
    try:
        _mtool('mcopy', '-s', '-n', '-m', '-i', _partition(source), '::*', f'{into}/')
    finally:
        if source != image:
            Path(source).unlink()
    files, folders = {}, set()
    for folder, subfolders, names in os.walk(into):
        here = Path(folder).relative_to(into)
        # DOS keeps its names in capitals; mtools gives some in small letters.
        folders.update((here / name).as_posix().replace(BLANK, ' ').upper() for name in subfolders)
        files.update({(here / name).as_posix().replace(BLANK, ' ').upper(): (Path(folder) / name).read_bytes()
                      for name in names})
    return files, folders


def boot_floppy(path, base, config_sys, autoexec, extra=None):
    """The kernel's floppy base copied to path with the harness's CONFIG.SYS
    and AUTOEXEC.BAT (lists of lines) and the files extra {name: bytes}."""
    shutil.copyfile(base, path)
    os.chmod(path, 0o644)
    mdel = need('mdel', 'to reach a DOS disk image (Debian package mtools)')
    for name in REPLACED:  # a floppy without one of them is fine
        bounded.run([mdel, '-i', str(path), f'::/{name}'], timeout=60, capture_output=True, env=_mtools_env())
    staged = Path(f'{path}.file')
    try:
        for name, data in {'CONFIG.SYS': dos_text(config_sys), 'AUTOEXEC.BAT': dos_text(autoexec),
                           **(extra or {})}.items():
            staged.write_bytes(data)
            _mtool('mcopy', '-o', '-i', path, staged, f'::/{name}')
    finally:
        staged.unlink(missing_ok=True)


def blank_floppy(path, folders=()):
    """A new 1.44 MB floppy image at path holding the folders, for B:."""
    Path(path).unlink(missing_ok=True)
    _mtool('mformat', '-C', '-f', '1440', '-v', 'SUITE', '-i', path, '::')
    for folder in folders:
        _mtool('mmd', '-i', path, f'::/{folder}')


def floppy_file(image, name):
    """A file of the floppy image (the root directory's name), as bytes."""
    return _mtool('mcopy', '-n', '-i', image, f'::/{name}', '-')
