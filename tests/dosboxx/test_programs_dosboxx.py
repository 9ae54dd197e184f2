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

import re
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
import zembrix_texts as zembrix  # noqa: E402
from dosmachine import DOSBOX, PROCESSORS, in_parallel, run  # noqa: E402
from program_batch import BATCH, DAY, START, ExpectedBytes, c_drive_files, everything, footer_row  # noqa: E402
from suite_texts import DOS_DIR, date_text  # noqa: E402

RUNS = {}  # {machine: its DosRun of the batch}


def setUpModule():
    same = dict(cases=BATCH, programs_dir=DOS_DIR, c_drive_files=c_drive_files(), start_datetime=START)
    RUNS.update(in_parallel({machine: (run, dict(same, machine=machine)) for machine in (*PROCESSORS, DOSBOX)}))


class ExpectedBytesOnEveryMachine(ExpectedBytes, unittest.TestCase):
    RUNS = RUNS


class TheMachinesCompared(unittest.TestCase):
    def test_every_processor_gives_what_the_486_gives(self):
        for machine in PROCESSORS:
            with self.subTest(machine=machine):
                for case in BATCH:
                    self.assertEqual(everything(RUNS[machine][case.name]), everything(RUNS["486"][case.name]), case.name)
                self.assertEqual(RUNS[machine].files, RUNS["486"].files)
                self.assertEqual(RUNS[machine].folders, RUNS["486"].folders)

    def test_dosbox_x_gives_what_dosbox_0_74_gives_but_for_the_clock_and_the_listing(self):
        clocked = {"zembrix_offsets", "zembrix_plain", "zembrix_on_screen"}
        listed = {"fendrak_removes"}
        for case in BATCH:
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
