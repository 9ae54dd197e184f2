"""FENDRAK's and MOSSIRK's cases on a DOS machine, with what each writes and
what the shell then shows (NAMES, the harness's lister, or 'cd'), for every
DOS machine alike: DOSBox 0.74 (tests/dosbox) and the real kernels
(tests/realdos). C: holds EMPTY, LOWER, KEPT, SUB, FULL (with a file), 'My
dir' and 'Old dir'; D: holds SUB and 'Dee dir'. Before every case the harness puts C:
and D: back at their roots with C: current.

EXPECTED holds what every machine gives; BLANKS_DROPPED and BLANKS_KEPT what
DOSBox (whose requests lose a name's blanks) and a real kernel (which keeps
them) give for the names with a blank."""

from dircmds_texts import (FENDRAK_HELP, FENDRAK_NT_HELP, FENDRAK_NT_STOP, MOSSIRK_HELP, MOSSIRK_NT_HELP,
                           MOSSIRK_NT_STOP, changed, not_changed, not_removed, removed)
from dosmachine import DosCase

NT = {"OS": "Windows_NT"}
C_DRIVE = {"EMPTY": None, "LOWER": None, "KEPT": None, "SUB": None, "FULL/KEEP.TXT": b"kept\r\n", "My dir": None,
           "Old dir": None}
D_DRIVE = {"SUB": None, "Dee dir": None}
ROOT = b"C:\\\r\n"


def where(path):
    return path.encode("cp437") + b"\r\n"


# name: (command, environment, after commands, (standard output, after
# outputs)); an after output ("with", NAME) or ("without", NAME) is a listing
# that holds NAME or not.
CASES = {
    "fendrak_help": ("FENDRAK", {}, [], (FENDRAK_HELP, [])),
    "mossirk_help": ("MOSSIRK", {}, [], (MOSSIRK_HELP, [])),
    "fendrak_nt_help": ("FENDRAK", {"OS": "windows_nt"}, [], (FENDRAK_NT_HELP, [])),
    "mossirk_nt_help": ("MOSSIRK", {"OS": "WINDOWS_NT"}, [], (MOSSIRK_NT_HELP, [])),
    "fendrak_nt_stop": ("FENDRAK KEPT", NT, ["NAMES"], (FENDRAK_NT_STOP, [("with", "KEPT")])),
    "mossirk_nt_stop": ("MOSSIRK SUB", NT, ["cd"], (MOSSIRK_NT_STOP, [ROOT])),
    "remove_empty": ("FENDRAK EMPTY", {}, ["NAMES"], (removed("EMPTY"), [("without", "EMPTY")])),
    "remove_quoted": ('FENDRAK "lower"', {}, ["NAMES"], (removed("LOWER"), [("without", "LOWER")])),
    "refuse_full": ("FENDRAK FULL", {}, ["NAMES FULL"], (not_removed("FULL"), [b"KEEP.TXT\r\n"])),
    "refuse_missing": ("FENDRAK NOWHERE", {}, [], (not_removed("NOWHERE"), [])),
    "fendrak_slash_question": ("FENDRAK /?", {}, [], (not_removed("/?"), [])),
    "into_sub": ("MOSSIRK SUB", {}, ["cd"], (changed("SUB"), [where("C:\\SUB")])),
    "drive_and_directory": ('MOSSIRK "d:\\sub"', {}, ["cd"], (changed("D:\\SUB"), [where("D:\\SUB")])),
    "drive_alone": ("MOSSIRK d:", {}, ["cd"], (changed("D:"), [where("D:\\")])),
    # The directory is refused after the drive was switched: C: is current again.
    "drive_and_missing_path": ("MOSSIRK D:\\NOWHERE", {}, ["cd"], (not_changed("D:\\NOWHERE"), [ROOT])),
    "no_such_drive": ("MOSSIRK Q:\\SUB", {}, ["cd"], (not_changed("Q:\\SUB"), [ROOT])),
    # A: holds no SUB: DOSBox selects A: with nothing mounted there, a real
    # kernel's A: is its boot floppy; either way C: is current again.
    "drive_with_nothing": ("MOSSIRK A:\\SUB", {}, ["cd"], (not_changed("A:\\SUB"), [ROOT])),
    "empty_name": ('MOSSIRK ""', {}, ["cd"], (changed(""), [ROOT])),
    "mossirk_slash_question": ("MOSSIRK /?", {}, ["cd"], (not_changed("/?"), [ROOT])),
    "fendrak_blanks": ('FENDRAK "Old dir"', {}, ["NAMES"], None),
    "mossirk_blanks": ('MOSSIRK "My dir"', {}, ["cd"], None),
    "mossirk_blanks_on_d": ('MOSSIRK "D:\\Dee dir"', {}, ["cd"], None),
}

# DOSBox 0.74's name parser drops blanks, so the folders "Old dir" and "My
# dir" (shown as OLDDIR~1 and MYDIR~1) are out of reach of any request and
# only the failure line, with the mask of the typed name, can show.
BLANKS_DROPPED = {
    "fendrak_blanks": (not_removed("OLD DIR"), [("with", "OLDDIR~1")]),
    "mossirk_blanks": (not_changed("MY DIR"), [ROOT]),
    "mossirk_blanks_on_d": (not_changed("D:\\DEE DIR"), [ROOT]),
}
# MS-DOS passes the blank on, and a real kernel's FAT names may hold it.
BLANKS_KEPT = {
    "fendrak_blanks": (removed("OLD DIR"), [("without", "OLD DIR")]),
    "mossirk_blanks": (changed("MY DIR"), [where("C:\\MY DIR")]),
    "mossirk_blanks_on_d": (changed("D:\\DEE DIR"), [where("D:\\DEE DIR")]),
}


def cases():
    return [DosCase(name, command, env=env, after=after) for name, (command, env, after, _) in CASES.items()]


def expected(blanks):
    """{case: (standard output, after outputs)} with blanks the table of the
    names with a blank."""
    table = {name: outcome for name, (_, _, _, outcome) in CASES.items() if outcome is not None}
    table.update(blanks)
    return table


def listing(output: bytes) -> list:
    return output.decode("cp437").split("\r\n")[:-1]


def differences(result, outcome):
    """What a case's result has other than the outcome, in words ([] when none)."""
    stdout, after = outcome
    found = []
    if result.stdout != stdout:
        same = 0  # the bytes they share at the start, left out of the report
        while same < min(len(stdout), len(result.stdout or b"")) and result.stdout[same] == stdout[same]:
            same += 1
        found.append(f"standard output ...{result.stdout[max(same - 20, 0):]!r}, expected ...{stdout[max(same - 20, 0):]!r}")
    if result.exit_code != 0:
        found.append(f"exit code {result.exit_code}")
    for shown, wanted in zip(result.after, after):
        if isinstance(wanted, tuple):
            kind, name = wanted
            if (name in listing(shown)) != (kind == "with"):
                found.append(f"the listing {listing(shown)} is not {kind} {name}")
        elif shown != wanted:
            found.append(f"after: {shown!r}, expected {wanted!r}")
    return found
