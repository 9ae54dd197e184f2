"""The dos build in memory blocks of chosen sizes, under DOSBox: in a block too
small for code, data and the stack a program writes one line on the
screen, "<NAME> needs NN KiB of memory", ends with exit code 8 and has changed
nothing; in a block large enough it runs as usual.

HOLE.COM (hole.S) makes the block: it leaves a hole of the given size low in
conventional memory, allocates every other free paragraph, fills those with a
pattern and starts the program with EXEC, which puts it in the hole. After the
program it reports the block, the exit code and whether the memory control
block above and the pattern are as they were. BLOCK.COM (block.S) shows the
block it was given, so that the hole is seen to be the program's block to the
paragraph.

The sizes, for each program, from the paragraphs its linker script works out
(ProgramParagraphs, read from the program's ELF file) and the KiB its refusal
names: the least block DOSBox loads it into, its file plus 2 KiB, one
paragraph short and one KiB short are refused; exactly its paragraphs, the KiB
named, 40 KiB and 64 KiB run. Each program runs a command that changes
something (KALVORN +1, FENDRAK OLD, MOSSIRK SUB, ZEMBRIX with its output
redirected), and each refused run is followed, in the same session, by the
same command run by the shell, which does its work as usual.

A DOSBox 0.74 difference: it starts every .COM with SS:SP at PSP:FFFEh, whatever
its block, writes a zero word there and the program's far return frame (CS:IP,
4 bytes) under it; MS-DOS puts the stack at the top of a block under 64 KiB. In
such a block DOSBox's 6 bytes, PSP:FFFAh to PSP:FFFFh, lie past the block, so
that is the one place above the block where the pattern may change: BLOCK.COM,
which moves its stack into its block before it pushes anything, shows those
bytes alone. All of it runs in one DOSBox start."""

import datetime
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import kalvorn_texts as kalvorn  # noqa: E402
from dircmds_texts import changed, removed  # noqa: E402
from dosmachine import DOSBOX, DosCase, MachineHang, bin_files, run  # noqa: E402
from suite_texts import DOS_DIR, lines, memory_needed, memory_refusal  # noqa: E402

HERE = Path(__file__).resolve().parent
DAY = datetime.date(2001, 2, 3)
START = f"{DAY} 12:00:00"
PROGRAMS = ("ZEMBRIX", "KALVORN", "FENDRAK", "MOSSIRK")
REFUSED, RAN = 8, 0
# DOSBox 0.74 with 16 MiB and upper memory: the last block of conventional
# memory ends at 9FFF:0000, where the one covering the video memory starts.
CONVENTIONAL_END = 0x9FFF
# Where DOSBox 0.74 puts the stack of every .COM, and the 6 bytes it writes
# there before the program starts (the zero word and the return frame).
DOSBOX_SP = 0xFFFE
DOSBOX_STACK_BYTES = (0xFFFA, 0xFFFF)

C_DRIVE = {"OLD": None, "SUB": None}
WITH_OLD = lines("BIN", "HARNESS", "OLD", "OUT", "SUB")
WITHOUT_OLD = lines("BIN", "HARNESS", "OUT", "SUB")
WORDS = "ZEMBRIX /b FE000 FE07F"  # the BIOS copyright area: a few words, no header


def sizes(program):
    """label: (paragraphs, exit code expected)."""
    paragraphs, kib = memory_needed(program)
    file_size = (DOS_DIR / f"{program}.COM").stat().st_size
    return {
        # The least DOSBox 0.74 loads a .COM into: its file and 512 bytes.
        "least": (((file_size + 16) >> 4) + 32, REFUSED),
        "file_plus_2k": (-(-(file_size + 2048) // 16), REFUSED),
        "paragraph_short": (paragraphs - 1, REFUSED),
        "kib_short": ((kib - 1) * 64, REFUSED),
        "exact": (paragraphs, RAN),
        "kib_named": (kib * 64, RAN),
        "40k": (40 * 64, RAN),
        "64k": (64 * 64, RAN),
    }


# program: (a command that changes something, the commands that show whether
# it did, commands run first).
ACTIONS = {
    "ZEMBRIX": (WORDS, [], []),
    "KALVORN": ("KALVORN +1", ["KALVORN 0"], []),
    "FENDRAK": ("FENDRAK OLD", ["dir /b /ad"], ["mkdir OLD"]),
    "MOSSIRK": ("MOSSIRK SUB", ["cd"], []),
}


class Session:
    """The cases in their order, and what each should leave behind; KALVORN's
    normal runs move the date one day on, so the date is followed along."""

    def __init__(self):
        self.cases, self.expected, self.day, self.reports = [], {}, DAY, 0

    def report(self):
        self.reports += 1
        return f"C:\\OUT\\R{self.reports:03d}.TXT"

    def hole(self, name, paragraphs, command, after=(), before=()):
        report = self.report()
        prog, _, tail = command.partition(" ")
        line = f"HOLE {paragraphs} {report} C:\\BIN\\{prog}.COM {tail}".rstrip()
        self.cases.append(DosCase(name, line, capture_screen=True, before=list(before),
                                  after=[f"type {report}"] + list(after)))

    def output(self, program):
        """What program's command writes when it runs (None: the words
        ZEMBRIX finds), the date moved on after KALVORN's."""
        if program == "KALVORN":
            today, self.day = self.day, self.day + datetime.timedelta(1)
            return kalvorn.moved(today, self.day)
        return {"ZEMBRIX": None, "FENDRAK": removed("OLD"), "MOSSIRK": changed("SUB")}[program]

    def traces(self, program, done):
        """What the commands that show program's work show when its command has
        (done) or has not run."""
        return {
            "ZEMBRIX": [],
            "KALVORN": [kalvorn.moved(self.day, self.day)],
            "FENDRAK": [WITHOUT_OLD if done else WITH_OLD],
            "MOSSIRK": [b"C:\\SUB\r\n" if done else b"C:\\\r\n"],
        }[program]

    def add(self, program, label, paragraphs, code):
        command, traces, before = ACTIONS[program]
        name = f"{program} {label}"
        if code == REFUSED:
            # Then the same command from the shell, which must work as usual.
            after = traces + [command] + traces
            expected = {"stdout": b"", "after": self.traces(program, False)}
            expected["after"] += [self.output(program)] + self.traces(program, True)
        else:
            after = traces
            expected = {"stdout": self.output(program)}
            expected["after"] = self.traces(program, True)
        self.hole(name, paragraphs, command, after=after, before=before)
        self.expected[name] = dict(expected, program=program, paragraphs=paragraphs, code=code)


def build_session():
    session = Session()
    for paragraphs in (600, 40 * 64, 64 * 64):
        session.hole(f"block {paragraphs}", paragraphs, "BLOCK")
    # The words ZEMBRIX finds come from a run without HOLE.
    session.cases.append(DosCase("words", WORDS, capture_screen=True))
    for program in PROGRAMS:
        for label, (paragraphs, code) in sizes(program).items():
            session.add(program, label, paragraphs, code)
    session.cases += [
        DosCase("usage", "HOLE 600", capture_screen=True),
        DosCase("no_room", f"HOLE 60000 {session.report()} C:\\BIN\\BLOCK.COM", capture_screen=True),
        DosCase("no_program", f"HOLE 600 {session.report()} C:\\BIN\\NONE.COM", capture_screen=True),
    ]
    return session


class MemoryBlocks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        files = dict(C_DRIVE, **bin_files(HERE / "hole.S", HERE / "block.S"))
        cls.session = build_session()
        # A program that writes past its block can leave DOS unable to go on:
        # the cases run until then are still looked at.
        cls.unfinished = ""
        try:
            cls.r = run(DOSBOX, cls.session.cases, DOS_DIR, start_datetime=START, c_drive_files=files, timeout=60)
        except MachineHang as stopped:
            cls.r, cls.unfinished = stopped.results, str(stopped)
        probe = cls.r.get("block 600")
        shown = probe and re.fullmatch(rb"block ([0-9A-F]{4})-[0-9A-F]{4} sp [0-9A-F]{4}\r\n", probe.stdout)
        cls.segment = int(shown[1], 16) if shown else None

    def result(self, name):
        if name not in self.r:
            self.fail(f"case {name!r} did not run: {self.unfinished}")
        return self.r[name]

    @property
    def words(self):
        """What ZEMBRIX's command finds, run by the shell."""
        return self.result("words").stdout

    @property
    def hole(self):
        """The hole's segment, as BLOCK.COM showed it in the first case."""
        probe = self.result("block 600")
        self.assertIsNotNone(self.segment, f"no block shown: exit code {probe.exit_code}, screen {probe.screen}")
        return self.segment

    def report(self, name):
        return self.result(name).after[0].decode("ascii").split("\r\n")

    def expected_report(self, paragraphs, code):
        """The report's first three lines: the block, the exit code, the control block above."""
        end = self.hole + paragraphs
        return [f"block {self.hole:04X}-{end:04X}", f"exit code {code}, termination type 0",
                f"memory control block at {end:04X} unchanged"]

    def expected_pattern(self, paragraphs):
        """The report's pattern line: only DOSBox's stack bytes past a block under 64 KiB changed."""
        above = f"{(self.hole + paragraphs + 1) * 16:05X}-{CONVENTIONAL_END * 16 - 1:05X}"
        if paragraphs * 16 >= 0x10000:
            return f"pattern {above} unchanged"
        first, last = (self.hole * 16 + offset for offset in DOSBOX_STACK_BYTES)
        return f"pattern {above} changed at {first:05X}-{last:05X}"

    def test_the_hole_is_the_block_the_program_gets(self):
        for paragraphs in (600, 40 * 64, 64 * 64):
            with self.subTest(paragraphs=paragraphs):
                result = self.result(f"block {paragraphs}")
                self.assertEqual(result.exit_code, 0)
                # A DOSBox 0.74 difference: SP is FFFEh even in a block under
                # 64 KiB, where MS-DOS would start it at the block's top.
                self.assertEqual(result.stdout, f"block {self.hole:04X}-{self.hole + paragraphs:04X} "
                                                f"sp {DOSBOX_SP:04X}\r\n".encode())
                self.assertEqual(self.report(f"block {paragraphs}"),
                                 self.expected_report(paragraphs, 0) + [self.expected_pattern(paragraphs), ""])
                self.assertEqual(result.screen_raw, result.screen_after(b"").raw)

    def test_a_block_too_small_is_refused_and_nothing_changes(self):
        for name, expected in self.session.expected.items():
            if expected["code"] != REFUSED:
                continue
            with self.subTest(name):
                result, program = self.result(name), expected["program"]
                self.assertEqual(result.exit_code, REFUSED)
                self.assertEqual(self.report(name)[:3], self.expected_report(expected["paragraphs"], REFUSED))
                # The one line on the screen (handle 2), none in the redirected output.
                shown = result.screen_after(memory_refusal(program))
                self.assertEqual(result.screen_raw, shown.raw)
                self.assertEqual(result.cursor, shown.cursor)
                self.assertEqual(result.stdout, b"")
                # Nothing changed; then the shell runs the same command as usual.
                self.assertEqual(result.after[1:], [self.words if text is None else text
                                                    for text in expected["after"]])

    def test_a_block_large_enough_runs_the_program_as_usual(self):
        self.assertRegex(self.words, rb"\A(\$FE0[0-9A-F]{2}: [A-Za-z][A-Za-z0-9_'-]*\r\n)+\Z")
        self.assertIn(b": COPYRIGHT\r\n", self.words)
        for name, expected in self.session.expected.items():
            if expected["code"] != RAN:
                continue
            with self.subTest(name):
                result = self.result(name)
                self.assertEqual(result.exit_code, RAN)
                self.assertEqual(self.report(name)[:3], self.expected_report(expected["paragraphs"], RAN))
                self.assertEqual(result.stdout, self.words if expected["stdout"] is None else expected["stdout"])
                self.assertEqual(result.after[1:], expected["after"])
                # ZEMBRIX's screen is that of the shell's run, the others' blank.
                blank = result.screen_after(b"").raw
                shown = self.result("words").screen_raw if expected["program"] == "ZEMBRIX" else blank
                self.assertEqual(result.screen_raw, shown)

    def test_the_refusal_names_the_least_whole_kib_that_runs(self):
        for program in PROGRAMS:
            with self.subTest(program):
                # The figure is the block the check asks for, rounded up to
                # whole KiB: that many KiB run and one KiB less is refused;
                # exactly the paragraphs asked for run and one fewer is refused.
                paragraphs, kib = memory_needed(program)
                self.assertEqual(kib, -(-paragraphs // 64))
                for label, (size, code) in sizes(program).items():
                    self.assertEqual(self.result(f"{program} {label}").exit_code, code, f"{label}: {size} paragraphs")

    def test_nothing_past_the_block_changes_but_dosbox_s_own_stack_bytes(self):
        # Nothing may be pushed on the stack DOSBox set up before the stack is
        # in the block: in a block under 64 KiB a push there shows as a change
        # below PSP:FFFAh, past the block.
        for name, expected in self.session.expected.items():
            with self.subTest(name):
                self.assertEqual(self.report(name)[3:], [self.expected_pattern(expected["paragraphs"]), ""])

    def test_the_launcher_s_own_failures(self):
        failures = {
            "usage": "HOLE: usage: HOLE PARAGRAPHS REPORT PROGRAM.COM [arguments]",
            "no_room": "HOLE: cannot allocate a memory block",
            "no_program": "HOLE: cannot run the program",
        }
        for name, message in failures.items():
            with self.subTest(name):
                result = self.result(name)
                self.assertEqual(result.exit_code, 254)
                self.assertEqual(result.screen_raw, result.screen_after(lines(message)).raw)
                self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    unittest.main()
