"""The DOS programs' shared batch: every program's help, a success and a
failure of each, ZEMBRIX's scans of a pattern LOADMEM.COM (tests/dosboxx/
loadmem.S) puts at 80000h, KALVORN's moves and its refusal, and in a block
one KiB smaller than the figure it names (HOLE.COM, tests/dosbox/hole.S)
each program's refusal with exit code 8, changing nothing. ExpectedBytes
holds every machine that runs it to the same expected bytes: the DOSBox
machines (tests/dosboxx) and the real kernels (tests/realdos).

batch() gives the cases, c_drive_files() C:'s files, START the moment the
machine's clock starts on."""

import datetime
import random
import re
from pathlib import Path

import kalvorn_texts as kalvorn
import zembrix_texts as zembrix
from dircmds_texts import FENDRAK_HELP, MOSSIRK_HELP, changed, not_changed, not_removed, removed
from dosmachine import DosCase, bin_files
from suite_texts import memory_needed, memory_refusal

TESTS = Path(__file__).resolve().parent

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
    "zembrix_offsets": ([], 0x80000, 0x80FFF),
    "zembrix_plain": (["/o", "/s", "/m3"], 0x80000, 0x80FFF),
    "zembrix_batch": (["/b", "/m2"], 0x80123, 0x80F0E),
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
    switches, start, end = SCANS[name]
    return " ".join(["ZEMBRIX", *switches, f"{start:X}", f"{end:X}"])


START = datetime.datetime.combine(DAY, NOON)


def c_drive_files():
    return dict(C_DRIVE, **bin_files(TESTS / "dosboxx" / "loadmem.S", TESTS / "dosbox" / "hole.S"))


def batch():
    cases = [DosCase("kalvorn_help", "KALVORN")]
    cases += [DosCase(f"kalvorn_move{i}", f"KALVORN {count}") for i, (count, _, _) in enumerate(MOVES)]
    cases += [
        DosCase("load_pattern", r"LOADMEM C:\PATTERN.BIN"),
        *[DosCase(name, scan_command(name)) for name in SCANS],
        DosCase("zembrix_on_screen", f"ZEMBRIX /o {ON_SCREEN[0]:X} {ON_SCREEN[1]:X}", stdout_to_file=False),
        DosCase("zembrix_help", "ZEMBRIX", stdout_to_file=False),
        DosCase("fendrak_help", "FENDRAK"),
        DosCase("fendrak_removes", "FENDRAK EMPTY", after=["NAMES"]),
        DosCase("fendrak_refuses", "FENDRAK FULL", after=["NAMES FULL"]),
        DosCase("mossirk_help", "MOSSIRK"),
        DosCase("mossirk_enters", "MOSSIRK SUB", after=["cd"]),
        DosCase("mossirk_refuses", "MOSSIRK NOWHERE", after=["cd"]),
        *[no_room_case(program, f"HOLE{n}") for n, program in enumerate(NO_ROOM)],
    ]
    for case in cases:
        case.capture_screen = True
    return cases


BATCH = batch()


def screen_lines(console: bytes):
    return console.decode("cp437").split("\r\n")[:-1]


FOOTER = re.compile(zembrix.footer_pattern(r"(\w{3}) (\d{1,2})-(\w+)-(\d{4})", r"(\d\d):(\d\d):(\d\d)",
                                           r"(\d\d):(\d\d):(\d\d)\.(\d\d)", line=True))
FOOTER_START = zembrix.footer_line.parts()[0].decode("cp437")  # what comes before the date


def footer_row(screen):
    rows = [i for i, row in enumerate(screen) if row.startswith(FOOTER_START)]
    return rows[0] if len(rows) == 1 else None


class ExpectedBytes:
    """The checks of every machine's run of the batch: a TestCase class
    mixes them in and sets RUNS, {machine: DosRun}."""
    RUNS = {}

    def test_every_case_ends_with_exit_code_0_but_the_refusals_with_8(self):
        refused = {f"{program.lower()}_no_room" for program in NO_ROOM}
        for machine, run in self.RUNS.items():
            with self.subTest(machine=machine):
                self.assertEqual({c.name: run[c.name].exit_code for c in BATCH},
                                 {c.name: REFUSED if c.name in refused else 0 for c in BATCH})

    def test_in_too_small_a_block_each_program_names_what_it_needs_and_changes_nothing(self):
        for machine, run in self.RUNS.items():
            with self.subTest(machine=machine):
                for program, (_, _, unchanged) in NO_ROOM.items():
                    result = run[f"{program.lower()}_no_room"]
                    shown = result.screen_after(memory_refusal(program))
                    self.assertEqual((result.screen_raw, result.cursor), (shown.raw, shown.cursor), program)
                    self.assertEqual(result.stdout, b"", program)
                    self.assertEqual(result.after, unchanged, program)

    def test_kalvorn_moves_the_date_and_refuses_1912(self):
        for machine, run in self.RUNS.items():
            with self.subTest(machine=machine):
                self.assertEqual(run["kalvorn_help"].stdout, kalvorn.HELP)
                for i, (count, today, new) in enumerate(MOVES):
                    self.assertEqual(run[f"kalvorn_move{i}"].stdout, kalvorn.moved(today, new), count)

    def test_zembrix_finds_the_words_the_loader_put_in_memory(self):
        for machine, run in self.RUNS.items():
            with self.subTest(machine=machine):
                for name, (switches, start, end) in SCANS.items():
                    expected = zembrix.reference_scan(PATTERN, start, end, switches, base=PATTERN_AT)
                    self.assertEqual(run[name].stdout, expected, name)
                    if name != "zembrix_batch":
                        top = screen_lines(zembrix.HEADER + zembrix.NOTICE) + [""]
                        self.assertEqual(run[name].screen[:len(top)], top, name)
                        self.assertEqual(footer_row(run[name].screen), len(top), name)
                self.assertEqual(run["zembrix_batch"].screen, run["zembrix_batch"].screen_after(b"").lines)
                words = zembrix.reference_scan(PATTERN, *ON_SCREEN, ["/o"], base=PATTERN_AT)
                top = screen_lines(zembrix.HEADER + words) + [""]
                self.assertEqual(run["zembrix_on_screen"].screen[:len(top)], top)
                self.assertEqual(footer_row(run["zembrix_on_screen"].screen), len(top))
                shown = run["zembrix_help"].screen_after(zembrix.HEADER + zembrix.HELP)
                self.assertEqual(run["zembrix_help"].screen, shown.lines)

    def test_zembrix_footer_shows_the_date_the_time_and_a_short_elapsed_time(self):
        # Without a coprocessor, x87 code gave "ELAPSED: 931527718:931527718:...".
        for machine, run in self.RUNS.items():
            with self.subTest(machine=machine):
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
        for machine, run in self.RUNS.items():
            with self.subTest(machine=machine):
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
