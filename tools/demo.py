#!/usr/bin/env python3
"""The suite's main job, shown: the .COM programs of programs.list at work in one
headless DOSBox session, with what each of them wrote: each program's help,
then the runs below.

Usage: tools/demo.py [DOS_BUILD_DIR]   (default build/dos)"""

import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests"))
from dosmachine import DOSBOX, DosCase, run  # noqa: E402
from suite_programs import PROGRAMS  # noqa: E402

PROGRAM_CASES = {
    "KALVORN": [
        DosCase("KALVORN +1", "KALVORN +1"),
        DosCase("KALVORN -1", "KALVORN -1"),
        DosCase("KALVORN -32000", "KALVORN -32000"),  # before 1980: MS-DOS refuses
    ],
    "ZEMBRIX": [
        DosCase("ZEMBRIX /m6 F0000 FFFFF", "ZEMBRIX /m6 F0000 FFFFF", stdout_to_file=False, capture_screen=True),
        # Results to a file: the screen keeps the messages, the file gets the words.
        DosCase("ZEMBRIX /o F0000 FFFFF > BIOS.TXT", "ZEMBRIX /o F0000 FFFFF", capture_screen=True),
    ],
    "FENDRAK": [
        DosCase("FENDRAK OLD", "FENDRAK OLD", before=["mkdir OLD"], after=["dir /b /ad"]),
        DosCase("FENDRAK FULL", "FENDRAK FULL", after=["dir /b FULL"]),  # not empty: refused
    ],
    "MOSSIRK": [
        DosCase('MOSSIRK "D:\\GAMES"', 'MOSSIRK "D:\\GAMES"', after=["cd"]),
        DosCase("MOSSIRK Q:", "MOSSIRK Q:", after=["cd"]),
    ],
}


def help_case(program) -> DosCase:
    """The program run bare, which shows its help: where the help goes to the
    console (ZEMBRIX's), the screen is what shows it."""
    if program.texts_entry().help_console:
        return DosCase(program.dos_name, program.dos_name, stdout_to_file=False, capture_screen=True)
    return DosCase(program.dos_name, program.dos_name)


def show(title: str, text: str) -> None:
    print(f"C:\\>{title}")
    print(text.replace("\a", "").rstrip("\r\n").replace("\r\n", "\n"))
    print()


def main() -> int:
    dos_dir = Path(sys.argv[1] if len(sys.argv) > 1 else ROOT / "build" / "dos")
    cases = [case for program in PROGRAMS if (dos_dir / f"{program.dos_name}.COM").exists()
             for case in [help_case(program)] + PROGRAM_CASES.get(program.dos_name, [])]
    if not cases:
        print(f"No programs in {dos_dir}: run make first.")
        return 1
    d_drive = Path(ROOT / "build" / "demo-d")
    (d_drive / "GAMES").mkdir(parents=True, exist_ok=True)
    results = run(DOSBOX, cases, dos_dir, extra_drives={"D": str(d_drive)},
                  c_drive_files={"FULL/KEEP.TXT": b"kept\r\n"})
    for case in cases:
        result = results[case.name]
        parts = []
        if result.screen is not None:
            parts.append("\r\n".join(result.screen).rstrip())
        if result.stdout is not None:
            parts.append(result.stdout.decode("cp437") if result.screen is None
                         else "(the file:)\r\n" + result.stdout.decode("cp437"))
        text = "\r\n\r\n".join(parts)
        for command, output in zip(case.after, result.after):
            text = text.rstrip("\r\n") + f"\r\n\r\n(then {command}:)\r\n" + output.decode("cp437")
        show(case.name, text + f"\r\n[exit code {result.exit_code}]")
    return 0


if __name__ == "__main__":
    sys.exit(main())
