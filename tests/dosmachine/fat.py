"""FAT images for a DOSBox 0.74 drive that can fill up (Debian's dosfstools
and mtools): mounted with image_drive, read back once the run is over.

fat_image_with_room(path, name, room, kib=360, fill=b'#') -> bytes
    A new image holding one file, name, that fills the disk but for room
    bytes: 'PROG >> D:\\NAME' then has exactly room bytes to write before
    the disk is full.  Returns the bytes the file starts with.
read_fat_file(path, name) -> bytes, no further than the file's clusters go.
fat_file_size(path, name) -> the size its root directory entry records;
set_fat_file_size(path, name, size) writes a new one.
fat_image_faults(path) -> '' for a clean image, else fsck.fat's report.
"""

import os
from pathlib import Path

import bounded

from .errors import MachineError
from .host import need


def _mtools_env():
    # No configuration file and no long names: the images are plain DOS disks.
    return dict(os.environ, MTOOLS_SKIP_CHECK='1', MTOOLS_NO_VFAT='1',
                MTOOLSRC='/dev/null')


def _tool(argv, what, env=None):
    done = bounded.run(argv, timeout=60, capture_output=True, env=env)
    if done.returncode:
        raise MachineError(f'{what} failed: {" ".join(map(str, argv))}\n'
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
    raise MachineError(f'{path}: no file {name} in the root directory')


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
    _tool([need('mkfs.fat', 'to make a FAT image (Debian package dosfstools)'),
           '-C', str(path), str(kib)], 'mkfs.fat')
    size = _fat_capacity(path) - room
    if size < 0:
        raise MachineError(f'{path}: a {kib} KiB image has no room for {room} bytes')
    data = (fill * (size // len(fill) + 1))[:size]
    source = path.with_name(path.name + '.fill')
    source.write_bytes(data)
    try:
        _tool([need('mcopy', 'to fill a FAT image (Debian package mtools)'),
               '-i', str(path), str(source), f'::{name}'], 'mcopy', _mtools_env())
    finally:
        source.unlink()
    return data


def read_fat_file(path, name):
    """The bytes of name (a path on the image, 8.3 parts) in a FAT image."""
    return _tool([need('mcopy', 'to read a FAT image (Debian package mtools)'),
                  '-n', '-i', str(path), f'::{name}', '-'], 'mcopy', _mtools_env())


def fat_image_faults(path):
    """'' when fsck.fat finds the image clean, else its report."""
    argv = [need('fsck.fat', 'to check a FAT image (Debian package dosfstools)'),
            '-n', str(path)]
    done = bounded.run(argv, timeout=60, capture_output=True)
    return '' if done.returncode == 0 else (done.stdout + done.stderr).decode(errors='replace')
