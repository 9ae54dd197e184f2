"""The stack each .COM program of the dos build uses, measured: the program
runs on the emulated CPU of tools/clock8088.py with its stack filled with a
pattern first, and after each case the lowest word the run changed is its
deepest use. Every case's depth and the margin the linker script keeps
(StackMargin, for a break's path, the hardware interrupts and MS-DOS's own
pushes, which no case here sees) must fit the stack it gives (StackSize):
a change that deepens the stack fails here before it fails on a PC."""

import os
import subprocess
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import clock8088  # noqa: E402
from unicorn import x86_const as X  # noqa: E402

DOS_DIR = Path(os.environ.get("SUITE_DOS_DIR", ROOT / "build" / "dos"))
PATTERN = b"\xa5\x5a"
# ZEMBRIX's memory: words, a long one among them, from 1000h on.
MEMORY = bytes(0x1000) + b"\0Hello\0memory's-words\xff" + b"Long" * 40 + b"\0\x84\x94bc\0" + bytes(0x100)
CARRY = 1

# (program, command tail as MS-DOS gives it, requests the stub refuses)
CASES = [
    ("ZEMBRIX", "", ()),
    ("ZEMBRIX", " /?", ()),
    ("ZEMBRIX", " /b /o 0 1FFF", ()),
    ("ZEMBRIX", " 0FF0 10FF", ()),
    ("ZEMBRIX", " /s /m3 1000 10FF", ()),
    ("ZEMBRIX", " /m$10 /o 1000 10FF", ()),
    ("ZEMBRIX", " /x 0 1", ()),
    ("ZEMBRIX", " /m99 0 1", ()),
    ("ZEMBRIX", " G 1", ()),
    ("ZEMBRIX", " 2 1", ()),
    ("KALVORN", "", ()),
    ("KALVORN", " /?", ()),
    ("KALVORN", " 1", ()),
    ("KALVORN", " -32000", ()),
    ("KALVORN", " 32000", ()),
    ("KALVORN", " 5", (0x2B,)),
    ("KALVORN", " x", ()),
    ("FENDRAK", "", ()),
    ("FENDRAK", ' "My dir"', ()),
    ("FENDRAK", " SUB", (0x3A,)),
    ("MOSSIRK", "", ()),
    ("MOSSIRK", r" D:\GAMES", ()),
    ("MOSSIRK", r" D:\GAMES", (0x3B,)),
    ("MOSSIRK", " Q:", (0x0E,)),
]


class Machine(clock8088.Machine):
    """The clock model's stub MS-DOS, with the directory and date requests
    answered too: done, or refused (path not found) when named."""

    def __init__(self, com, refused):
        super().__init__(com, MEMORY)
        self.refused = refused

    def _dos(self, run):
        uc = self.uc
        function = uc.reg_read(X.UC_X86_REG_AX) >> 8
        answers = {0x2B: 0, 0x3A: 0, 0x3B: 0, 0x0E: 26, 0x19: 2, 0x47: 0}
        if function not in answers:
            return super()._dos(run)
        run.requests[function] += 1
        flags = uc.reg_read(X.UC_X86_REG_EFLAGS) & ~CARRY
        if function in self.refused:
            uc.reg_write(X.UC_X86_REG_AX, 0xFF if function == 0x2B else 3)
            flags |= CARRY if function in (0x3A, 0x3B) else 0
        else:
            uc.reg_write(X.UC_X86_REG_AX, answers[function])
        uc.reg_write(X.UC_X86_REG_EFLAGS, flags)


def layout(program):
    listing = subprocess.run(["nm", str(DOS_DIR / f"{program}.COM.elf")], capture_output=True, text=True,
                             check=True, timeout=60).stdout
    found = {fields[2]: int(fields[0], 16) for fields in map(str.split, listing.splitlines()) if len(fields) == 3}
    return found["StackTop"], found["StackSize"], found["StackMargin"]


def deepest(program, tail, refused):
    top, size, _ = layout(program)
    machine = Machine((DOS_DIR / f"{program}.COM").read_bytes(), refused)
    bottom = clock8088.PROGRAM_BASE + top - size
    machine.uc.mem_write(bottom, PATTERN * (size // 2))
    run = machine.run(tail, limit=20_000_000)
    stack = bytes(machine.uc.mem_read(bottom, size))
    untouched = next((k for k in range(0, size, 2) if stack[k:k + 2] != PATTERN), size)
    return size - untouched, run


class StackDepth(unittest.TestCase):
    def test_every_case_leaves_the_margin_untouched(self):
        depths = {}
        for program, tail, refused in CASES:
            with self.subTest(program=program, tail=tail, refused=refused):
                used, run = deepest(program, tail, refused)
                _, size, margin = layout(program)
                self.assertEqual(run.exit_code, 0)
                self.assertTrue(run.stdout or run.console, "the run wrote nothing")
                self.assertLessEqual(used + margin, size, f"{used} bytes of the stack used")
                depths[program] = max(depths.get(program, 0), used)
        print("deepest stack use:", ", ".join(f"{p} {d} bytes" for p, d in depths.items()), file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
