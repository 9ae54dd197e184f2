"""ZEMBRIX.COM's cost in emulated instructions on DOSBox 0.74, as make bench
measures it (tools/bench_dos.py), held to its budgets in speed-budgets.list:
instructions a byte of the megabyte and a result line of text.

With core=normal and a fixed cycle rate of N cycles an emulated millisecond,
one instruction a cycle, the machine's time is its instructions, and
ZEMBRIX's ELAPSED footer reads it in timer ticks (54.9 ms, 54.9 x N
instructions): the megabyte at N = 2000, 64 KiB of text (Debian's license
texts, which LOADMEM.COM puts at 80000h) at 1000 and the start-up the two
subtract at a slow 50, on three machines at once, each a few seconds. A line
costs what the text run spends beyond its start-up and its bytes at the
megabyte's rate; the lines are checked against the reference scan."""

import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[1]
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(ROOT / "tools"))
from bench import text_image  # noqa: E402
from bench_dos import elapsed_seconds, timed  # noqa: E402
from dosmachine import DOSBOX, DosCase, bin_files, in_parallel, run  # noqa: E402
from speed_budgets import over_budget  # noqa: E402
from suite_texts import DOS_DIR  # noqa: E402
from zembrix_texts import reference_scan  # noqa: E402

MEGABYTE = 1 << 20
TEXT_AT, TEXT_SIZE = 0x80000, 0x10000
CYCLES = {"megabyte": 2000, "text": 1000, "start-up": 50}


class DosboxBudgets(unittest.TestCase):
    def test_the_instructions_a_byte_and_a_line_stay_within_their_budgets(self):
        text = text_image()[:TEXT_SIZE]
        end = f"{TEXT_AT + TEXT_SIZE - 1:X}"
        files = {"TEXT.BIN": text, **bin_files(ROOT / "tests" / "dosboxx" / "loadmem.S")}
        cases = {
            "megabyte": [timed("megabyte", "ZEMBRIX /o 0 FFFFF > NUL")],
            "text": [DosCase("load", r"LOADMEM C:\TEXT.BIN"), timed("text", f"ZEMBRIX /o {TEXT_AT:X} {end}", True)],
            "start-up": [timed("start-up", "ZEMBRIX /o 0 0 > NUL")],
        }
        runs = in_parallel({name: (run, dict(machine=DOSBOX, cases=cases[name], programs_dir=DOS_DIR,
                                              c_drive_files=files, cycles=CYCLES[name], timeout=120))
                            for name in cases})
        for name, results in runs.items():
            for case in cases[name]:
                self.assertEqual(results[case.name].exit_code, 0, case.command)
        expected = reference_scan(text, TEXT_AT, TEXT_AT + TEXT_SIZE - 1, ["/o"], base=TEXT_AT)
        self.assertEqual(runs["text"]["text"].stdout, expected)
        instructions = {name: elapsed_seconds(runs[name][name], name) * CYCLES[name] * 1000 for name in cases}
        scan_per_byte = (instructions["megabyte"] - instructions["start-up"]) / MEGABYTE
        lines = expected.count(b"\n")
        measured = {
            "dosbox-instructions-a-byte": instructions["megabyte"] / MEGABYTE,
            "dosbox-instructions-a-line":
                (instructions["text"] - instructions["start-up"] - TEXT_SIZE * scan_per_byte) / lines,
        }
        print("DOSBox 0.74:", ", ".join(f"{k} {v:.2f}" for k, v in measured.items()),
              f"({lines} lines; instructions {instructions})", file=sys.stderr)
        self.assertEqual(over_budget(measured), [])


if __name__ == "__main__":
    unittest.main()
