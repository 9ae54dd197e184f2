"""ZEMBRIX.COM's figures on a 4.77 MHz PC/XT, by the 8088 clock model that
make bench prices it with (tools/bench_pcxt.py), held to their budgets in
speed-budgets.list: clocks a byte outside and inside words, clocks and INT 21h
writes a result line with /o and with offsets, and each whole run's seconds.
A small image stands for a PC's megabyte so that the runs take a second or
two: runs of one value, text and bytes of no pattern, made from a fixed seed.
The results are checked against the reference scan, so that a figure comes
from a run that did its work."""

import os
import random
import sys
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
sys.path.insert(0, str(ROOT / "tests"))
import bench_pcxt  # noqa: E402
from speed_budgets import over_budget  # noqa: E402

DOS_DIR = Path(os.environ.get("SUITE_DOS_DIR", ROOT / "build" / "dos"))


def small_image():
    rng = random.Random(8088)
    words = []
    while sum(map(len, words)) < 6000:
        words.append("".join(rng.choice("etaoinshrdlucmfwyp") for _ in range(rng.randint(1, 11))))
    text = " ".join(words).encode()
    noise = bytes(rng.randrange(256) for _ in range(0x1000))
    return bytes(0x2000) + text + noise + b"\xff" * 0x1000 + bytes(0x800)


class ClockModelBudgets(unittest.TestCase):
    def test_the_pc_xt_figures_stay_within_their_budgets(self):
        image = small_image()
        found, failures = bench_pcxt.figures(DOS_DIR, image, len(image) - 1)
        self.assertEqual(failures, [])
        measured = {
            "pcxt-clocks-a-byte-outside-words": found["clocks a byte outside words"],
            "pcxt-clocks-a-byte-inside-words": found["clocks a byte inside words"],
            "pcxt-clocks-a-line-no-offsets": found["clocks a line, /o"],
            "pcxt-clocks-a-line-offsets": found["clocks a line with offsets"],
            "pcxt-writes-a-line-no-offsets": found["INT 21h writes, clocks a line, /o"],
            "pcxt-writes-a-line-offsets": found["INT 21h writes, clocks a line with offsets"],
            "pcxt-seconds-no-offsets": found["seconds, /o"],
            "pcxt-seconds-offsets": found["seconds with offsets"],
        }
        print("PC/XT figures:", ", ".join(f"{k} {v:.3f}" for k, v in measured.items()), file=sys.stderr)
        self.assertEqual(over_budget(measured), [])


if __name__ == "__main__":
    unittest.main()
