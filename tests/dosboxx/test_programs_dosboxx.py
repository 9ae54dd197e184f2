"""The .COM programs at work on four processors (DOSBox-X): an 8086, a 286, a
386 without a coprocessor and a 486 with one, each case checked against its
expected bytes and against DOSBox 0.74 running the same batch, all five
machines at the same time.

The dos build is 8086 code with no x87 instruction in it, so every processor
from the 8086 on must give what the 486 gives, byte for byte: every output,
screen, exit code and file (with fixed cycles DOSBox-X's clock moves only with
the instructions run, so even ZEMBRIX's footer comes out the same). A
processor fault on the way (the 8086's divide error, an opcode the 8086 or the
286 lacks) fails the run in the harness, which reads DOSBox-X's log. Not every
fault shows: DOSBox-X's 8086 runs the 186's opcodes without a trap, so these
runs do not prove the code 8086 code; the build's check of every image
(tools/check8086.py) does.

ZEMBRIX scans memory that LOADMEM.COM (loadmem.S) has filled from a file, not
ROM: the machines' BIOSes differ. In a block one KiB smaller than the figure
it names (HOLE.COM, tests/dosbox/hole.S, makes the block) each program refuses
with its one line and exit code 8 and changes nothing, on every processor.

Where DOSBox-X and DOSBox 0.74 differ, a test here says so by name."""

import datetime
import random
import re
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
import kalvorn_texts as kalvorn  # noqa: E402
import zembrix_texts as zembrix  # noqa: E402
from dircmds_texts import FENDRAK_HELP, MOSSIRK_HELP, changed, not_changed, not_removed, removed  # noqa: E402
from dosmachine import DOSBOX, PROCESSORS, DosCase, bin_files, in_parallel, run  # noqa: E402
from suite_texts import DOS_DIR, date_text, memory_needed, memory_refusal  # noqa: E402

DAY = datetime.date(1999, 12, 31)
NOON = datetime.time(12, 0, 0)
ONE = datetime.timedelta(1)
FAR = datetime.timedelta(32000)
PATTERN_AT = 0x80000  # where LOADMEM puts the file


def pattern(size=4096, seed=1999):
    """Words of every length (up to past a line's room), Nordic letters, the
    characters a word's body may hold, and bytes that end one."""
    rng = random.Random(seed)
    letters = b"ABCXYZabcxyz"
    body = letters + b"0189-_'\x84\x86\x8e\x8f\x94\x99"
    stops = b" \x00\r\n\xff.!\x07\x80\x9a"
    out = bytearray()
    for length in (90, 75, 72, 71, 70, 1, 2, 3):
        out += bytes(rng.choice(letters) for _ in range(length)) + b" "
    while len(out) < size:
        start = rng.choice(letters + b"\x84\x94\x998")
        out += bytes([start]) + bytes(rng.choice(body) for _ in range(rng.randrange(12)))
        out += bytes(rng.choice(stops) for _ in range(rng.randrange(1, 3)))
    return bytes(out[:size])


PATTERN = pattern()
# name: (switches, start, end, reference scan options); redirected to a file.
SCANS = {
    "zembrix_offsets": ([], 0x80000, 0x80FFF, {}),
    "zembrix_plain": (["/o", "/s", "/m3"], 0x80000, 0x80FFF, {"offsets": False, "scandinavian": True, "minimum": 3}),
    "zembrix_batch": (["/b", "/m2"], 0x80123, 0x80F0E, {"minimum": 2}),
}
ON_SCREEN = (0x80180, 0x801FF)  # few enough words for one screen
C_DRIVE = {"EMPTY": None, "SUB": None, "FULL/KEEP.TXT": b"kept\r\n", "PATTERN.BIN": PATTERN}

MOVES = [  # (count, the date before, the date after or None when refused)
    ("+1", DAY, DAY + ONE),
    ("-1", DAY + ONE, DAY),
    ("+32000", DAY, DAY + FAR),
    ("-32000", DAY + FAR, DAY),
    ("-32000", DAY, None),  # 1912: before 1980
]


# In a block one KiB short of what it needs, the command of each program that
# would change something: (the command, commands that show nothing changed,
# what they show). They run last, when the date is DAY again.
NO_ROOM = {
    "ZEMBRIX": ("ZEMBRIX /b 80000 80FFF", [], []),
    "KALVORN": ("KALVORN +1", ["KALVORN 0"], [kalvorn.moved(DAY, DAY)]),
    "FENDRAK": ("FENDRAK SUB", ["cd SUB", "cd"], [b"", b"C:\\SUB\r\n"]),
    "MOSSIRK": ("MOSSIRK SUB", ["cd"], [b"C:\\\r\n"]),
}
REFUSED = 8  # MS-DOS's "insufficient memory"


def no_room_case(program, report):
    command, after, _ = NO_ROOM[program]
    name, _, tail = command.partition(" ")
    paragraphs = (memory_needed(program)[1] - 1) * 64
    return DosCase(f"{program.lower()}_no_room", rf"HOLE {paragraphs} C:\OUT\{report}.TXT C:\BIN\{name}.COM {tail}",
                   after=after)


def scan_command(name):
    switches, start, end, _ = SCANS[name]
    return " ".join(["ZEMBRIX", *switches, f"{start:X}", f"{end:X}"])


def batch():
    cases = [DosCase("kalvorn_help", "KALVORN")]
    cases += [DosCase(f"kalvorn_move{i}", f"KALVORN {count}") for i, (count, _, _) in enumerate(MOVES)]
    cases += [
        DosCase("load_pattern", r"LOADMEM C:\PATTERN.BIN"),
        *[DosCase(name, scan_command(name)) for name in SCANS],
        DosCase("zembrix_on_screen", f"ZEMBRIX /o {ON_SCREEN[0]:X} {ON_SCREEN[1]:X}", stdout_to_file=False),
        DosCase("zembrix_help", "ZEMBRIX", stdout_to_file=False),
        DosCase("fendrak_help", "FENDRAK"),
        DosCase("fendrak_removes", "FENDRAK EMPTY", after=["dir /b"]),
        DosCase("fendrak_refuses", "FENDRAK FULL", after=["dir /b FULL"]),
        DosCase("mossirk_help", "MOSSIRK"),
        DosCase("mossirk_enters", "MOSSIRK SUB", after=["cd"]),
        DosCase("mossirk_refuses", "MOSSIRK NOWHERE", after=["cd"]),
        *[no_room_case(program, f"HOLE{n}") for n, program in enumerate(NO_ROOM)],
    ]
    for case in cases:
        case.capture_screen = True
    return cases


def setUpModule():
    global RUNS, CASES
    CASES = batch()
    files = dict(C_DRIVE, **bin_files(HERE / "loadmem.S", HERE.parent / "dosbox" / "hole.S"))
    same = dict(cases=CASES, programs_dir=DOS_DIR, c_drive_files=files,
                start_datetime=datetime.datetime.combine(DAY, NOON))
    RUNS = in_parallel({machine: (run, dict(same, machine=machine)) for machine in (*PROCESSORS, DOSBOX)})


def screen_lines(console: bytes):
    return console.decode("cp437").split("\r\n")[:-1]


FOOTER = re.compile(zembrix.footer_pattern(r"(\w{3}) (\d{1,2})-(\w+)-(\d{4})", r"(\d\d):(\d\d):(\d\d)",
                                           r"(\d\d):(\d\d):(\d\d)\.(\d\d)", line=True))
FOOTER_START = zembrix.footer_line.parts()[0].decode("cp437")  # what comes before the date


def footer_row(screen):
    rows = [i for i, row in enumerate(screen) if row.startswith(FOOTER_START)]
    return rows[0] if len(rows) == 1 else None


class ExpectedBytesOnEveryMachine(unittest.TestCase):
    def each(self):
        for machine in RUNS:
            with self.subTest(machine=machine):
                yield machine, RUNS[machine]

    def test_every_case_ends_with_exit_code_0_but_the_refusals_with_8(self):
        refused = {f"{program.lower()}_no_room" for program in NO_ROOM}
        for machine, run in self.each():
            self.assertEqual({c.name: run[c.name].exit_code for c in CASES},
                             {c.name: REFUSED if c.name in refused else 0 for c in CASES})

    def test_in_too_small_a_block_each_program_names_what_it_needs_and_changes_nothing(self):
        for machine, run in self.each():
            for program, (_, _, unchanged) in NO_ROOM.items():
                result = run[f"{program.lower()}_no_room"]
                shown = result.screen_after(memory_refusal(program))
                self.assertEqual((result.screen_raw, result.cursor), (shown.raw, shown.cursor), program)
                self.assertEqual(result.stdout, b"", program)
                self.assertEqual(result.after, unchanged, program)

    def test_kalvorn_moves_the_date_and_refuses_1912(self):
        for machine, run in self.each():
            self.assertEqual(run["kalvorn_help"].stdout, kalvorn.HELP)
            for i, (count, today, new) in enumerate(MOVES):
                self.assertEqual(run[f"kalvorn_move{i}"].stdout, kalvorn.moved(today, new), count)

    def test_zembrix_finds_the_words_the_loader_put_in_memory(self):
        for machine, run in self.each():
            for name, (_, start, end, options) in SCANS.items():
                expected = zembrix.reference_scan(PATTERN, start, end, base=PATTERN_AT, **options)
                self.assertEqual(run[name].stdout, expected, name)
                if name != "zembrix_batch":
                    top = screen_lines(zembrix.HEADER + zembrix.NOTICE) + [""]
                    self.assertEqual(run[name].screen[:len(top)], top, name)
                    self.assertEqual(footer_row(run[name].screen), len(top), name)
            self.assertEqual(run["zembrix_batch"].screen, run["zembrix_batch"].screen_after(b"").lines)
            words = zembrix.reference_scan(PATTERN, *ON_SCREEN, base=PATTERN_AT, offsets=False)
            top = screen_lines(zembrix.HEADER + words) + [""]
            self.assertEqual(run["zembrix_on_screen"].screen[:len(top)], top)
            self.assertEqual(footer_row(run["zembrix_on_screen"].screen), len(top))
            shown = run["zembrix_help"].screen_after(zembrix.HEADER + zembrix.HELP)
            self.assertEqual(run["zembrix_help"].screen, shown.lines)

    def test_zembrix_footer_shows_the_date_the_time_and_a_short_elapsed_time(self):
        # Without a coprocessor, x87 code gave "ELAPSED: 931527718:931527718:...".
        for machine, run in self.each():
            for name in [*SCANS, "zembrix_on_screen"]:
                screen = run[name].screen
                if name == "zembrix_batch":
                    continue
                footer = screen[footer_row(screen)]
                self.assertRegex(f"\r\n{footer}\r\n".encode(), zembrix.FOOTER_PATTERN)
                day, date, month, year, h, m, s, eh, em, es, ec = FOOTER.fullmatch(footer).groups()
                self.assertEqual((day, int(date), month, int(year)), ("Fri", 31, "December", 1999), footer)
                shown = datetime.time(int(h), int(m), int(s))
                self.assertTrue(datetime.time(11, 59, 59) <= shown <= datetime.time(12, 1), footer)
                self.assertEqual((eh, em), ("00", "00"), footer)
                self.assertLess(int(es), 10, footer)

    def test_fendrak_and_mossirk_help_a_success_and_a_failure(self):
        for machine, run in self.each():
            self.assertEqual(run["fendrak_help"].stdout, FENDRAK_HELP)
            self.assertEqual(run["fendrak_removes"].stdout, removed("EMPTY"))
            self.assertNotIn(b"EMPTY\r\n", run["fendrak_removes"].after[0])
            self.assertEqual(run["fendrak_refuses"].stdout, not_removed("FULL"))
            self.assertEqual(run["fendrak_refuses"].after, [b"KEEP.TXT\r\n"])
            self.assertEqual(run["mossirk_help"].stdout, MOSSIRK_HELP)
            self.assertEqual(run["mossirk_enters"].stdout, changed("SUB"))
            self.assertEqual(run["mossirk_enters"].after, [b"C:\\SUB\r\n"])
            self.assertEqual(run["mossirk_refuses"].stdout, not_changed("NOWHERE"))
            self.assertEqual(run["mossirk_refuses"].after, [b"C:\\\r\n"])


# The footer's time and ELAPSED in a screen's bytes (characters and attributes).
_BETWEEN = zembrix.footer_line.parts()[2]  # what stands between the time and the elapsed time
FOOTER_CLOCK = re.compile(rb"[0-9:\x07]{16}(" + re.escape(b"".join(bytes([c, 7]) for c in _BETWEEN)) + rb")[0-9:.\x07]{22}")


def everything(result):
    """What a case did, but for the footer's clock: the emulator's timer ticks
    where each machine's start-up left them, so two machines that run the same
    instructions may still read a tick apart (the footers' own test above
    holds them to a tick)."""
    screen = FOOTER_CLOCK.sub(rb"\1", result.screen_raw) if result.screen_raw else result.screen_raw
    return result.stdout, result.exit_code, screen, result.cursor, result.after


class TheMachinesCompared(unittest.TestCase):
    def test_every_processor_gives_what_the_486_gives(self):
        for machine in PROCESSORS:
            with self.subTest(machine=machine):
                for case in CASES:
                    self.assertEqual(everything(RUNS[machine][case.name]), everything(RUNS["486"][case.name]), case.name)
                self.assertEqual(RUNS[machine].files, RUNS["486"].files)
                self.assertEqual(RUNS[machine].folders, RUNS["486"].folders)

    def test_dosbox_x_gives_what_dosbox_0_74_gives_but_for_the_clock_and_the_listing(self):
        clocked = {"zembrix_offsets", "zembrix_plain", "zembrix_on_screen"}
        listed = {"fendrak_removes"}
        for case in CASES:
            with self.subTest(case.name):
                x, old = RUNS["486"][case.name], RUNS["0.74"][case.name]
                self.assertEqual(x.stdout, old.stdout)
                self.assertEqual(x.exit_code, old.exit_code)
                self.assertEqual(x.cursor, old.cursor)
                if case.name not in listed:
                    self.assertEqual(x.after, old.after)
                if case.name not in clocked:
                    self.assertEqual(x.screen_raw, old.screen_raw)
                else:
                    row = footer_row(x.screen)
                    self.assertEqual(x.screen_raw[:row * 160], old.screen_raw[:row * 160])
                    self.assertEqual(x.screen_raw[(row + 1) * 160:], old.screen_raw[(row + 1) * 160:])

    def test_dosbox_x_clock_moves_only_with_the_instructions_run(self):
        # DOSBox-X's clock, set with TIME 12:00:00, reads 11:59:59.98 (it keeps
        # whole timer ticks), and with fixed cycles it moves only with the
        # instructions run: a scan takes a timer tick (5.5 hundredths) at
        # most, and the footers are the same on every processor (above).
        # DOSBox 0.74's clock runs with the host's, from the second the clock
        # shim started it on.
        footer = zembrix.footer_pattern(re.escape(date_text(DAY)), "(11:59:59|12:00:00)", r"00:00:00\.0[056]", line=True)
        for name in ("zembrix_offsets", "zembrix_plain", "zembrix_on_screen"):
            screen = RUNS["486"][name].screen
            self.assertRegex(screen[footer_row(screen)], footer, name)
            screen = RUNS["0.74"][name].screen
            started = r"\A" + zembrix.footer_pattern(re.escape(date_text(DAY)), r"12:0\d:\d\d", line=True)
            self.assertRegex(screen[footer_row(screen)], started, name)

    def test_dosbox_x_lists_a_folder_of_its_own_on_c(self):
        # The emulator keeps its configuration in .jsdos in the folder it
        # mounts as C:, which 'dir' shows as JSDOS~1.
        x = RUNS["486"]["fendrak_removes"].after[0].split(b"\r\n")
        old = RUNS["0.74"]["fendrak_removes"].after[0].split(b"\r\n")
        self.assertEqual(sorted(set(x) - set(old)), [b"JSDOS~1"])
        self.assertEqual(set(old) - set(x), set())


if __name__ == "__main__":
    unittest.main()
