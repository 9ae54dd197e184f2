"""MEMDUMP.COM: the DOS machine's megabyte as bytes, for checking a memory scan
against what memory really held, and for benchmark images of a real DOS machine.

case_files() -> c_drive_files entries that put MEMDUMP.COM, assembled from
    memdump.S, on C:\\BIN.
dump_case(name) -> a DosCase whose stdout is the 1 MiB (00000 to FFFFF).
dump_dosbox_memory(**run_arguments) -> the 1 MiB of one fresh DOSBox 0.74.
"""

from pathlib import Path

from dosmachine import DOSBOX, DosCase, MachineError, bin_files, run

HERE = Path(__file__).resolve().parent
SOURCE = HERE / "memdump.S"
MEGABYTE = 1 << 20


def case_files() -> dict:
    return bin_files(SOURCE)


def dump_case(name: str) -> DosCase:
    return DosCase(name, "MEMDUMP")


def checked_dump(result) -> bytes:
    if result.exit_code != 0 or len(result.stdout) != MEGABYTE:
        raise MachineError(f"MEMDUMP failed: exit code {result.exit_code}, {len(result.stdout)} bytes")
    return result.stdout


def dump_dosbox_memory(**run_arguments) -> bytes:
    files = dict(run_arguments.pop("c_drive_files", None) or {}, **case_files())
    results = run(DOSBOX, [dump_case("dump")], c_drive_files=files, **run_arguments)
    return checked_dump(results["dump"])
