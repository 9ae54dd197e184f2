#!/usr/bin/env python3
"""make bench, dos half: what ZEMBRIX.COM costs in emulated instructions under
DOSBox 0.74 and on DOSBox-X's 8086, and the size and memory of every program.

Both emulators run with core=normal and a fixed cycle rate of N cycles per
emulated millisecond, one instruction a cycle, so the machine's time is
proportional to the instructions executed, and ZEMBRIX's own ELAPSED footer
measures them: instructions = elapsed seconds x N x 1000. The footer counts in
BIOS timer ticks (54.9 ms), which gives each figure a resolution of 54.9 x N
instructions: the long runs take N = 1000, the start-up a slow N = 50.

Runs (each machine freshly started; the first two on both emulators):
  megabyte    ZEMBRIX /o 0 FFFFF > NUL               instructions per byte
  start-up    ZEMBRIX /o 0 0 > NUL                   what a run costs before its scan
  text        ZEMBRIX /o 30000 8FFFF > FILE          384 KiB of text-heavy memory
  no lines    ZEMBRIX /o /m79 30000 8FFFF > FILE     the same reads, no result line
The text is the start of the host bench's text-heavy image (Debian's license
texts), put at 30000-8FFFF by a small loader (LOADTEXT.COM, assembled here):
conventional memory that nothing else uses. A result line costs what the text
run spends beyond its start-up and reading its bytes at the megabyte's rate
(the letters of the words, short ones included, and writing the lines), per
line; the run without lines tells how much of that is the writing.

The results are checked byte for byte against the reference scan of the bytes
that were in memory (tests/zembrix_texts.py): the text run's lines, and, with
offsets, the scans of 20000-B7FFF (the text across five 64 KiB boundaries,
free memory), C0000-C7FFF (video BIOS) and F0000-FFFFF (system BIOS) against
a MEMDUMP.COM copy of the same machine taken just before. The rest holds what
differs from what MEMDUMP saw: the running program and its name (below 20000,
in the upper memory from C8000), the screen (B8000).

Each .COM file is held to its budget in programs.list or its size goal
(GOAL_BYTES), whichever is less, and what each program needs in memory (its
block: the program segment prefix, code, data and stack, as the linker script
lays it out) to its memory budget there.

The table goes to standard output and to doc/speed-dos.md, which this run
writes whole (the tree keeps the last one measured);
the programs come from $SUITE_DOS_DIR (default build/dos). Exit code 1 when a
result differs, a goal is missed or a run fails.
"""

import concurrent.futures
import datetime
import os
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests"))
sys.path.insert(0, str(ROOT / "tests" / "dosbox"))
sys.path.insert(0, str(ROOT / "tools"))
import dosmachine  # noqa: E402
from bench import pc_image, text_image  # noqa: E402
import bench_pcxt  # noqa: E402
from dosmachine import DOSBOX, DosCase, MachineError, build_com  # noqa: E402
from memdump import case_files, checked_dump, dump_case  # noqa: E402
from suite_programs import PROGRAMS  # noqa: E402
from suite_texts import memory_needed  # noqa: E402
from zembrix_texts import reference_scan  # noqa: E402

DOS_DIR = Path(os.environ.get("SUITE_DOS_DIR", ROOT / "build" / "dos"))
BENCH_DIR = Path(os.environ.get("BENCH_DIR", ROOT / "build" / "bench"))
ZEMBRIX = DOS_DIR / "ZEMBRIX.COM"
CYCLES = 1000           # cycles per emulated millisecond of the long runs
START_UP_CYCLES = 50    # ... and of the start-up
TICK_SECONDS = 65536 / 1193182
MEGABYTE = 1 << 20
TEXT_START, TEXT_END = 0x30000, 0x8FFFF
# Per byte: no more than the scan loop in C++ took (3.72 on DOSBox 0.74, 3.87
# on DOSBox-X's 8086) before the loop for the 8088's bus. Per line: a line
# written beside the scan, in its assembly, not through the translated run time
# (249).
GOALS = {"per byte": 3.72, "per byte on the 8086": 3.87, "per line": 150}
# The most each .COM may take, under its budget in programs.list: 15 % less
# than the programs took before their code was made smaller, so that the next
# switch or message still fits.
GOAL_BYTES = {"ZEMBRIX": 11700, "KALVORN": 9800, "FENDRAK": 6600, "MOSSIRK": 6600}
ELAPSED = re.compile(r"ELAPSED: (\d\d):(\d\d):(\d\d)\.(\d\d)")

# LOADTEXT.COM: reads C:\TEXT.BIN into memory from 3000:0000 on, 32 KiB a
# read, the segment 800h further each time, until the file ends or segment
# 9000h is reached. Exit code 0, or 1 when the file cannot be opened or read.
LOADER_SOURCE = """\
        .code16
        .text
        .globl  _start
_start:
        movw    $0x3d00, %ax            # open for reading
        movw    $name, %dx
        int     $0x21
        jc      fail
        movw    %ax, %bx
        movw    $0x3000, %si            # the segment of the next 32 KiB
next:
        movw    $0x8000, %cx
        xorw    %dx, %dx
        pushw   %ds
        movw    %si, %ds
        movb    $0x3f, %ah
        int     $0x21
        popw    %ds
        jc      fail
        addw    $0x800, %si
        cmpw    %cx, %ax
        jne     done                    # the file has ended
        cmpw    $0x9000, %si
        jb      next
done:
        movw    $0x4c00, %ax
        int     $0x21
fail:
        movw    $0x4c01, %ax
        int     $0x21
name:
        .asciz  "C:\\\\TEXT.BIN"
"""


def build_loader() -> bytes:
    source = BENCH_DIR / "loadtext.S"
    # Written only when it changed, so that the built program stays current.
    if not source.exists() or source.read_text() != LOADER_SOURCE:
        source.write_text(LOADER_SOURCE)
    return Path(build_com(source, "LOADTEXT.COM", BENCH_DIR)).read_bytes()


def elapsed_seconds(result, name) -> float:
    for line in result.screen or []:
        found = ELAPSED.search(line)
        if found:
            h, m, s, hundredths = map(int, found.groups())
            return h * 3600 + m * 60 + s + hundredths / 100
    raise MachineError(f"{name}: no ELAPSED footer on the screen:\n" + "\n".join(result.screen or []))


def timed(name, command, to_file=False):
    """A run whose footer is read off the screen; with to_file its results go
    to a file on C: and come back as its stdout."""
    return DosCase(name, command, stdout_to_file=to_file, capture_screen=True)


def run(cases, cycles, files=None, timeout=280, machine=DOSBOX):
    """The cases on DOSBox 0.74, or on DOSBox-X's `machine`."""
    results = dosmachine.run(machine, cases, DOS_DIR, c_drive_files=files, timeout=timeout, cycles=cycles)
    for case in cases:
        if results[case.name].exit_code != 0:
            raise MachineError(f"{case.command}: exit code {results[case.name].exit_code}")
    return results


def program_sizes():
    """(what, measured, at most) of each program of programs.list: its file, its block."""
    rows = []
    for program in PROGRAMS:
        com = DOS_DIR / f"{program.dos_name}.COM"
        rows.append((f"{com.name} bytes", com.stat().st_size, int(program.com_kib) * 1024))
        paragraphs, _ = memory_needed(program.dos_name, DOS_DIR)
        rows.append((f"{program.dos_name}'s memory, bytes", paragraphs * 16, int(program.memory_kib) * 1024))
    return rows


SPEED_FILE = ROOT / "doc" / "speed-dos.md"

INTRODUCTION = """\
# ZEMBRIX's speed on MS-DOS, and the programs' sizes

Written by `make bench` (`tools/bench_dos.py`) on the day named below: edit the tool, not this
file.

In DOSBox 0.74 and on DOSBox-X's 8086, both with `core=normal` and a fixed cycle rate, emulated
time is proportional to the instructions executed (DOSBox-X counts a string instruction as
two), and ZEMBRIX's own ELAPSED footer measures it. A 384 KiB text-heavy region (Debian's license
texts, put at 30000h by a small loader) gives the cost of a result line. The run also holds each
program's file to its size goal and its memory to its budget in `programs.list`.

The scan reads memory a 64 KiB run at a time (`platform/dos/linear_read.h`), through one routine
in 8086 assembly written for the 8088's 8-bit bus, `TakeWord` (`platform/dos/linear_run.S`): it
passes over the bytes between words by pairs, a pair equal to the one before it (the runs of one
value that fill most of a PC's memory) at three instructions and five bytes of code, any other
looked up byte by byte, and stores a word's characters as it reads them (five instructions a
byte), each byte read once, in ascending order. A word to list has its line written by
`TakeWord` itself, offset and all, into standard output's buffer as the compiled C++ would
write it, the buffer handed to MS-DOS by an INT 21h of its own: only a run's end comes back
to the compiled code. The PC/XT's figures at the end come from a model of the 8088
(`tools/clock8088.py`), which runs the program on an emulated CPU and prices each instruction. The scan's C++ is compiled for
speed (`-O2`, which is also smaller here), the rest of the program for size. (The 386 code of
before took 5.19 instructions a byte over the megabyte and 132.5 a result line: the 8086 code is
faster over memory and slower on text, where the writing of a line, 16-bit code translated from
the MSP430's, costs about twice what it did.)
"""


def main():
    if not ZEMBRIX.exists():
        sys.exit(f"{ZEMBRIX} is missing: build it first (make dos)")
    BENCH_DIR.mkdir(parents=True, exist_ok=True)
    size = ZEMBRIX.stat().st_size
    text = text_image()[:TEXT_END - TEXT_START + 1]
    failures = []

    range_text = f"{TEXT_START:X} {TEXT_END:X}"
    files = dict(case_files(), **{"BIN/LOADTEXT.COM": build_loader(), "TEXT.BIN": text})
    # Five machines at once: each one's time is its own instructions.
    # The PC/XT's clocks, by the model, meanwhile in processes of their own.
    pcxt_pool = concurrent.futures.ThreadPoolExecutor(1)
    pcxt = pcxt_pool.submit(bench_pcxt.measure, DOS_DIR, pc_image())
    with concurrent.futures.ThreadPoolExecutor(5) as pool:
        megabyte = pool.submit(run, [timed("megabyte", "ZEMBRIX /o 0 FFFFF > NUL")], CYCLES)
        start_up = pool.submit(run, [timed("start-up", "ZEMBRIX /o 0 0 > NUL")], START_UP_CYCLES)
        megabyte_8086 = pool.submit(run, [timed("megabyte", "ZEMBRIX /o 0 FFFFF > NUL")], CYCLES, machine="8086")
        start_up_8086 = pool.submit(run, [timed("start-up", "ZEMBRIX /o 0 0 > NUL")], START_UP_CYCLES,
                                    machine="8086")
        texts = pool.submit(run, [
            DosCase("load", "LOADTEXT"),
            dump_case("dump"),
            DosCase("low", "ZEMBRIX /b 20000 B7FFF"),
            DosCase("video bios", "ZEMBRIX /b C0000 C7FFF"),
            DosCase("system bios", "ZEMBRIX /b F0000 FFFFF"),
            timed("text", f"ZEMBRIX /o {range_text}", to_file=True),
            timed("no lines", f"ZEMBRIX /o /m79 {range_text}", to_file=True),
        ], CYCLES, files)
        megabyte, start_up, texts = megabyte.result(), start_up.result(), texts.result()
        megabyte_8086, start_up_8086 = megabyte_8086.result(), start_up_8086.result()

    memory = checked_dump(texts["dump"])
    if memory[TEXT_START:TEXT_END + 1] != text:
        failures.append("the text did not reach memory at 30000-8FFFF")
    expected_words = reference_scan(text, TEXT_START, TEXT_END, ["/o"], base=TEXT_START)
    # The lines the text run writes and the run without them does not.
    lines = expected_words.count(b"\n")
    if texts["text"].stdout != expected_words:
        failures.append(f"text /o: {len(texts['text'].stdout)} bytes, not the reference scan's {len(expected_words)}")
    expected_long = reference_scan(text, TEXT_START, TEXT_END, ["/o", "/m79"], base=TEXT_START)
    long_lines = expected_long.count(b"\n")
    lines -= long_lines
    if texts["no lines"].stdout != expected_long:
        failures.append("text /o /m79: the results differ from the reference scan")
    for name, start, end in (("low", 0x20000, 0xB7FFF), ("video bios", 0xC0000, 0xC7FFF),
                             ("system bios", 0xF0000, 0xFFFFF)):
        if texts[name].stdout != reference_scan(memory, start, end):
            failures.append(f"{name} {start:05X}-{end:05X}: the results differ from the reference scan")

    def instructions(result, name, cycles=CYCLES):
        return round(elapsed_seconds(result, name) * cycles * 1000)

    mega = instructions(megabyte["megabyte"], "megabyte")
    start = instructions(start_up["start-up"], "start-up", START_UP_CYCLES)
    mega_8086 = instructions(megabyte_8086["megabyte"], "megabyte on the 8086")
    start_8086 = instructions(start_up_8086["start-up"], "start-up on the 8086", START_UP_CYCLES)
    with_lines = instructions(texts["text"], "text")
    without = instructions(texts["no lines"], "no lines")
    scan_per_byte = (mega - start) / MEGABYTE
    figures = {
        "per byte": mega / MEGABYTE,
        "per byte on the 8086": mega_8086 / MEGABYTE,
        # What the text run spends beyond its start-up and the reading of
        # its bytes at the megabyte's rate: the words' letters, the lines.
        "per line": (with_lines - start - len(text) * scan_per_byte) / lines,
    }
    writing = (with_lines - without) / lines
    tick, slow_tick = TICK_SECONDS * CYCLES * 1000, TICK_SECONDS * START_UP_CYCLES * 1000

    table = [
        f"ZEMBRIX.COM, {size} bytes, in DOSBox 0.74 and on DOSBox-X's 8086, both with core=normal and"
        f" cycles=fixed N ({datetime.date.today().isoformat()}): instructions = ELAPSED x N x 1000.",
        "",
        "| run | N | instructions (± a timer tick) | bytes | lines |",
        "|---|--:|--:|--:|--:|",
        f"| `ZEMBRIX /o 0 FFFFF > NUL` on the 8086 | {CYCLES} | {mega_8086 / 1e6:.2f} M (± {tick / 1e3:.0f} k) "
        f"| {MEGABYTE} | |",
        f"| `ZEMBRIX /o 0 0 > NUL` (start-up) on the 8086 | {START_UP_CYCLES} | {start_8086 / 1e3:.1f} k "
        f"(± {slow_tick / 1e3:.1f} k) | 1 | |",
        f"| `ZEMBRIX /o 0 FFFFF > NUL` | {CYCLES} | {mega / 1e6:.2f} M (± {tick / 1e3:.0f} k) | {MEGABYTE} | |",
        f"| `ZEMBRIX /o 0 0 > NUL` (start-up) | {START_UP_CYCLES} | {start / 1e3:.1f} k (± {slow_tick / 1e3:.1f} k) "
        "| 1 | |",
        f"| `ZEMBRIX /o {range_text} > FILE` (text) | {CYCLES} | {with_lines / 1e6:.2f} M (± {tick / 1e3:.0f} k) "
        f"| {len(text)} | {lines + long_lines} |",
        f"| `ZEMBRIX /o /m79 {range_text} > FILE` (the same, no lines) | {CYCLES} | {without / 1e6:.2f} M "
        f"(± {tick / 1e3:.0f} k) | {len(text)} | {long_lines} |",
        "",
        "| figure | from the runs | instructions |",
        "|---|---|--:|",
        f"| per byte | megabyte / {MEGABYTE} | {figures['per byte']:.2f} |",
        f"| per byte on the 8086 | megabyte on the 8086 / {MEGABYTE} | {figures['per byte on the 8086']:.2f} |",
        f"| per byte of the scan | (megabyte - start-up) / {MEGABYTE} | {scan_per_byte:.2f} |",
        f"| per result line | (text - start-up - {len(text)} x scan per byte) / {lines} | {figures['per line']:.1f} |",
        f"| ... of which writing it | (text - no lines) / {lines} | {writing:.1f} |",
        "",
        "| goal | at most | measured | met |",
        "|---|--:|--:|---|",
    ]
    results_as_reference = not failures
    for goal, limit in GOALS.items():
        table.append(f"| instructions {goal} | {limit} | {figures[goal]:.2f} | {'yes' if figures[goal] <= limit else 'NO'} |")
        if figures[goal] > limit:
            failures.append(f"goal missed: instructions {goal} {figures[goal]:.2f} > {limit}")
    for name, measured, limit in program_sizes():
        program = name.split(".")[0]
        if name.endswith(".COM bytes") and program in GOAL_BYTES:
            limit = min(limit, GOAL_BYTES[program])
        table.append(f"| {name} | {limit} | {measured} | {'yes' if measured <= limit else 'NO'} |")
        if measured > limit:
            failures.append(f"goal missed: {name} {measured} > {limit}")
    table.append(f"| results as the reference scan | | | {'yes' if results_as_reference else 'NO'} |")
    pcxt_table, pcxt_failures = pcxt.result()
    failures += pcxt_failures
    table += [""] + pcxt_table
    report = "\n".join(table) + "\n"
    SPEED_FILE.write_text(INTRODUCTION + "\n" + report)
    print(report)
    print(f"(also in {SPEED_FILE.relative_to(ROOT)})")
    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
