#!/usr/bin/env python3
"""What a program of the dos build costs on a 4.77 MHz PC/XT, in 8088 clocks.

The machine code runs on unicorn (Debian's python3-unicorn); each instruction
it executes is priced by a model of the 8088:

- The execution unit (EU) takes the clocks of Intel's 8086 tables: the
  instruction's base clocks, the effective address's calculation (5 to 12),
  2 more for a segment prefix, a rep string's 9 plus its clocks a repetition.
  On the 8088 each word transfer to or from memory is two bus cycles: 4
  clocks more per word operand moved (a PUSH 15 rather than 11, a MOV AX,[BX]
  17 rather than 13).
- The bus interface unit (BIU) fetches the instruction stream one byte per
  4-clock bus cycle into a 4-byte queue whenever the bus is free. An
  instruction starts when its last byte is in the queue; its memory operands
  take the bus for 4 clocks a byte at the end of its EU clocks, so that the
  BIU prefetches only in the clocks before them (and a bus cycle under way
  finishes first). A taken jump, a call, a return or an interrupt empties the
  queue: the fetch starts again at the target once the EU's clocks are over.
- INT 21h is counted apart: MS-DOS's own work is not the program's, so the
  call costs no clocks here (its queue emptied, as on the return from it)
  and each request is counted by its function number.

Its MS-DOS is a stub: the program is loaded at segment FFFF (its code above
the first megabyte, where real mode reaches without the wrap of an 8088), so
that the first megabyte holds the memory image given, untouched but for the
program segment prefix's first 16 bytes at FFFF0 (of which only its memory
top, FFFF2, differs from what was there). Standard output is a file (or a
device, when asked); its bytes, each write of them, the console's and every
request are kept.

Used by tools/bench_dos.py (make bench) and tests/emulated/test_clock_model.py.
"""

import subprocess
import sys
from collections import Counter
from dataclasses import dataclass, field
from pathlib import Path

try:
    import unicorn
except ImportError:  # Debian's package, when the Python running is not Debian's own
    sys.path.append("/usr/lib/python3/dist-packages")
    import unicorn
from unicorn import x86_const as X

MEGAHERTZ = 4.77
PROGRAM_SEGMENT = 0xFFFF
PROGRAM_BASE = PROGRAM_SEGMENT * 16
MEMORY_TOP = 0x0FFF   # the prefix's word at 2: 1000h paragraphs, the most a .COM takes

# Effective-address clocks by ModRM r/m, without and with a displacement
# (mod 0 r/m 6 is a displacement alone: 6).
_EA = [(7, 11), (8, 12), (8, 12), (7, 11), (5, 9), (5, 9), (5, 9), (5, 9)]

PLAIN, COND, JUMP, REP, SHIFT_CL, DOS, STOP = range(7)


@dataclass
class Op:
    """One instruction, priced: EU clocks (8088), the bytes its operands move
    on the bus, and how the queue fares."""
    length: int
    clocks: int
    bus_bytes: int = 0
    kind: int = PLAIN
    other: int = 0          # COND: the clocks when not taken; REP, SHIFT_CL: the clocks a repetition
    per_bytes: int = 0      # REP: the bus bytes a repetition
    text: str = ""


class NotAn8086Instruction(Exception):
    pass


def decode(code: bytes) -> Op:
    """The price of the instruction at the start of `code`."""
    i, seg, rep = 0, 0, None
    while code[i] in (0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3):
        if code[i] in (0xF2, 0xF3):
            rep = code[i]
        elif code[i] != 0xF0:
            seg = 2
        i += 1
    op = code[i]
    i += 1
    length_before_modrm = i

    def modrm():
        """(is memory, EA clocks, reg field, length of ModRM and displacement)."""
        m = code[i]
        mod, reg, rm = m >> 6, (m >> 3) & 7, m & 7
        if mod == 3:
            return False, 0, reg, 1
        if mod == 0:
            return (True, 6, reg, 3) if rm == 6 else (True, _EA[rm][0], reg, 1)
        return True, _EA[rm][1], reg, 2 if mod == 1 else 3

    def priced(base, transfers, word, length, kind=PLAIN, other=0, stack=False):
        size = 2 if (word or stack) else 1
        return Op(length, base + 4 * transfers * (size - 1), transfers * size, kind, other)

    def rm_op(reg_clocks, mem_clocks, transfers, word, extra=0):
        mem, ea, _, n = modrm()
        length = length_before_modrm + n + extra
        if not mem:
            return priced(reg_clocks, 0, word, length)
        return priced(mem_clocks + ea + seg, transfers, word, length)

    w = op & 1
    if op < 0x40 and op & 7 < 6:                      # ADD OR ADC SBB AND SUB XOR CMP
        cmp = (op >> 3) == 7
        form = op & 7
        if form == 4:
            return priced(4, 0, False, i + 1)
        if form == 5:
            return priced(4, 0, True, i + 2)
        if form < 2:                                   # into r/m
            return rm_op(3, 9 if cmp else 16, 1 if cmp else 2, w)
        return rm_op(3, 9, 1, w)
    if op in (0x06, 0x0E, 0x16, 0x1E):
        return priced(10, 1, True, i, stack=True)
    if op in (0x07, 0x17, 0x1F):
        return priced(8, 1, True, i, stack=True)
    if op in (0x27, 0x2F):
        return priced(4, 0, False, i)
    if op in (0x37, 0x3F):
        return priced(8, 0, False, i)
    if 0x40 <= op <= 0x4F:
        return priced(2, 0, True, i)
    if 0x50 <= op <= 0x57:
        return priced(11, 1, True, i, stack=True)
    if 0x58 <= op <= 0x5F:
        return priced(8, 1, True, i, stack=True)
    if 0x70 <= op <= 0x7F:
        return Op(i + 1, 16, kind=COND, other=4)
    if 0x80 <= op <= 0x83:
        cmp = modrm()[2] == 7
        return rm_op(4, 10 if cmp else 17, 1 if cmp else 2, w, extra=2 if op == 0x81 else 1)
    if op in (0x84, 0x85):
        return rm_op(3, 9, 1, w)
    if op in (0x86, 0x87):
        return rm_op(4, 17, 2, w)
    if op in (0x88, 0x89):
        return rm_op(2, 9, 1, w)
    if op in (0x8A, 0x8B):
        return rm_op(2, 8, 1, w)
    if op == 0x8C:
        return rm_op(2, 9, 1, True)
    if op == 0x8E:
        return rm_op(2, 8, 1, True)
    if op == 0x8D:
        mem, ea, _, n = modrm()
        return Op(i + n, 2 + ea)
    if op == 0x8F:
        return rm_op(8, 17, 2, True)
    if op == 0x90:
        return Op(i, 3)
    if 0x91 <= op <= 0x97:
        return Op(i, 3)
    if op == 0x98:
        return Op(i, 2)
    if op == 0x99:
        return Op(i, 5)
    if op == 0x9A:
        return priced(28, 2, True, i + 4, JUMP, stack=True)
    if op == 0x9B:
        return Op(i, 3)
    if op == 0x9C:
        return priced(10, 1, True, i, stack=True)
    if op == 0x9D:
        return priced(8, 1, True, i, stack=True)
    if op in (0x9E, 0x9F):
        return Op(i, 4)
    if 0xA0 <= op <= 0xA3:
        return priced(10 + seg, 1, w, i + 2)
    if op in (0xA8, 0xA9):
        return priced(4, 0, w, i + 1 + w)
    if 0xA4 <= op <= 0xAF:                             # MOVS CMPS STOS LODS SCAS
        once, again, transfers = {0xA4: (18, 17, 2), 0xA6: (22, 22, 2), 0xAA: (11, 10, 1), 0xAC: (12, 13, 1),
                                  0xAE: (15, 15, 1)}[op & ~1]
        size = 1 + w
        if rep is None:
            return Op(i, once + seg + 4 * transfers * (size - 1), transfers * size)
        return Op(i, 9 + seg, 0, REP, again + 4 * transfers * (size - 1), transfers * size)
    if 0xB0 <= op <= 0xBF:
        return Op(i + (2 if op >= 0xB8 else 1), 4)
    if op in (0xC2, 0xC3):
        return priced(20 if op == 0xC2 else 16, 1, True, i + (2 if op == 0xC2 else 0), JUMP, stack=True)
    if op in (0xC4, 0xC5):
        return rm_op(16, 16, 2, True)
    if op in (0xC6, 0xC7):
        return rm_op(4, 10, 1, w, extra=1 + w)
    if op in (0xCA, 0xCB):
        return priced(25 if op == 0xCA else 26, 2, True, i + (2 if op == 0xCA else 0), JUMP, stack=True)
    if op == 0xCC:
        return priced(52, 5, True, i, JUMP, stack=True)
    if op == 0xCD:
        if code[i] == 0x21:
            return Op(i + 1, 0, kind=DOS)
        return priced(51, 5, True, i + 1, JUMP, stack=True)
    if op == 0xCF:
        return priced(32, 3, True, i, JUMP, stack=True)
    if 0xD0 <= op <= 0xD3:
        mem, ea, _, n = modrm()
        if op <= 0xD1:
            return priced(15 + ea + seg, 2, w, i + n) if mem else Op(i + n, 2)
        base = priced(20 + ea + seg, 2, w, i + n) if mem else Op(i + n, 8)
        base.kind, base.other = SHIFT_CL, 4
        return base
    if op == 0xD4:
        return Op(i + 1, 83)
    if op == 0xD5:
        return Op(i + 1, 60)
    if op == 0xD7:
        return Op(i, 11 + seg, 1)
    if op == 0xE0:
        return Op(i + 1, 19, kind=COND, other=5)
    if op == 0xE1:
        return Op(i + 1, 18, kind=COND, other=6)
    if op == 0xE2:
        return Op(i + 1, 17, kind=COND, other=5)
    if op == 0xE3:
        return Op(i + 1, 18, kind=COND, other=6)
    if 0xE4 <= op <= 0xE7:
        return priced(10, 1, w, i + 1)
    if op == 0xE8:
        return priced(19, 1, True, i + 2, JUMP, stack=True)
    if op in (0xE9, 0xEA, 0xEB):
        return Op(i + {0xE9: 2, 0xEA: 4, 0xEB: 1}[op], 15, kind=JUMP)
    if 0xEC <= op <= 0xEF:
        return priced(8, 1, w, i)
    if op == 0xF4:
        return Op(i, 2, kind=STOP)
    if op in (0xF5, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD):
        return Op(i, 2)
    if op in (0xF6, 0xF7):
        reg = modrm()[2]
        if reg == 0:
            return rm_op(5, 11, 1, w, extra=1 + w)
        if reg in (2, 3):
            return rm_op(3, 16, 2, w)
        # MUL IMUL DIV IDIV: the middle of Intel's ranges.
        reg_clocks = {4: (73, 126), 5: (89, 141), 6: (85, 153), 7: (107, 175)}[reg][w]
        return rm_op(reg_clocks, reg_clocks + 6, 1, w)
    if op in (0xFE, 0xFF):
        mem, ea, reg, n = modrm()
        length = i + n
        if reg in (0, 1):
            return priced(15 + ea + seg, 2, w, length) if mem else Op(length, 3)
        if op == 0xFF and reg == 2:
            return priced(21 + ea + seg, 2, True, length, JUMP) if mem else priced(16, 1, True, length, JUMP)
        if op == 0xFF and reg == 3 and mem:
            return priced(37 + ea + seg, 4, True, length, JUMP)
        if op == 0xFF and reg == 4:
            return priced(18 + ea + seg, 1, True, length, JUMP) if mem else Op(length, 11, kind=JUMP)
        if op == 0xFF and reg == 5 and mem:
            return priced(24 + ea + seg, 2, True, length, JUMP)
        if op == 0xFF and reg == 6:
            return priced(16 + ea + seg, 2, True, length) if mem else priced(11, 1, True, length, stack=True)
    raise NotAn8086Instruction(code[:8].hex())


class Clock8088:
    """The EU and the BIU's queue, instruction by instruction."""

    def __init__(self):
        self.time = 0       # when the EU is done with the instruction before
        self.bus = 0        # when the BIU's next fetch cycle may start
        self.queue = []     # when each prefetched byte is (or was) in the queue
        self.empty = False  # after a jump: what was prefetched is thrown away

    def _prefetch(self, until):
        """The bytes the BIU fetches in the bus cycles that end by `until`."""
        queue, bus = self.queue, self.bus
        while bus + 4 <= until:
            if len(queue) == 4:
                bus = until     # full: the BIU waits for the EU to take a byte
                break
            bus += 4
            queue.append(bus)
        self.bus = bus

    def step(self, length, clocks, bus_bytes, jumps):
        """Runs one instruction (or one repetition of a string instruction,
        `length` 0); gives its clocks, from the end of the one before."""
        before = self.time
        self._prefetch(before)
        ready = before
        queue = self.queue
        for _ in range(length):
            if queue:
                arrived = queue.pop(0)
            else:
                self.bus += 4   # the cycle under way, or one started now
                arrived = self.bus
            ready = max(ready, arrived)
        end = ready + clocks
        if bus_bytes:
            memory_from = end - 4 * bus_bytes
            self._prefetch(memory_from)
            memory_from = max(memory_from, self.bus)
            end = memory_from + 4 * bus_bytes
            self.bus = end
        if jumps:
            self._prefetch(end)
            if self.bus < end:
                self.bus += 4   # the fetch under way finishes, for nothing
            self.queue = []
        self.time = end
        return end - before


class Pricer:
    """Prices the instructions in the order they run, given each one's address
    as it starts: a jump is taken when the next address is not the one after
    it; a rep string instruction starts once and then comes again for each
    repetition (and once more when CX is 0 at its start). `charge` gets the
    address and clocks of each."""

    def __init__(self, charge):
        self.clock = Clock8088()
        self.charge = charge
        self.pending = None     # (op, address) of the instruction not yet priced

    def _step(self, address, length, clocks, bus_bytes=0, jumps=False):
        self.charge(address, self.clock.step(length, clocks, bus_bytes, jumps))

    def _settle(self, next_address):
        op, at = self.pending
        self.pending = None
        if op.kind == COND:
            taken = next_address != at + op.length
            self._step(at, op.length, op.clocks if taken else op.other, 0, taken)
        elif op.kind != REP:
            self._step(at, op.length, op.clocks, op.bus_bytes, op.kind == JUMP)

    def at(self, address, op, cx):
        if self.pending is not None:
            if self.pending[0].kind == REP and self.pending[1] == address:
                if cx:
                    self._step(address, 0, op.other, op.per_bytes)
                return
            self._settle(address)
        if op.kind == REP:
            self._step(address, op.length, op.clocks)
            if cx:
                self._step(address, 0, op.other, op.per_bytes)
        elif op.kind == SHIFT_CL:
            op = Op(op.length, op.clocks + op.other * (cx & 0xFF), op.bus_bytes)
        elif op.kind == DOS:
            clock = self.clock
            clock.queue, clock.bus = [], max(clock.bus, clock.time)
            return
        self.pending = (op, address)

    def finish(self):
        if self.pending is not None:
            self._settle(self.pending[1] + self.pending[0].length)

    @property
    def clocks(self):
        return self.clock.time


@dataclass
class Run:
    """What a program's run did and cost."""
    clocks: int = 0
    instructions: int = 0
    stdout: bytes = b""
    console: bytes = b""
    exit_code: int = None
    requests: Counter = field(default_factory=Counter)   # INT 21h functions
    by_region: Counter = field(default_factory=Counter)  # clocks by the region of the code
    reads: list = None      # (address, size) of each read of the first megabyte by the traced code
    writes: list = field(default_factory=list)           # the bytes of each write to standard output

    @property
    def seconds(self):
        return self.clocks / (MEGAHERTZ * 1e6)


def symbols(elf: Path):
    """(address, name, global) of the program's code symbols, sorted."""
    listing = subprocess.run(["nm", "-n", str(elf)], capture_output=True, text=True, check=True).stdout
    found = []
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tT":
            found.append((int(fields[0], 16), fields[2], fields[1] == "T"))
    return found


def _machine():
    uc = unicorn.Uc(unicorn.UC_ARCH_X86, unicorn.UC_MODE_16)
    uc.mem_map(0, 0x110000)
    return uc


class Machine:
    """A .COM program on unicorn with the stub MS-DOS, priced by Clock8088."""

    def __init__(self, com: bytes, memory: bytes = b"", region=None, traced=None, output_device=False):
        """`memory` goes to the first megabyte from 0 on; `region` names the
        region of a code offset (clocks are summed by region); `traced`, a
        range of code offsets, has its reads of the first megabyte recorded;
        with `output_device` standard output is a character device (the
        console's kind), not a file."""
        self.uc = _machine()
        self.uc.mem_write(0, memory[:0x100000])
        self.com = com
        self.region = region
        self.traced = traced
        self.output_device = output_device
        self.cache = {}

    def memory(self) -> bytes:
        """The first megabyte as it is now."""
        return bytes(self.uc.mem_read(0, 0x100000))

    def _load(self, tail: str):
        uc = self.uc
        prefix = bytearray(256)
        prefix[0:2] = b"\xcd\x20"
        prefix[2:4] = MEMORY_TOP.to_bytes(2, "little")
        # No environment (segment 0); the command tail at 80h.
        encoded = tail.encode("cp437")
        prefix[0x80] = len(encoded)
        prefix[0x81:0x81 + len(encoded) + 1] = encoded + b"\r"
        uc.mem_write(PROGRAM_BASE, bytes(prefix))
        uc.mem_write(PROGRAM_BASE + 0x100, self.com)
        for register in (X.UC_X86_REG_CS, X.UC_X86_REG_DS, X.UC_X86_REG_ES, X.UC_X86_REG_SS):
            uc.reg_write(register, PROGRAM_SEGMENT)
        uc.reg_write(X.UC_X86_REG_SP, 0xFFFE)

    def _dos(self, run: Run):
        """The request in AH, answered as MS-DOS would for a run to a file."""
        uc = self.uc
        ax, bx, cx, dx = (uc.reg_read(r) for r in (X.UC_X86_REG_AX, X.UC_X86_REG_BX, X.UC_X86_REG_CX,
                                                   X.UC_X86_REG_DX))
        function = ax >> 8
        run.requests[function] += 1
        result = {}
        if function == 0x4C:
            run.exit_code = ax & 0xFF
            uc.emu_stop()
            return
        if function == 0x40:
            data = bytes(uc.mem_read(uc.reg_read(X.UC_X86_REG_DS) * 16 + dx, cx))
            if bx == 1:
                run.stdout += data
                run.writes.append(data)
            else:
                run.console += data
            result[X.UC_X86_REG_AX] = cx
        elif function == 0x44:
            # A file on C:; the console.
            result[X.UC_X86_REG_DX] = 0x0002 if bx == 1 and not self.output_device else 0x80D3
        elif function in (0x3D, 0x3C):
            result[X.UC_X86_REG_AX] = 5
        elif function == 0x42:
            # Standard output's place: a run's start asks it so that a break can cut back to it.
            moved = (cx << 16 | dx) + (len(run.stdout) if ax & 0xFF == 1 else 0)
            result.update({X.UC_X86_REG_AX: moved & 0xFFFF, X.UC_X86_REG_DX: moved >> 16})
        elif function == 0x30:
            result[X.UC_X86_REG_AX] = 0x0005                           # MS-DOS 5.0
        elif function == 0x2C:
            result.update({X.UC_X86_REG_CX: 0x0C00, X.UC_X86_REG_DX: 0x0000})
        elif function == 0x2A:
            result.update({X.UC_X86_REG_CX: 1990, X.UC_X86_REG_DX: 0x0101, X.UC_X86_REG_AX: 0x2A01})
        elif function not in (0x25, 0x4A, 0x3E):
            raise RuntimeError(f"the stub MS-DOS has no request {function:02X}h")
        for register, value in result.items():
            uc.reg_write(register, value)
        uc.reg_write(X.UC_X86_REG_EFLAGS, uc.reg_read(X.UC_X86_REG_EFLAGS) & ~1)

    def run(self, tail: str, limit: int = 100_000_000) -> Run:
        uc = self.uc
        self._load(tail)
        run = Run(reads=[] if self.traced else None)
        region, by_region = self.region, run.by_region

        def charge(offset, clocks):
            by_region[region(offset)] += clocks

        pricer = Pricer(charge if region else lambda offset, clocks: None)
        cache = self.cache
        read, register = uc.mem_read, uc.reg_read
        cx = X.UC_X86_REG_CX

        def on_code(uc_, address, size, _):
            offset = address - PROGRAM_BASE
            op = cache.get(offset)
            if op is None:
                op = cache[offset] = decode(bytes(read(address, 8)))
            run.instructions += 1
            if op.kind == STOP:
                uc_.emu_stop()
            pricer.at(offset, op, register(cx) if op.kind in (REP, SHIFT_CL) else 0)

        def on_interrupt(uc_, number, _):
            if number != 0x21:
                raise RuntimeError(f"INT {number:02X}h")
            self._dos(run)

        hooks = [uc.hook_add(unicorn.UC_HOOK_CODE, on_code), uc.hook_add(unicorn.UC_HOOK_INTR, on_interrupt)]
        if self.traced:
            low, high = self.traced

            split = [0]

            def on_read(uc_, access, address, size, value, _):
                # A word read across a 4 KiB page is reported once whole, then
                # as unicorn splits it: two aligned words, one byte each of the
                # word's own and one not read at all.
                if split[0]:
                    split[0] -= 1
                    return
                if size == 2 and address & 0xFFF == 0xFFF:
                    split[0] = 2
                # (IP is where the block of translated code began: the traced
                # range holds whole blocks of its own code.)
                if low <= uc_.reg_read(X.UC_X86_REG_IP) < high:
                    run.reads.append((address, size))
            hooks.append(uc.hook_add(unicorn.UC_HOOK_MEM_READ, on_read, begin=0, end=0xFFFFF))
        try:
            uc.emu_start(PROGRAM_BASE + 0x100, 0x200000, count=limit)
        finally:
            for hook in hooks:
                uc.hook_del(hook)
        pricer.finish()
        run.clocks = pricer.clocks
        if run.exit_code is None:
            raise RuntimeError(f"the program did not end within {limit} instructions")
        return run


def run_code(code: bytes, registers=None, memory: bytes = b"") -> int:
    """Clocks of a piece of machine code alone, from an empty queue to its last
    instruction's end: the model's own check (tests/bench). Its segment is at
    10000h, `memory` at 20000h."""
    uc = _machine()
    base = 0x10000
    uc.mem_write(0x20000, memory)
    uc.mem_write(base, code)
    for register in (X.UC_X86_REG_CS, X.UC_X86_REG_DS, X.UC_X86_REG_ES, X.UC_X86_REG_SS):
        uc.reg_write(register, base >> 4)
    for name, value in (registers or {}).items():
        uc.reg_write(getattr(X, f"UC_X86_REG_{name}"), value)
    pricer = Pricer(lambda address, clocks: None)
    uc.hook_add(unicorn.UC_HOOK_CODE, lambda uc_, address, size, _: pricer.at(
        address, decode(bytes(uc_.mem_read(address, 8))), uc_.reg_read(X.UC_X86_REG_CX)))
    uc.emu_start(base, base + len(code))
    pricer.finish()
    return pricer.clocks
