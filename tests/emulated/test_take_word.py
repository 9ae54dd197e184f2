"""The dos build's scan routine, TakeWord (platform/dos/linear_run.S), run in
the real ZEMBRIX.COM on an emulated CPU (tools/clock8088.py's machine): its
results byte for byte the reference scan's, and every byte of the range read
by it once, in ascending order, and nothing else of the first megabyte. A
table of the places its loops change course (runs of one pair, odd and even
ends, 64 KiB boundaries, the megabyte's last byte, words cut and left open),
then random images. It writes the result lines itself: each write of them to
MS-DOS is the one the run time would make, to a file and to a device."""

import os
import random
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
sys.path.insert(0, str(ROOT / "tests"))
import clock8088  # noqa: E402
from zembrix_texts import reference_scan  # noqa: E402

DOS_DIR = Path(os.environ.get("SUITE_DOS_DIR", ROOT / "build" / "dos"))
MEGABYTE = 1 << 20


def scan_routine():
    """The code offsets of TakeWord: from its name to the next global one."""
    found = clock8088.symbols(DOS_DIR / "ZEMBRIX.COM.elf")
    start = next(a for a, name, _ in found if name == "TakeWord")
    return start, min(a for a, _, is_global in found if a > start and is_global)


def image(parts, fill=0):
    """A megabyte of `fill` with each (address, bytes) of `parts` in it."""
    memory = bytearray([fill]) * MEGABYTE
    for address, data in parts:
        memory[address:address + len(data)] = data
    return bytes(memory)


def expected_writes(lines, offsets, device):
    """The writes the run time makes of these result lines: a statement's
    bytes handed on at its end to a device, with offsets at each offset
    (the "$", five digits and ": " of a line) to a file, else as a 128-byte
    buffer fills, the rest at the end."""
    statements = [part for line in lines for part in ((line[:8], line[8:]) if offsets else (line,))]
    if device:
        return statements
    writes, buffer = [], b""
    for i, statement in enumerate(statements):
        for byte in statement:
            buffer += bytes([byte])
            if len(buffer) == 128:
                writes.append(buffer)
                buffer = b""
        if offsets and i % 2 == 0 and buffer:
            writes.append(buffer)
            buffer = b""
    return writes + ([buffer] if buffer else [])


WORDS = b"\0Hello\0ab\0" + b"Zembrix_scans-memory's words\xff" + b"A" * 100 + b"\0tail"
# (what, image parts, start, end, switches)
CASES = [
    ("words after a long run, the run ends odd", [(0x1001, WORDS)], 0x0FF0, 0x1200, ""),
    ("the same from an odd start, offsets", [(0x1001, WORDS)], 0x0FF1, 0x11FF, ""),
    ("runs of a two-byte pattern around words", [(0x2000, b"\0\xff" * 40 + b"Word\0" + b"\x01\x02" * 33 + b"next "
                                                 + b"\x90" * 31 + b"more")], 0x2000, 0x20A0, "/o"),
    ("a run of letters is a word, a run of digits is not", [(0x3000, b"1" * 50 + b"q" * 90 + b"\0" + b"9x" * 30
                                                             + b"\0")], 0x3000, 0x30FF, "/o"),
    ("words across a 64 KiB boundary and the range's end", [(0x1FFF0, b"\0" * 13 + b"Across" + b"\0" * 9 + b"Cut")],
     0x1FFE0, 0x2001A, ""),
    ("a run to the range's end", [(0x5000, b"Words\0")], 0x5000, 0x5400, ""),
    ("a word open at a segment's end, the next segment whole", [(0x1FFFE, b"Hello"), (0x28001, b"Inside")],
     0x10000, 0x3FFFF, "/o"),
    ("the same word kept whole across it", [(0x1FFFA, b"Hello" + b"x" * 90 + b"\0"), (0x2FFFF, b"Q" + b"r" * 5)],
     0x10000, 0x3FFFF, ""),
    ("the megabyte's last bytes", [(0xFFF00, b"\0" * 0xEA + b"Last\0" + b"\0" * 8 + b"Open")], 0xFFF00, 0xFFFFF, ""),
    ("a word at the range's last byte, ended by it", [(0x7000, b"\0" * 20 + b"Ends\0")], 0x7000, 0x7018, "/o"),
    ("one byte", [(0x8000, b"x")], 0x8000, 0x8000, ""),
    ("words of two, minimum 2", [(0x9000, b"\0ab\0c\0de" + b"\0" * 17 + b"fg\0")], 0x9000, 0x9020, "/m2"),
    ("Scandinavian letters, in runs too", [(0xA000, b"\0\x84\x86\x8e\x8f\x94\x99\0" + b"\x94" * 40 + b"\0"
                                            + b"\x84" * 3 + b"ab\0")], 0xA000, 0xA040, "/s"),
    ("the same without /s", [(0xA000, b"\0\x84\x86\x8e\x8f\x94\x99\0" + b"\x94" * 40 + b"\0")], 0xA000, 0xA040, ""),
]


class TakeWordOnThe8086(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.com = (DOS_DIR / "ZEMBRIX.COM").read_bytes()
        cls.routine = scan_routine()

    def check(self, what, memory, start, end, switches):
        machine = clock8088.Machine(self.com, memory, traced=self.routine)
        run = machine.run(f" /b {switches} {start:X} {end:X}")
        seen = machine.memory()
        expected = reference_scan(seen, start, end, switches.split())
        self.assertEqual(run.exit_code, 0, what)
        self.assertEqual(run.stdout, expected, what)
        read = [address + i for address, size in run.reads for i in range(size)]
        self.assertEqual(read, list(range(start, end + 1)), what)

    def test_cases(self):
        for what, parts, start, end, switches in CASES:
            with self.subTest(what):
                self.check(what, image(parts), start, end, switches)

    def test_each_write_to_ms_dos_is_the_run_times(self):
        # The lines go to MS-DOS as the run time hands them on: a file's in
        # writes of its 128-byte buffer, with offsets at each offset; a
        # device's at the end of each output statement (the offset, then the
        # word's line).
        words = b"".join(b"\0w%03dx" % i + b"y" * (i % 9) for i in range(60)) + b"\0" + b"Q" * 70 + b"\0"
        memory = image([(0x3000, words), (0x20000 - len(words) // 2, words)])
        start, end = 0x2FF0, 0x20000 + len(words)
        for switches, device in (("/o", False), ("", False), ("/o", True), ("", True)):
            with self.subTest(switches=switches, device=device):
                machine = clock8088.Machine(self.com, memory, output_device=device)
                run = machine.run(f" /b {switches} {start:X} {end:X}")
                lines = reference_scan(machine.memory(), start, end, switches.split()).splitlines(True)
                self.assertEqual(run.writes, expected_writes(lines, offsets=switches == "", device=device))

    def test_random_images(self):
        chooser = random.Random(8088)
        pieces = [b"\0", b"\xff", b"\xf6", b"A", b"7", b"-", b"'", b"\x84", b" ", b"\0\xff"]
        for case in range(40):
            data = bytearray()
            while len(data) < 600:
                kind = chooser.random()
                if kind < 0.4:
                    data += chooser.choice(pieces) * chooser.randrange(1, 60)
                elif kind < 0.7:
                    data += bytes(chooser.choice(b"abcXYZ019_-'\0 ") for _ in range(chooser.randrange(1, 90)))
                else:
                    data += bytes(chooser.randrange(256) for _ in range(chooser.randrange(1, 20)))
            at = chooser.choice([0x10000 - 300, 0x4000, 0xFFFFF - len(data) + 1, 0x3FFFF - 7])
            start = at + chooser.randrange(8)
            end = min(at + len(data) - 1 - chooser.randrange(8), 0xFFFFF)
            switches = chooser.choice(["", "/o", "/s", "/m2", "/o /s"])
            with self.subTest(case=case, start=start, end=end, switches=switches):
                self.check(f"image {case}", image([(at, bytes(data))]), start, end, switches)


if __name__ == "__main__":
    unittest.main()
