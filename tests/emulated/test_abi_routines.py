"""The run-time routines of platform/dos/msp430_abi.S that the translator calls in place of
inline code, run alone on an emulated CPU out of a program of the dos build: each read of the
status register (__msp_sr_*) over every combination of the flags it reads, and the copy of a
Str255 (__msp_copy_256), against what MSP430 and the translated code expect of them."""

import itertools
import os
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import clock8088  # noqa: E402
from clock8088 import X, unicorn  # noqa: E402

DOS_DIR = Path(os.environ.get("SUITE_DOS_DIR", ROOT / "build" / "dos"))
SEGMENT = 0x1000
RETURN = 0xFFF0          # where the routine's RET goes: the run stops there
STACK = 0xFF00
CF, ZF, SF, OF = 0x001, 0x040, 0x080, 0x800
# Set in every FLAGS image the routines see: bit 1 (always 1), PF, AF, DF clear, IF.
OTHER_FLAGS = 0x0002 | 0x0004 | 0x0010 | 0x0200
KEPT = ("BX", "CX", "DX", "SI", "DI", "DS", "SS")
KEPT_BY_SR_READS = KEPT + ("BP",)


def routines():
    """{name: (code offset, .COM bytes)} of the routines asked for, from the programs that link them."""
    found = {}
    for elf in sorted(DOS_DIR.glob("*.COM.elf")):
        com = elf.with_suffix("").read_bytes()
        for address, name, _ in clock8088.symbols(elf):
            found.setdefault(name, (address, com))
    return found


def call(entry, com, registers, memory=()):
    """Runs the routine at `entry` of `com` to its return: (the registers after it, the segment's bytes)."""
    uc = unicorn.Uc(unicorn.UC_ARCH_X86, unicorn.UC_MODE_16)
    uc.mem_map(0, 0x110000)
    base = SEGMENT * 16
    uc.mem_write(base + 0x100, com)
    for offset, data in memory:
        uc.mem_write(base + offset, data)
    uc.mem_write(base + STACK, RETURN.to_bytes(2, "little"))
    for name in ("CS", "DS", "SS"):
        uc.reg_write(getattr(X, f"UC_X86_REG_{name}"), SEGMENT)
    uc.reg_write(X.UC_X86_REG_SP, STACK)
    for name, value in registers.items():
        uc.reg_write(getattr(X, f"UC_X86_REG_{name}"), value)
    # the flags as the code sees them, by its own PUSHF at the return (unicorn's register of
    # them may lag behind the last instruction)
    uc.mem_write(base + RETURN, b"\x9c\xf4")
    uc.emu_start(entry, RETURN + 1, count=100_000)
    names = KEPT_BY_SR_READS + ("AX", "SP", "ES")
    after = {name: uc.reg_read(getattr(X, f"UC_X86_REG_{name}")) for name in names}
    after["SP"] += 2
    sp = base + after["SP"] - 2
    after["FLAGS"] = int.from_bytes(uc.mem_read(sp, 2), "little")
    return after, bytes(uc.mem_read(base, 0x10000))


class StatusRegisterReads(unittest.TestCase):
    # (entry, what 8086's CF holds there, whether V is OF) -> MSP430's C of the flags
    ENTRIES = {"__msp_sr_direct": lambda f: bool(f & CF),
               "__msp_sr_inverted": lambda f: not f & CF,
               "__msp_sr_notz": lambda f: not f & ZF}

    @classmethod
    def setUpClass(cls):
        cls.found = routines()

    def test_every_flag_combination_gives_msp430s_sr_and_keeps_the_flags_and_registers(self):
        registers = {"BX": 0x1234, "CX": 0x5678, "DX": 0x9ABC, "SI": 0xDEF0, "DI": 0x0FED, "BP": 0x4321, "AX": 0xFFFF}
        for entry, carry in self.ENTRIES.items():
            if entry not in self.found:
                self.skipTest(f"{entry} is in no program of {DOS_DIR}: make dos first")
            address, com = self.found[entry]
            for bits in itertools.product((0, 1), repeat=4):
                flags = OTHER_FLAGS | sum(f for f, b in zip((CF, ZF, SF, OF), bits) if b)
                with self.subTest(entry=entry, flags=f"{flags:04X}"):
                    after, _ = call(address, com, dict(registers, FLAGS=flags))
                    v = bool(flags & OF) and entry != "__msp_sr_notz"   # after AND and BIT, V is 0
                    expected = carry(flags) | bool(flags & ZF) << 1 | bool(flags & SF) << 2 | v << 8
                    self.assertEqual(after["AX"], expected)
                    self.assertEqual(after["FLAGS"] & 0x0FD5, flags & 0x0FD5)
                    self.assertEqual(after["SP"], STACK + 2)
                    for name in KEPT_BY_SR_READS:
                        self.assertEqual(after[name], registers.get(name, SEGMENT), name)


class Str255Copy(unittest.TestCase):
    def test_256_bytes_from_ax_to_bp_in_our_segment_whatever_es_and_every_register_kept(self):
        found = routines()
        if "__msp_copy_256" not in found:
            self.skipTest(f"__msp_copy_256 is in no program of {DOS_DIR}: make dos first")
        address, com = found["__msp_copy_256"]
        block = bytes((7 * k + 3) & 0xFF for k in range(256))
        registers = {"AX": 0x8000, "BP": 0x9001, "BX": 1, "CX": 2, "DX": 3, "SI": 4, "DI": 5, "ES": 0x2345}
        fence = b"\xAA" * 4
        after, seen = call(address, com, registers,
                           [(0x8000, block + b"\x55" * 4), (0x9001 - 4, fence), (0x9001 + 256, fence)])
        self.assertEqual(seen[0x9001:0x9001 + 256], block)
        self.assertEqual(seen[0x9001 - 4:0x9001] + seen[0x9001 + 256:0x9001 + 260], fence * 2)
        self.assertEqual(after["SP"], STACK + 2)
        for name in ("BX", "CX", "DX", "SI", "DI"):
            self.assertEqual(after[name], registers[name], name)


if __name__ == "__main__":
    unittest.main()
