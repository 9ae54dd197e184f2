"""What the tests of the distribution share: a build of dist/ into a folder of
their own, and a small reader of the FAT12 floppy image that does not go
through mtools, which made it.

build_dist(out_dir, env=None) -> (the package's .ZIP path, the floppy's .IMG path)
commit_time() -> the commit's date, the one every date in both files carries
read_floppy(data) -> Floppy(label, serial, files), files {NAME.EXT: FloppyFile}
"""

import datetime
import os
import sys
from dataclasses import dataclass
from pathlib import Path

HERE = Path(__file__).resolve().parent
TESTS = HERE.parent
sys.path.insert(0, str(TESTS))
sys.path.insert(0, str(TESTS / "dosbox"))
import bounded  # noqa: E402
from suite_programs import PROGRAMS as LISTED  # noqa: E402
from suite_texts import DOS_DIR, HOST_DIR, ROOT  # noqa: E402

TOOLS = ROOT / "tools"
sys.path.insert(0, str(TOOLS))
PROGRAMS = tuple(sorted(program.dos_name for program in LISTED))
DOCUMENTS = ("README",) + PROGRAMS
PACKAGE = "DOSSUITE"


def build_dist(out_dir, env=None):
    environment = {key: value for key, value in os.environ.items() if key != "SOURCE_DATE_EPOCH"}
    environment.update(env or {})
    done = bounded.run([sys.executable, str(TOOLS / "dist"), str(HOST_DIR), str(DOS_DIR), str(out_dir)],
                       timeout=120, capture_output=True, env=environment)
    if done.returncode:
        raise AssertionError(f"tools/dist failed:\n{done.stdout.decode()}{done.stderr.decode()}")
    # Whatever names tools/dist chose: one zip and one image, nothing else.
    written = sorted(Path(out_dir).iterdir(), key=lambda path: path.suffix)
    if [path.suffix for path in written] != [".IMG", ".ZIP"]:
        raise AssertionError(f"tools/dist wrote {[path.name for path in written]}, not a .ZIP and an .IMG")
    return written[1], written[0]


def git(*arguments):
    done = bounded.run(["git", "-C", str(ROOT), *arguments], timeout=60, capture_output=True)
    if done.returncode:
        raise AssertionError(f"git {' '.join(arguments)} failed: {done.stderr.decode()}")
    return done.stdout.decode()


def commit_time():
    seconds = int(git("log", "-1", "--format=%ct", "HEAD")) // 2 * 2
    return datetime.datetime.fromtimestamp(seconds, datetime.timezone.utc).replace(tzinfo=None)


@dataclass
class FloppyFile:
    attributes: int
    stamp: datetime.datetime
    data: bytes


@dataclass
class Floppy:
    boot_label: bytes
    serial: int
    root_label: bytes
    files: dict


def read_floppy(data: bytes) -> Floppy:
    word = lambda at: int.from_bytes(data[at:at + 2], "little")  # noqa: E731
    sector, per_cluster, reserved, fats = word(11), data[13], word(14), data[16]
    root_entries, per_fat = word(17), word(22)
    fat = data[reserved * sector:(reserved + per_fat) * sector]
    root_at = (reserved + fats * per_fat) * sector
    data_at = root_at + root_entries * 32
    cluster_bytes = per_cluster * sector

    def chain(first):
        while 2 <= first < 0xFF8:
            yield first
            pair = fat[first * 3 // 2:first * 3 // 2 + 2]
            value = int.from_bytes(pair, "little")
            first = value >> 4 if first & 1 else value & 0xFFF

    label, files = None, {}
    for at in range(root_at, data_at, 32):
        entry = data[at:at + 32]
        if entry[0] == 0:
            break
        if entry[0] == 0xE5:
            continue
        name, attributes = entry[:11], entry[11]
        if attributes & 0x08:
            label = name
            continue
        date, time = int.from_bytes(entry[24:26], "little"), int.from_bytes(entry[22:24], "little")
        stamp = datetime.datetime(1980 + (date >> 9), date >> 5 & 15, date & 31,
                                  time >> 11, time >> 5 & 63, (time & 31) * 2)
        size = int.from_bytes(entry[28:32], "little")
        body = b"".join(data[data_at + (c - 2) * cluster_bytes:data_at + (c - 1) * cluster_bytes]
                        for c in chain(int.from_bytes(entry[26:28], "little")))
        text = name.decode("ascii")
        files[text[:8].rstrip() + ("." + text[8:].rstrip() if text[8:].strip() else "")] = \
            FloppyFile(attributes, stamp, body[:size])
    return Floppy(data[43:54], int.from_bytes(data[39:43], "little"), label, files)
