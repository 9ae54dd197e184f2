"""What a run is given, case by case, and what it gives back: the same on
every machine (the package's docstring describes each field)."""

from collections.abc import Mapping
from dataclasses import dataclass, field

from .errors import MachineError
from .screen import screen_after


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
    rows: int = None
    columns: int = None

    def screen_after(self, text):
        """The screen, the cursor and the cells that text, written to this
        result's screen once cleared, leaves there."""
        if self.rows is None:
            raise MachineError('no screen was taken: the case needs capture_screen=True')
        return screen_after(text, self.rows, self.columns)


@dataclass(eq=False)
class DosRun(Mapping):
    """The results of one start, by case name (run[name]), and what C: held
    after the batch."""
    machine: str
    results: dict
    files: dict = field(default_factory=dict)    # {path with '/': bytes}, C:\HARNESS and C:\OUT left out
    folders: set = field(default_factory=set)    # likewise
    attempts: int = 1                            # starts it took
    seconds: float = 0.0                         # the last start's wall time
    start_seconds: float = None                  # ... its start-up part (DOSBox-X)
    messages: list = field(default_factory=list)  # (case begun or None, log line) (DOSBox-X)
    boot_seconds: float = None                   # from the start to the first case (QEMU)
    case_seconds: dict = field(default_factory=dict)  # each case's wall time, by name (QEMU)
    watch: object = None                         # what QEMU's monitor did (qemu.Watch)

    def __getitem__(self, name):
        return self.results[name]

    def __iter__(self):
        return iter(self.results)

    def __len__(self):
        return len(self.results)
