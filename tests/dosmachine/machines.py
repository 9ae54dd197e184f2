"""The DOS machines on offer, by key, and the one way to run cases on any of
them: run(machine, cases, ...) picks the machine's backend."""

from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass

from . import dosbox_074, dosbox_x, qemu
from .errors import MachineError

DOSBOX = '0.74'


@dataclass(frozen=True)
class Machine:
    key: str
    description: str
    backend: object  # the module that runs it
    cputype: str = None
    fpu: str = None
    kernel: str = None  # a real DOS kernel's key in real_dos.KERNELS, booted from its floppy


MACHINES = {m.key: m for m in (
    Machine(DOSBOX, 'DOSBox 0.74', dosbox_074),
    Machine('8086', 'the 8086 (DOSBox-X cputype=8086, fpu=false)', dosbox_x, '8086', 'false'),
    Machine('286', 'the 286 (DOSBox-X cputype=286, fpu=false)', dosbox_x, '286', 'false'),
    Machine('386', 'the 386 without a coprocessor (DOSBox-X cputype=386, fpu=false)', dosbox_x, '386', 'false'),
    Machine('486', 'the 486 with its coprocessor (DOSBox-X cputype=486, fpu=true)', dosbox_x, '486', 'true'),
    Machine('freedos', 'FreeDOS in QEMU (a 486)', qemu, kernel='freedos'),
    Machine('msdos4', 'MS-DOS 4.00 in QEMU (a 486)', qemu, kernel='msdos4'),
    Machine('freedos-8086', 'FreeDOS booted on the 8086 (DOSBox-X cputype=8086)', dosbox_x, '8086', 'false', 'freedos'),
    Machine('msdos4-8086', 'MS-DOS 4.00 booted on the 8086 (DOSBox-X cputype=8086)', dosbox_x, '8086', 'false',
            'msdos4'),
)}
# DOSBox-X's processors: the 8086, the 286, the 386 without a coprocessor, the 486.
PROCESSORS = tuple(key for key, machine in MACHINES.items() if machine.backend is dosbox_x and not machine.kernel)
# The real kernels, each on every machine that boots it.
REAL_KERNELS = tuple(key for key, machine in MACHINES.items() if machine.kernel)


def run(machine, cases, programs_dir=None, **options):
    """The cases run in order on one start of machine (a key of MACHINES): a DosRun."""
    if machine not in MACHINES:
        raise MachineError(f'no machine {machine!r}; there are {", ".join(MACHINES)}')
    chosen = MACHINES[machine]
    return chosen.backend.run(chosen, cases, programs_dir, **options)


def in_parallel(calls):
    """Run {key: (function, keyword arguments)} at once, one thread each;
    {key: return value}, the first failure raised once all have ended."""
    with ThreadPoolExecutor(max_workers=max(1, len(calls))) as pool:
        futures = {key: pool.submit(function, **arguments) for key, (function, arguments) in calls.items()}
        errors = [f.exception() for f in futures.values() if f.exception() is not None]
        if errors:
            raise errors[0]
        return {key: f.result() for key, f in futures.items()}
