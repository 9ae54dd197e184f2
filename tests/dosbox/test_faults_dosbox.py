"""Output faults of the dos build under DOSBox: a full disk, a short write, and a
standard output that is closed or open for reading only, on the main paths of
all four programs (help, a normal run, an error path).

The run time ends a program at the first output statement that fails, with
"Runtime error NNN at FILE:LINE" on standard output (which cannot take it: it is
the handle that failed) and NNN as the exit code: 101 for a full disk or a short
write, else the MS-DOS error. What the program would have done after that
statement never happens. Output to a file goes to DOS 128 bytes at a time (or
all of it at the end, when there is less), and every run here hands DOS its
first bytes before it changes anything, so a run that fails has changed
nothing: the date has not moved, the directory is still there, the current
directory is the same.

The disk faults need a drive that fills up: a FAT image (Debian's dosfstools and
mtools) whose one file, PART.TXT, leaves `room` bytes free at the end of its
last cluster; the program's output is appended to it. DOSBox 0.74 keeps an
image clean only with one image per start, so each of those runs starts DOSBox
on its own, all of them at once. The handle faults go through RUNWITH.COM
(runwith.S), all in one start, with the same commands unfaulted at its end."""

import datetime
import os
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import kalvorn_texts as kalvorn  # noqa: E402
import zembrix_texts as zembrix  # noqa: E402
from dircmds_texts import (FENDRAK_HELP, MOSSIRK_HELP, changed, not_changed, not_removed,  # noqa: E402
                           removed)
from dosbox_harness import (DosCase, fat_file_size, fat_image_faults, fat_image_with_room,  # noqa: E402
                            read_fat_file, run_dosbox, set_fat_file_size)
from suite_texts import DOS_DIR, lines  # noqa: E402

DAY = datetime.date(2001, 2, 3)
NEXT_DAY = DAY + datetime.timedelta(1)
START = f"{DAY} 12:00:00"

# name: (command line, what it writes to standard output without a fault). The
# words ZEMBRIX finds in the BIOS copyright area come from its unfaulted run.
PATHS = {
    "kalvorn_help": ("KALVORN", kalvorn.HELP),
    "kalvorn_run": ("KALVORN +1", kalvorn.moved(DAY, NEXT_DAY)),
    "kalvorn_error": ("KALVORN 12x", kalvorn.malformed("12x", 3)),
    "zembrix_help": ("ZEMBRIX", b""),
    "zembrix_run": ("ZEMBRIX FE000 FE07F", None),
    "zembrix_error": ("ZEMBRIX /x 0 1", zembrix.BELL),
    "fendrak_help": ("FENDRAK", FENDRAK_HELP),
    "fendrak_run": ("FENDRAK OLD", removed("OLD")),
    "fendrak_error": ("FENDRAK FULL", not_removed("FULL")),
    "mossirk_help": ("MOSSIRK", MOSSIRK_HELP),
    "mossirk_run": ("MOSSIRK SUB", changed("SUB")),
    "mossirk_error": ("MOSSIRK NOWHERE", not_changed("NOWHERE")),
}

# name: (bytes standard output takes before it fails, the exit code then).
DISK_FAULTS = {"full_disk": (0, 101), "short_write": (50, 101)}
# MS-DOS gives 6 (invalid handle) and 5 (access denied); so does DOSBox 0.74.
HANDLE_FAULTS = {"closed": ("/C", 6), "read_only": ("/R:C:\\RO.TXT", 5)}
RO_TEXT = b"kept\r\n"

C_DRIVE = {"OLD": None, "SUB": None, "FULL/KEEP.TXT": b"kept\r\n", "RO.TXT": RO_TEXT}
WITH_OLD = lines("BIN", "FULL", "HARNESS", "OLD", "OUT", "SUB")
WITHOUT_OLD = lines("BIN", "FULL", "HARNESS", "OUT", "SUB")
# program: (commands that show what a run left behind, what they show when it
# did nothing, and when its normal run did its work).
TRACES = {
    "KALVORN": (["KALVORN 0"], [kalvorn.moved(DAY, DAY)], [kalvorn.moved(NEXT_DAY, NEXT_DAY)]),
    "ZEMBRIX": ([], [], []),
    "FENDRAK": (["dir /b /ad"], [WITH_OLD], [WITHOUT_OLD]),
    "MOSSIRK": (["cd"], [b"C:\\\r\n"], [b"C:\\SUB\r\n"]),
}
BLANK_SCREEN = [""] * 25


def program(name):
    return name.split("_")[0].upper()


def case(name, command, after=(), **options):
    # FENDRAK's normal run may have removed OLD in an earlier case.
    before = ["mkdir OLD"] if program(name) == "FENDRAK" else []
    return DosCase(name, command, before=before, after=TRACES[program(name)][0] + list(after), **options)


def run_on_image(folder, name, room):
    image = Path(folder) / f"{name}.{room}.img"
    start = fat_image_with_room(image, "PART.TXT", room)
    command = PATHS[name][0] + " >>D:\\PART.TXT"
    result = run_dosbox([case(name, command, stdout_to_file=False, capture_screen=True)], DOS_DIR,
                        start_datetime=START, image_drive=("D", image), c_drive_files=C_DRIVE)[name]
    return result, image, start


def new_file_on_full_disk(folder):
    image = Path(folder) / "new.img"
    fat_image_with_room(image, "PART.TXT", 0)
    result = run_dosbox([case("kalvorn_run", "KALVORN +1 >D:\\NEW.TXT", stdout_to_file=False)], DOS_DIR,
                        start_datetime=START, image_drive=("D", image))["kalvorn_run"]
    return result, image


def handle_cases():
    faulted = []
    for fault, (option, _) in HANDLE_FAULTS.items():
        for name, (command, _) in PATHS.items():
            prog, _, tail = command.partition(" ")
            launch = f"RUNWITH {option} C:\\BIN\\{prog}.COM {tail}".rstrip()
            faulted.append(case(f"{name} {fault}", launch, capture_screen=True, after=["type C:\\RO.TXT"]))
    launcher = [
        DosCase("no_file", "RUNWITH /R:C:\\NONE.TXT C:\\BIN\\FENDRAK.COM OLD", capture_screen=True,
                after=["dir /b /ad"]),
        DosCase("no_program", "RUNWITH /C C:\\BIN\\NONE.COM", capture_screen=True),
        DosCase("usage", "RUNWITH", capture_screen=True),
        DosCase("as_it_is", "RUNWITH C:\\BIN\\FENDRAK.COM OLD", after=["dir /b /ad"]),
    ]
    # The normal runs come last: KALVORN's moves the date.
    unfaulted = sorted(PATHS, key=lambda name: name.endswith("_run"))
    unfaulted = [case(name, PATHS[name][0], capture_screen=True) for name in unfaulted]
    return faulted + launcher + unfaulted


class OutputFaults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        images = [(name, fault) for fault in DISK_FAULTS for name in PATHS]
        with ThreadPoolExecutor(max(4, os.cpu_count() or 1)) as pool:
            handles = pool.submit(run_dosbox, handle_cases(), DOS_DIR, start_datetime=START, c_drive_files=C_DRIVE)
            new_file = pool.submit(new_file_on_full_disk, cls.folder.name)
            on_images = {key: pool.submit(run_on_image, cls.folder.name, key[0], DISK_FAULTS[key[1]][0])
                         for key in images}
            cls.handles = handles.result()
            cls.new_file = new_file.result()
            cls.disks = {key: future.result() for key, future in on_images.items()}
        cls.words = cls.handles["zembrix_run"].stdout

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def output(self, name):
        return PATHS[name][1] if PATHS[name][1] is not None else self.words

    def expected_exit(self, name, room, code):
        return 0 if len(self.output(name)) <= room else code

    def expected_screen(self, name, failed):
        """Only ZEMBRIX writes to the screen (CON): what it wrote before the failure."""
        if program(name) != "ZEMBRIX":
            return BLANK_SCREEN
        if name == "zembrix_run" and failed:  # the banner, then the words failed
            header = zembrix.HEADER.decode("cp437").split("\r\n")[:-1]
            return header + [""] * (25 - len(header))
        return self.handles[name].screen  # the unfaulted run's: its messages come first

    def check_traces(self, name, result):
        """A run that failed, or one with nothing to do, has left everything as it was."""
        self.assertEqual(result.after[:len(TRACES[program(name)][1])], TRACES[program(name)][1])

    def test_runs_without_a_fault(self):
        for name, (_, expected) in PATHS.items():
            with self.subTest(name):
                result = self.handles[name]
                self.assertEqual(result.exit_code, 0)
                if expected is not None:
                    self.assertEqual(result.stdout, expected)
                if name.endswith("_run"):
                    self.assertEqual(result.after, TRACES[program(name)][2])
        # More words than a short write takes, so that it lands part-way.
        self.assertRegex(self.words, rb"\A(\$FE0[0-9A-F]{2}: [A-Za-z][A-Za-z0-9_'-]*\r\n)+\Z")
        self.assertIn(b": COPYRIGHT\r\n", self.words)
        self.assertGreater(len(self.words), DISK_FAULTS["short_write"][0])

    def test_a_full_disk_and_a_short_write_end_with_runtime_error_101(self):
        for (name, fault), (result, image, start) in self.disks.items():
            room, code = DISK_FAULTS[fault]
            with self.subTest(name=name, fault=fault):
                exit_code = self.expected_exit(name, room, code)
                self.assertEqual(result.exit_code, exit_code)
                # The bytes up to the failure and nothing more: the report went
                # to the same full disk.
                written = self.output(name)[:room]
                self.assertEqual(read_fat_file(image, "PART.TXT"), start + written)
                self.assertEqual(result.screen, self.expected_screen(name, exit_code != 0))
                self.check_traces(name, result)
                # A DOSBox 0.74 difference: a write that starts with no room left
                # still adds one byte to the size the directory records, with no
                # cluster behind it; MS-DOS records the bytes written. After a
                # full disk two writes start so, the program's and the run time's
                # report; after a short write one, the report.
                extra = 0 if exit_code == 0 else 2 if room == 0 else 1
                self.assertEqual(fat_file_size(image, "PART.TXT"), len(start) + len(written) + extra)
                # With that put right the image is clean.
                set_fat_file_size(image, "PART.TXT", len(start) + len(written))
                self.assertEqual(fat_image_faults(image), "")

    def test_a_closed_or_read_only_standard_output_ends_with_runtime_error_6_or_5(self):
        for fault, (_, code) in HANDLE_FAULTS.items():
            for name in PATHS:
                with self.subTest(name=name, fault=fault):
                    result = self.handles[f"{name} {fault}"]
                    exit_code = self.expected_exit(name, 0, code)
                    self.assertEqual(result.exit_code, exit_code)
                    # RUNWITH's own standard output, the file the shell made,
                    # gets nothing either: it is not the program's handle 1.
                    self.assertEqual(result.stdout, b"")
                    self.check_traces(name, result)
                    # Not a byte went into the file open for reading.
                    self.assertEqual(result.after[-1], RO_TEXT)
                    self.assertEqual(result.screen, self.expected_screen(name, exit_code != 0))

    def test_the_launcher(self):
        # Without an option it changes nothing: the tail and the exit code go through.
        self.assertEqual(self.handles["as_it_is"].stdout, removed("OLD"))
        self.assertEqual(self.handles["as_it_is"].after, [WITHOUT_OLD])
        self.assertEqual(self.handles["as_it_is"].exit_code, 0)
        failures = {
            "no_file": "RUNWITH: cannot open the file for reading",
            "no_program": "RUNWITH: cannot run the program",
            "usage": "RUNWITH: usage: RUNWITH [/C | /R:FILE] PROGRAM.COM [arguments]",
        }
        for name, message in failures.items():
            with self.subTest(name):
                result = self.handles[name]
                self.assertEqual(result.exit_code, 254)
                self.assertEqual(result.screen, [message] + [""] * 24)
                self.assertEqual(result.stdout, b"")
        self.assertEqual(self.handles["no_file"].after, [WITH_OLD])  # FENDRAK never ran

    def test_dosbox_takes_a_new_file_on_a_full_disk(self):
        # A DOSBox 0.74 difference: a file created on a full image takes every
        # write as if there were room, its bytes landing on the root directory.
        # MS-DOS reports the full disk and KALVORN would end with 101 before
        # moving the date. This is why the faults above append to a file.
        result, image = self.new_file
        self.assertEqual(result.exit_code, 0)
        self.assertEqual(result.after, TRACES["KALVORN"][2])
        # The directory records the whole output, in no cluster at all.
        self.assertEqual(fat_file_size(image, "NEW.TXT"), len(PATHS["kalvorn_run"][1]))
        self.assertEqual(read_fat_file(image, "NEW.TXT"), b"")
        self.assertNotEqual(fat_image_faults(image), "")


if __name__ == "__main__":
    unittest.main()
