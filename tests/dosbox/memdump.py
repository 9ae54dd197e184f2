"""MEMDUMP.COM: the DOS machine's megabyte as bytes, for checking a memory scan
against what memory really held, and for benchmark images of a real DOS machine.

build_memdump() -> bytes of MEMDUMP.COM, assembled from memdump.S.
MEMDUMP_CASE_FILES: c_drive_files entries that put it on C:\\BIN.
dump_case(name) -> a DosCase whose stdout is the 1 MiB (00000 to FFFFF).
dump_dosbox_memory(**run_dosbox_arguments) -> the 1 MiB of one fresh DOSBox.
"""

from pathlib import Path

from dosbox_harness import DosBoxError, DosCase, build_com, run_dosbox

HERE = Path(__file__).resolve().parent
SOURCE = HERE / "memdump.S"
MEGABYTE = 1 << 20


def build_memdump() -> bytes:
    return Path(build_com(SOURCE, "MEMDUMP.COM")).read_bytes()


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
