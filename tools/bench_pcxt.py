"""make bench, the PC/XT's part: ZEMBRIX.COM's clocks on a 4.77 MHz 8088, by
the clock model of tools/clock8088.py, over the PC image of tools/bench.py
(a PC's first megabyte: DOSBox's low memory, Debian seabios' VGA and system
BIOS).

Three runs: `/b /o 0 FFFFF`, `/b 0 FFFFF` and `/b /o 0 0` (the start-up and
the end, with no scan to speak of). Each instruction's clocks go to the part
of TakeWord (platform/dos/linear_run.S) it lies in, by its label: Between*
the bytes between words, Inside* a word's bytes and its end; everything else
(TakeWord's entry and return, ScanMemory, the result line's writing) is the
cost of a result line. The results are checked against the reference scan of
the memory as the run left it."""

import bisect
import concurrent.futures
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))
sys.path.insert(0, str(ROOT / "tests"))
import clock8088  # noqa: E402
from zembrix_texts import reference_scan  # noqa: E402

RUNS = {"no offsets": "/b /o 0 FFFFF", "offsets": "/b 0 FFFFF", "start-up": "/b /o 0 0"}
GOAL_SECONDS = 6.0   # the whole /o run at 4.77 MHz
# Clocks a result line, the INT 21h writes apart: a line costs less than a
# dozen bytes of the scan between words.
GOAL_LINE_CLOCKS = {"no offsets": 1000, "offsets": 2000}
LETTERS = set(range(0x41, 0x5B)) | set(range(0x61, 0x7B))
BODY = LETTERS | set(range(0x30, 0x3A)) | {0x2D, 0x5F, 0x27}


def _measure(com_path, elf_path, image, tail):
    found = clock8088.symbols(elf_path)
    addresses = [a for a, _, _ in found]

    def region(offset):
        name = found[bisect.bisect_right(addresses, offset) - 1][1]
        return "between" if name.startswith("Between") else "inside" if name.startswith("Inside") else "line"

    machine = clock8088.Machine(Path(com_path).read_bytes(), image, region=region)
    run = machine.run(" " + tail)
    *switches, start, end = tail.split()
    expected = reference_scan(machine.memory(), int(start, 16), int(end, 16), switches)
    return run, run.stdout == expected


def bytes_inside_words(memory):
    inside, open_word = 0, False
    for c in memory:
        open_word = c in BODY if open_word else c in LETTERS
        inside += open_word
    return inside


def figures(dos_dir, image, end=0xFFFFF):
    """(the figures of the runs over image from 0 to end, failures); also
    held to their budgets by tests/emulated/test_speed_budgets.py, on a
    small image."""
    com, elf = dos_dir / "ZEMBRIX.COM", dos_dir / "ZEMBRIX.COM.elf"
    runs_of = {name: tail.replace("FFFFF", f"{end:X}") for name, tail in RUNS.items()}
    with concurrent.futures.ProcessPoolExecutor(len(runs_of)) as pool:
        futures = {name: pool.submit(_measure, com, elf, image, tail) for name, tail in runs_of.items()}
        results = {name: future.result() for name, future in futures.items()}
    failures = [f"PC/XT model, ZEMBRIX {runs_of[name]}: the results differ from the reference scan"
                for name, (_, same) in results.items() if not same]
    runs = {name: run for name, (run, _) in results.items()}
    start_up = runs["start-up"]
    inside = bytes_inside_words(image[:end + 1])
    outside = end + 1 - inside
    scan = runs["no offsets"]
    lines = scan.stdout.count(b"\n")
    found = {"runs": runs, "lines": lines, "inside": inside, "outside": outside,
             "clocks a byte outside words": scan.by_region["between"] / outside,
             "clocks a byte inside words": scan.by_region["inside"] / inside}
    for name, figure in (("no offsets", "clocks a line, /o"), ("offsets", "clocks a line with offsets")):
        run = runs[name]
        rest = run.clocks - start_up.clocks - run.by_region["between"] - run.by_region["inside"]
        found[figure] = rest / lines
        found[f"INT 21h writes, {figure}"] = (run.requests[0x40] - start_up.requests[0x40]) / lines
    found["seconds, /o"] = scan.seconds
    found["seconds with offsets"] = runs["offsets"].seconds
    return found, failures


def measure(dos_dir, image):
    """(the table's lines, failures)."""
    found, failures = figures(dos_dir, image)
    runs, lines, inside, outside = found["runs"], found["lines"], found["inside"], found["outside"]
    start_up, scan = runs["start-up"], runs["no offsets"]
    per_line = {"no offsets": found["clocks a line, /o"], "offsets": found["clocks a line with offsets"]}
    writes = {"no offsets": found["INT 21h writes, clocks a line, /o"],
              "offsets": found["INT 21h writes, clocks a line with offsets"]}
    seconds = {"no offsets": found["seconds, /o"], "offsets": found["seconds with offsets"]}
    met = seconds["no offsets"] <= GOAL_SECONDS
    if not met:
        failures.append(f"goal missed: the PC/XT's /o run {seconds['no offsets']:.2f} s > {GOAL_SECONDS}")
    line_met = {mode: per_line[mode] <= limit for mode, limit in GOAL_LINE_CLOCKS.items()}
    failures += [f"goal missed: the PC/XT's clocks a line, {mode}, {per_line[mode]:.0f} > {GOAL_LINE_CLOCKS[mode]}"
                 for mode, ok in line_met.items() if not ok]
    table = [
        f"On a 4.77 MHz PC/XT, by the 8088 clock model (`tools/clock8088.py`: Intel's clocks, 4 a bus byte, the"
        f" 4-byte queue; INT 21h counted apart), over the PC image of `tools/bench.py` ({lines} result lines,"
        f" {outside} bytes outside words, {inside} inside):",
        "",
        "| figure | clocks |",
        "|---|--:|",
        f"| a byte outside words | {found['clocks a byte outside words']:.1f} |",
        f"| a byte inside words | {found['clocks a byte inside words']:.1f} |",
        f"| a result line, `/o` | {per_line['no offsets']:.0f} + {writes['no offsets']:.3f} INT 21h writes |",
        f"| a result line with offsets | {per_line['offsets']:.0f} + {writes['offsets']:.3f} INT 21h writes |",
        f"| start-up and end (`/b /o 0 0`) | {start_up.clocks} |",
        "",
        "| run | clocks | seconds at 4.77 MHz |",
        "|---|--:|--:|",
        f"| `ZEMBRIX {RUNS['no offsets']}` | {scan.clocks / 1e6:.2f} M | {seconds['no offsets']:.2f} |",
        f"| `ZEMBRIX {RUNS['offsets']}` | {runs['offsets'].clocks / 1e6:.2f} M | {seconds['offsets']:.2f} |",
        "",
        "| goal | at most | measured | met |",
        "|---|--:|--:|---|",
        f"| PC/XT seconds, `/o` over the megabyte | {GOAL_SECONDS} | {seconds['no offsets']:.2f} |"
        f" {'yes' if met else 'NO'} |",
        f"| PC/XT clocks a result line, `/o` | {GOAL_LINE_CLOCKS['no offsets']} | {per_line['no offsets']:.0f} |"
        f" {'yes' if line_met['no offsets'] else 'NO'} |",
        f"| PC/XT clocks a result line with offsets | {GOAL_LINE_CLOCKS['offsets']} | {per_line['offsets']:.0f} |"
        f" {'yes' if line_met['offsets'] else 'NO'} |",
    ]
    return table, failures
