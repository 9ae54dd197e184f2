"""MEMDUMP.COM: the DOS machine's megabyte as bytes, for checking a memory scan
against what memory really held, and for benchmark images of a real DOS machine.

build_memdump() -> bytes of MEMDUMP.COM, assembled from memdump.S.
MEMDUMP_CASE_FILES: c_drive_files entries that put it on C:\\BIN.
dump_case(name) -> a DosCase whose stdout is the 1 MiB (00000 to FFFFF).
dump_dosbox_memory(**run_dosbox_arguments) -> the 1 MiB of one fresh DOSBox.
"""

import shutil
import tempfile
from pathlib import Path

from dosbox_harness import DosBoxError, DosCase, run_dosbox
import bounded  # noqa: E402  (on the path once the harness is in)

HERE = Path(__file__).resolve().parent
SOURCE = HERE / "memdump.S"
MEGABYTE = 1 << 20


def build_memdump() -> bytes:
    clang, lld = shutil.which("clang"), shutil.which("ld.lld")
    if not clang or not lld:
        raise DosBoxError("clang and ld.lld are needed to build MEMDUMP.COM")
    with tempfile.TemporaryDirectory() as work:
        obj, com = Path(work) / "memdump.o", Path(work) / "MEMDUMP.COM"
        for argv in (
            [clang, "--target=i386-unknown-none", "-m16", "-c", str(SOURCE), "-o", str(obj)],
            [lld, "-m", "elf_i386", "--oformat=binary", "-Ttext=0x100", "-e", "_start", str(obj), "-o", str(com)],
        ):
            done = bounded.run(argv, timeout=120, capture_output=True, text=True)
            if done.returncode:
                raise DosBoxError(f"building MEMDUMP.COM failed: {' '.join(argv)}\n{done.stdout}{done.stderr}")
        return com.read_bytes()


def case_files() -> dict:
    return {"BIN/MEMDUMP.COM": build_memdump()}


def dump_case(name: str) -> DosCase:
    return DosCase(name, "MEMDUMP")


def checked_dump(result) -> bytes:
    if result.exit_code != 0 or len(result.stdout) != MEGABYTE:
        raise DosBoxError(f"MEMDUMP failed: exit code {result.exit_code}, {len(result.stdout)} bytes")
    return result.stdout


def dump_dosbox_memory(**run_dosbox_arguments) -> bytes:
    files = dict(run_dosbox_arguments.pop("c_drive_files", None) or {}, **case_files())
    results = run_dosbox([dump_case("dump")], c_drive_files=files, **run_dosbox_arguments)
    return checked_dump(results["dump"])
