"""Drive C: as a run starts it and as it finds it afterwards: files
{path with '/': bytes} and folders, whichever way a machine takes them (a
host folder for DOSBox 0.74, files handed over for DOSBox-X).

C:\\BIN holds the programs (on PATH), C:\\HARNESS the batch files and the
harness's own programs, C:\\OUT the results; the rest is the test's."""

import os
from pathlib import Path

from .batch import harness_files
from .errors import MachineError

OWN = ('HARNESS', 'OUT')


def c_drive(programs_dir, c_drive_files, helpers):
    """(files, folders) C: starts with: every *.COM of programs_dir in BIN, the
    helpers {path: bytes}, the harness's batch files and c_drive_files
    ({'DATA/IN.TXT': b'...', 'EMPTY': None}: files and folders)."""
    files = dict(helpers)
    files.update(harness_files())
    if programs_dir is not None:
        for prog in sorted(Path(programs_dir).iterdir()):
            if prog.is_file() and prog.suffix.upper() == '.COM':
                name = 'BIN/' + prog.name.upper()
                if len(prog.stem) > 8 or name in files:
                    raise MachineError(f'{prog}: not an 8.3 name, or one the harness uses')
                files[name] = prog.read_bytes()
    folders = ['BIN', 'OUT', 'HARNESS']
    for rel, data in (c_drive_files or {}).items():
        parts = rel.replace('\\', '/').strip('/').split('/')
        if rel.startswith(('/', '\\')) or '..' in parts or parts[0].upper() in OWN:
            raise MachineError(f'c_drive_files: {rel!r} is not a place of its own on C:')
        if data is None:
            folders.append('/'.join(parts))
        else:
            files['/'.join(parts)] = bytes(data)
    return files, folders


def write_tree(root, files, folders):
    for folder in folders:
        (root / folder).mkdir(parents=True, exist_ok=True)
    for path, data in files.items():
        (root / path).parent.mkdir(parents=True, exist_ok=True)
        (root / path).write_bytes(data)


def read_tree(root):
    """(files, folders) under root, paths with '/'."""
    files, folders = {}, set()
    for folder, subfolders, names in os.walk(root):
        here = Path(folder).relative_to(root)
        folders.update((here / name).as_posix() for name in subfolders)
        files.update({(here / name).as_posix(): (Path(folder) / name).read_bytes() for name in names})
    return files, folders


def own_part(files, folders):
    """The files and folders of C: but the harness's C:\\HARNESS and C:\\OUT."""
    def ours(path):
        return path.split('/')[0].upper() in OWN
    return ({path: data for path, data in files.items() if not ours(path)},
            {folder for folder in folders if not ours(folder)})
