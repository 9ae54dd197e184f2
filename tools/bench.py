#!/usr/bin/env python3
"""make bench: the host ZEMBRIX against GNU strings on the same 1 MiB memory images.

Images (made in build/bench, or $BENCH_DIR):
  pc-first-megabyte.img  a PC's first megabyte: conventional and video memory
                         (00000-BFFFF) dumped from a DOSBox machine, Debian seabios'
                         VGA BIOS at C0000, unmapped (FFh) up to E0000, and the last
                         128 KiB of seabios' system BIOS at E0000-FFFFF
  text-heavy.img         the license texts of /usr/share/common-licenses, repeated
                         to 1 MiB: a word every few bytes

Modes, results written to a file each time:
  offsets     zembrix /b 0 FFFFF      vs  strings -n 4 -t x IMAGE
  no offsets  zembrix /b /o 0 FFFFF   vs  strings -n 4 IMAGE

Measured: wall time (hyperfine), instructions executed (valgrind callgrind, the
figure that is repeatable on a busy machine) and peak resident memory of
zembrix for a 1-byte and a 1 MiB range (GNU time). The table goes to standard output and
to build/bench/results.md. The host programs are taken from $SUITE_HOST_DIR
(default build/host).
"""

import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HOST_DIR = Path(os.environ.get("SUITE_HOST_DIR", ROOT / "build" / "host"))
BENCH_DIR = Path(os.environ.get("BENCH_DIR", ROOT / "build" / "bench"))
ZEMBRIX = HOST_DIR / "zembrix"
MEGABYTE = 1 << 20
SEABIOS = Path("/usr/share/seabios")
LICENSES = Path("/usr/share/common-licenses")
GNU_TIME = "/usr/bin/time"

MODES = [
    ("offsets", ["/b", "0", "FFFFF"], ["-n", "4", "-t", "x"]),
    ("no offsets", ["/b", "/o", "0", "FFFFF"], ["-n", "4"]),
]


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


def instructions(command, env, results) -> int:
    with tempfile.NamedTemporaryFile(suffix=".log") as log, open(results, "wb") as out:
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                        f"--log-file={log.name}", *command], env=env, stdout=out, check=True)
        found = re.search(rb"Collected : (\d+)", Path(log.name).read_bytes())
    return int(found.group(1))


def wall_times(commands, env, results):
    """Mean and standard deviation of each command in milliseconds."""
    with tempfile.NamedTemporaryFile(suffix=".json") as report:
        subprocess.run(["hyperfine", "-N", "--warmup", "3", "--min-runs", "20", "--style", "none",
                        f"--output={results}", "--export-json", report.name,
                        *[" ".join(map(str, c)) for c in commands]],
                       env=env, check=True, stdout=subprocess.DEVNULL)
        data = json.loads(Path(report.name).read_text())
    return [(r["mean"] * 1000, r["stddev"] * 1000) for r in data["results"]]


def peak_memory_kib(command, env) -> int:
    """Peak resident memory through GNU time: a child of this Python process
    would count the pages it inherited at the fork."""
    with tempfile.NamedTemporaryFile(suffix=".txt") as report, open(os.devnull, "wb") as null:
        subprocess.run([GNU_TIME, "-f", "%M", "-o", report.name, *command], env=env, stdout=null, check=True)
        return int(Path(report.name).read_text().split()[-1])


def main():
    if not ZEMBRIX.exists():
        sys.exit(f"{ZEMBRIX} is missing: build it first (make)")
    if not Path(GNU_TIME).exists():
        sys.exit(f"{GNU_TIME} is missing: it measures peak memory (Debian package time)")
    BENCH_DIR.mkdir(parents=True, exist_ok=True)
    images = {"pc-first-megabyte.img": pc_image(), "text-heavy.img": text_image()}
    for name, data in images.items():
        (BENCH_DIR / name).write_bytes(data)
    results = BENCH_DIR / "results.txt"

    rows = []
    for name in images:
        image = BENCH_DIR / name
        env = dict(os.environ, ZEMBRIX_MEMORY=str(image))
        for mode, zembrix_args, strings_args in MODES:
            zembrix = [ZEMBRIX, *zembrix_args]
            strings = ["strings", *strings_args, image]
            z_instr = instructions(zembrix, env, results)
            z_lines = results.read_bytes().count(b"\n")
            s_instr = instructions(strings, env, results)
            s_lines = results.read_bytes().count(b"\n")
            (z_ms, z_sd), (s_ms, s_sd) = wall_times([zembrix, strings], env, results)
            rows.append((name, mode, s_instr, z_instr, s_ms, s_sd, z_ms, z_sd, s_lines, z_lines))
            print(f"{name} {mode}: strings {s_instr:,} zembrix {z_instr:,} ({z_instr / s_instr:.2f})", file=sys.stderr)

    image = BENCH_DIR / "pc-first-megabyte.img"
    env = dict(os.environ, ZEMBRIX_MEMORY=str(image))
    memory = [
        ("zembrix /b 0 0 (1 byte)", peak_memory_kib([ZEMBRIX, "/b", "0", "0"], env)),
        ("zembrix /b 0 FFFFF (1 MiB)", peak_memory_kib([ZEMBRIX, "/b", "0", "FFFFF"], env)),
        ("strings -n 4 -t x (1 MiB)", peak_memory_kib(["strings", "-n", "4", "-t", "x", image], env)),
    ]

    table = [
        "| image | mode | strings instructions | zembrix instructions | ratio | strings wall | zembrix wall "
        "| lines strings / zembrix |",
        "|---|---|--:|--:|--:|--:|--:|--:|",
    ]
    for name, mode, s_instr, z_instr, s_ms, s_sd, z_ms, z_sd, s_lines, z_lines in rows:
        table.append(f"| {name} | {mode} | {s_instr / 1e6:.1f} M | {z_instr / 1e6:.1f} M | {z_instr / s_instr:.2f} "
                     f"| {s_ms:.1f} ± {s_sd:.1f} ms | {z_ms:.1f} ± {z_sd:.1f} ms | {s_lines} / {z_lines} |")
    table += ["", "| run | peak resident memory |", "|---|--:|"]
    table += [f"| {what} | {kib} KiB |" for what, kib in memory]
    text = "\n".join(table) + "\n"
    (BENCH_DIR / "results.md").write_text(text)
    print(text)
    print(f"(also in {BENCH_DIR / 'results.md'})")


if __name__ == "__main__":
    main()
