#!/usr/bin/env python3
"""make bench, host half: the Linux ZEMBRIX against GNU strings on the same 1 MiB memory images.

ZEMBRIX runs in its default face, the one users run (UTF-8 text with LF line
ends), whatever SUITE_MODE the caller has set.

Images (made in build/bench, or $BENCH_DIR):
  pc-first-megabyte.img  a PC's first megabyte: conventional and video memory
                         (00000-BFFFF) dumped from a DOSBox machine, Debian seabios'
                         VGA BIOS at C0000, unmapped (FFh) up to E0000, and the last
                         128 KiB of seabios' system BIOS at E0000-FFFFF
  text-heavy.img         the license texts of /usr/share/common-licenses, repeated
                         to 1 MiB: a word every few bytes

Modes:
  offsets     zembrix /b 0 FFFFF      vs  strings -n 4 -t x IMAGE
  no offsets  zembrix /b /o 0 FFFFF   vs  strings -n 4 IMAGE

Each mode is measured with its results going to a file, to a pipe and to
/dev/null:
  - the results themselves, to the file and to the pipe, checked byte for byte
    against the reference scan of tests/zembrix_texts.py (the lines ZEMBRIX has
    always written for these bytes), in the default face's text; a difference
    fails the bench;
  - instructions executed (valgrind's callgrind: the figure that is the same
    on a busy machine);
  - wall time (hyperfine: mean and standard deviation);
  - the writes zembrix makes (strace), per result line;
and peak resident memory of zembrix for a 1-byte and a 1 MiB range (GNU time).

The goals: at most 0.25 times strings' instructions everywhere, 0.20 on the
text image and 0.06 on the PC image; without offsets, at most 0.7 times its
wall time everywhere; to a file at most 0.6 times its wall time in both modes;
to a file or a pipe the results in blocks of nearly 32 KiB, never a write a
line. The tables and the goals go to standard output
and to doc/speed-linux.md, which this run writes whole (the tree keeps the
last one measured); the programs come from $SUITE_HOST_DIR
(default build/host). Exit code 1 when a result differs or a goal is missed.
"""

import datetime
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests"))
from zembrix_texts import reference_scan  # noqa: E402

HOST_DIR = Path(os.environ.get("SUITE_HOST_DIR", ROOT / "build" / "host"))
BENCH_DIR = Path(os.environ.get("BENCH_DIR", ROOT / "build" / "bench"))
ZEMBRIX = HOST_DIR / "zembrix"
MEGABYTE = 1 << 20
SEABIOS = Path("/usr/share/seabios")
LICENSES = Path("/usr/share/common-licenses")
GNU_TIME = "/usr/bin/time"
TOOLS = {  # what each measurement needs, and its Debian package
    "valgrind": "valgrind", "hyperfine": "hyperfine", "strace": "strace", "strings": "binutils",
    GNU_TIME: "time",
}

MODES = [
    ("offsets", ["/b", "0", "FFFFF"], ["-n", "4", "-t", "x"]),
    ("no offsets", ["/b", "/o", "0", "FFFFF"], ["-n", "4"]),
]
DESTINATIONS = ["a file", "a pipe", "/dev/null"]
INSTRUCTION_GOAL = 0.25   # of strings' instructions, everywhere
WALL_GOAL = 0.7           # of strings' wall time, without offsets
FILE_WALL_GOAL = 0.6      # of strings' wall time to a file, both modes
IMAGE_INSTRUCTION_GOALS = {"text-heavy.img": 0.20, "pc-first-megabyte.img": 0.06}


def dosbox_low_memory() -> bytes:
    """00000-BFFFF of a freshly started DOSBox machine, kept for later runs."""
    cached = BENCH_DIR / "dosbox-memory.bin"
    if not cached.exists():
        sys.path.insert(0, str(ROOT / "tests" / "dosbox"))
        from memdump import dump_dosbox_memory
        cached.write_bytes(dump_dosbox_memory())
    return cached.read_bytes()[:0xC0000]


def pc_image() -> bytes:
    vga = (SEABIOS / "vgabios-stdvga.bin").read_bytes()
    system = (SEABIOS / "bios-256k.bin").read_bytes()[-0x20000:]
    image = dosbox_low_memory() + vga + b"\xff" * (0x20000 - len(vga)) + system
    assert len(image) == MEGABYTE
    return image


def text_image() -> bytes:
    texts = [p.read_bytes() for p in sorted(LICENSES.iterdir()) if p.is_file()]
    image = b""
    while len(image) < MEGABYTE:
        image += b"".join(texts)
    return image[:MEGABYTE]


def run_to(destination, command, env, scratch):
    """Runs `command` with standard output to `destination`; gives the bytes
    that reached it (None for /dev/null)."""
    if destination == "a pipe":
        return subprocess.run(command, env=env, stdout=subprocess.PIPE, check=True).stdout
    target = scratch if destination == "a file" else Path(os.devnull)
    with open(target, "wb") as out:
        subprocess.run(command, env=env, stdout=out, check=True)
    return scratch.read_bytes() if destination == "a file" else None


def instructions(command, env, destination, scratch):
    """Instructions executed, and the bytes that reached the destination."""
    with tempfile.NamedTemporaryFile(suffix=".log") as log:
        reached = run_to(destination, ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                                       f"--log-file={log.name}", *map(str, command)], env, scratch)
        found = re.search(rb"Collected : (\d+)", Path(log.name).read_bytes())
    return int(found.group(1)), reached


def writes(command, env, destination, scratch) -> int:
    """The write calls the program makes (strace counts them, children included)."""
    with tempfile.NamedTemporaryFile(suffix=".txt") as report:
        run_to(destination, ["strace", "-f", "-c", "-e", "trace=write", "-o", report.name, *map(str, command)],
               env, scratch)
        for line in Path(report.name).read_text().splitlines():
            fields = line.split()
            if fields and fields[-1] == "write":
                return int(fields[3])
    return 0


def wall_times(commands, env, destination, scratch):
    """Mean and standard deviation of each command in milliseconds."""
    output = {"a file": str(scratch), "a pipe": "pipe", "/dev/null": "null"}[destination]
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        # Its warnings (outliers on a busy machine) would drown the progress
        # lines; they are shown when the run fails.
        done = subprocess.run(["hyperfine", "-N", "--warmup", "3", "--min-runs", "20", "--style", "none",
                               f"--output={output}", "--export-json", report.name,
                               *[" ".join(map(str, c)) for c in commands]],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            sys.exit(f"hyperfine failed:\n{done.stderr}")
        data = json.loads(Path(report.name).read_text())
    return [(r["mean"] * 1000, r["stddev"] * 1000) for r in data["results"]]


def peak_memory_kib(command, env) -> int:
    """Peak resident memory through GNU time: a child of this Python process
    would count the pages it inherited at the fork."""
    with tempfile.NamedTemporaryFile(suffix=".txt") as report, open(os.devnull, "wb") as null:
        subprocess.run([GNU_TIME, "-f", "%M", "-o", report.name, *map(str, command)], env=env, stdout=null,
                       check=True)
        return int(Path(report.name).read_text().split()[-1])


def version(command) -> str:
    done = subprocess.run(command, capture_output=True, text=True)
    return (done.stdout or done.stderr).splitlines()[0].strip()


def default_face(**variables):
    """The environment of a run in the default face."""
    return dict({k: v for k, v in os.environ.items() if k != "SUITE_MODE"}, **variables)


def linux_text(dos_bytes: bytes) -> bytes:
    """The default face's text of the DOS programs' bytes."""
    return dos_bytes.decode("cp437").replace("\r\n", "\n").encode("utf-8")


def measure(name, image, mode, zembrix_args, strings_args, scratch):
    env = default_face(ZEMBRIX_MEMORY=str(image))
    zembrix = [ZEMBRIX, *zembrix_args]
    strings = ["strings", *strings_args, image]
    switches = [word for word in zembrix_args if word.startswith("/")]
    expected = linux_text(reference_scan(image.read_bytes(), 0, 0xFFFFF, switches))
    row = {"image": name, "mode": mode, "lines": expected.count(b"\n"), "bytes": len(expected), "differs": [],
           "instructions": {}, "wall": {}, "writes": {}}
    for destination in DESTINATIONS:
        z_instr, reached = instructions(zembrix, env, destination, scratch)
        if reached is not None and reached != expected:
            row["differs"].append(destination)
        s_instr, s_out = instructions(strings, env, destination, scratch)
        if s_out is not None:
            row["strings lines"] = s_out.count(b"\n")
        row["instructions"][destination] = (z_instr, s_instr)
        row["wall"][destination] = wall_times([zembrix, strings], env, destination, scratch)
        row["writes"][destination] = writes(zembrix, env, destination, scratch)
        print(f"{name} {mode} to {destination}: instructions {z_instr / s_instr:.3f} of strings', "
              f"{row['writes'][destination]} writes", file=sys.stderr)
    return row


def tables(rows, memory):
    def instructions_cell(z, s):
        return f"{z / 1e6:.1f} M / {s / 1e6:.1f} M = {z / s:.3f}"

    def wall_cell(times):
        (z, z_sd), (s, s_sd) = times
        return f"{z:.1f} ± {z_sd:.1f} / {s:.1f} ± {s_sd:.1f} ms = {z / s:.2f}"

    head = "| image | mode | to a file | to a pipe | to /dev/null |\n|---|---|--:|--:|--:|"
    out = ["Instructions, zembrix / strings (callgrind):", "", head]
    out += [f"| {r['image']} | {r['mode']} | "
            + " | ".join(instructions_cell(*r["instructions"][d]) for d in DESTINATIONS) + " |" for r in rows]
    out += ["", "Wall time, zembrix / strings (hyperfine, mean ± standard deviation):", "", head]
    out += [f"| {r['image']} | {r['mode']} | " + " | ".join(wall_cell(r["wall"][d]) for d in DESTINATIONS) + " |"
            for r in rows]
    out += ["", "Writes of zembrix (strace) and result lines:", "",
            "| image | mode | lines strings / zembrix | writes to a file, a pipe, /dev/null | writes per line |",
            "|---|---|--:|--:|--:|"]
    for r in rows:
        counts = [r["writes"][d] for d in DESTINATIONS]
        out.append(f"| {r['image']} | {r['mode']} | {r.get('strings lines', 0)} / {r['lines']} | "
                   f"{', '.join(map(str, counts))} | {max(counts) / max(r['lines'], 1):.4f} |")
    out += ["", "| run | peak resident memory |", "|---|--:|"]
    out += [f"| {what} | {kib} KiB |" for what, kib in memory]
    return out


def goals(rows):
    """One line per goal: met or not, with the figure that decides it; and the goals missed."""
    worst_instr = max((z / s, r["image"], r["mode"], d) for r in rows for d, (z, s) in r["instructions"].items())
    worst_wall = max((times[0][0] / times[1][0], r["image"], d)
                     for r in rows if r["mode"] == "no offsets" for d, times in r["wall"].items())
    worst_file_wall = max((r["wall"]["a file"][0][0] / r["wall"]["a file"][1][0], r["image"], r["mode"]) for r in rows)
    worst_image = {image: max((z / s, r["mode"], d) for r in rows if r["image"] == image
                              for d, (z, s) in r["instructions"].items()) for image in IMAGE_INSTRUCTION_GOALS}
    # To a file or a pipe the results go out in blocks of nearly 32 KiB (after
    # the first 128 bytes, handed on as MS-DOS would): never a write a line.
    blocky = {(r["image"], r["mode"], d): r["writes"][d] for r in rows for d in ("a file", "a pipe")}
    too_many = {key: n for key, n in blocky.items()
                if n > next(r["bytes"] for r in rows if (r["image"], r["mode"]) == key[:2]) // 32000 + 12}

    missed = []

    def verdict(ok, goal):
        if not ok:
            missed.append(goal)
        return "met" if ok else "NOT MET"

    return missed, [
        f"- instructions at most {INSTRUCTION_GOAL} of strings' (both images, both modes, to a file, a pipe and "
        f"/dev/null): {verdict(worst_instr[0] <= INSTRUCTION_GOAL, 'instructions')}, largest {worst_instr[0]:.3f} "
        f"({worst_instr[1]}, {worst_instr[2]}, to {worst_instr[3]})",
        f"- wall time without offsets at most {WALL_GOAL} of strings' (to a file, a pipe and /dev/null): "
        f"{verdict(worst_wall[0] <= WALL_GOAL, 'wall time')}, largest {worst_wall[0]:.2f} ({worst_wall[1]}, to {worst_wall[2]})",
        f"- wall time to a file at most {FILE_WALL_GOAL} of strings' (both images, both modes): "
        f"{verdict(worst_file_wall[0] <= FILE_WALL_GOAL, 'wall time to a file')}, largest {worst_file_wall[0]:.2f} "
        f"({worst_file_wall[1]}, {worst_file_wall[2]})",
        *[f"- instructions on {image} at most {goal} of strings': "
          f"{verdict(worst_image[image][0] <= goal, 'instructions on ' + image)}, largest {worst_image[image][0]:.3f} "
          f"({worst_image[image][1]}, to {worst_image[image][2]})" for image, goal in IMAGE_INSTRUCTION_GOALS.items()],
        f"- to a file and a pipe, writes in blocks of nearly 32 KiB: "
        f"{verdict(not too_many, 'writes in blocks')}"
        + "".join(f"; {image} {mode} to {d}: {n}" for (image, mode, d), n in too_many.items()),
    ]


SPEED_FILE = ROOT / "doc" / "speed-linux.md"

INTRODUCTION = """\
# ZEMBRIX's speed on Linux

Written by `make bench` (`tools/bench.py`) on the machine and day named below: edit the tool, not
this file.

The Linux ZEMBRIX against GNU `strings -n 4 -t x` (and `-n 4` against `/o`) over two 1 MiB
images: a PC's first megabyte (conventional and video memory dumped from DOSBox, Debian
seabios' VGA BIOS at C0000 and system BIOS at E0000) and a text-heavy one (Debian's license
texts, a word every few bytes), each mode with its results to a file, to a pipe and to
`/dev/null`. Instructions are counted by valgrind's callgrind, which gives the same figure on a
busy machine; wall times are hyperfine's mean and standard deviation on the machine the table
was made on (a busy one: the spread is wide); strace counts the writes. They measure the default
face, the one users run, against the reference scan in its text.

To a file or a pipe standard output goes out as a Unix tool's full buffering sends it: the first
128 bytes as MS-DOS would hand them on (each offset at once), then in blocks of nearly 32 KiB,
with and without offsets; to a terminal every statement as it ends. (The DOS face,
`SUITE_MODE=dos`, hands on every offset, as the DOS programs do.) Peak
resident memory does not grow with the range: the memory file is read into one fixed 64 KiB
buffer and nothing is collected.
"""


def main():
    if not ZEMBRIX.exists():
        sys.exit(f"{ZEMBRIX} is missing: build it first (make)")
    for tool, package in TOOLS.items():
        if subprocess.run(["sh", "-c", f'command -v "{tool}"'], capture_output=True).returncode != 0:
            sys.exit(f"{tool} is missing (Debian package {package})")
    BENCH_DIR.mkdir(parents=True, exist_ok=True)
    images = {"pc-first-megabyte.img": pc_image(), "text-heavy.img": text_image()}
    for name, data in images.items():
        (BENCH_DIR / name).write_bytes(data)
    scratch = BENCH_DIR / "results.txt"

    rows = [measure(name, BENCH_DIR / name, mode, zembrix_args, strings_args, scratch)
            for name in images for mode, zembrix_args, strings_args in MODES]

    image = BENCH_DIR / "pc-first-megabyte.img"
    env = default_face(ZEMBRIX_MEMORY=str(image))
    memory = [
        ("zembrix /b 0 0 (1 byte)", peak_memory_kib([ZEMBRIX, "/b", "0", "0"], env)),
        ("zembrix /b 0 FFFFF (1 MiB)", peak_memory_kib([ZEMBRIX, "/b", "0", "FFFFF"], env)),
        ("strings -n 4 -t x (1 MiB)", peak_memory_kib(["strings", "-n", "4", "-t", "x", image], env)),
    ]

    differs = [f"{r['image']} {r['mode']} to {d}" for r in rows for d in r["differs"]]
    text = [f"Linux build, default face, {datetime.date.today().isoformat()}: {version(['strings', '--version'])}, "
            f"{version(['valgrind', '--version'])}, {version(['hyperfine', '--version'])}", ""]
    missed, goal_lines = goals(rows)
    text += tables(rows, memory) + ["", "Goals:"] + goal_lines
    text += ["", "Results: " + ("DIFFERENT from the reference scan: " + ", ".join(differs) if differs
                                else "byte for byte the reference scan's, to a file and to a pipe")]
    SPEED_FILE.write_text(INTRODUCTION + "\n" + "\n".join(text) + "\n")
    print("\n".join(text))
    print(f"\n(also in {SPEED_FILE.relative_to(ROOT)})")
    for goal in missed:
        print(f"GOAL MISSED: {goal}", file=sys.stderr)
    if differs or missed:
        sys.exit(1)


if __name__ == "__main__":
    main()
