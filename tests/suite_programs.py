"""The suite's programs as programs.list names them, in its order: what every
tool and test that goes through all of the programs reads (the build reads the
same list). Each program's texts module (tests/<module>.py) describes it to the
shared tables in PROGRAM_TEXTS, a dict keyed by the Linux name."""

import importlib
from pathlib import Path
from typing import NamedTuple

LIST = Path(__file__).resolve().parent.parent / "programs.list"


class Program(NamedTuple):
    name: str      # the Linux program: kalvorn
    dos_name: str  # the MS-DOS one: KALVORN (KALVORN.COM)
    folder: str    # the source folder whose library holds it
    texts: str     # its texts module
    com_kib: str   # the most KiB its .COM file may take
    memory_kib: str  # the most KiB of memory it may need
    summary: str     # what it does, as the documents' lists of the programs say

    def texts_entry(self):
        """What the program's texts module says of it for the shared tables."""
        module = importlib.import_module(self.texts)
        entries = getattr(module, "PROGRAM_TEXTS", {})
        if self.name not in entries:
            raise LookupError(f"tests/{self.texts}.py has no PROGRAM_TEXTS entry for {self.name}")
        return entries[self.name]


def read_programs(path=LIST):
    programs = []
    for line in path.read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            programs.append(Program(*line.split(None, 6)))
    return tuple(programs)


PROGRAMS = read_programs()
