"""FENDRAK's and MOSSIRK's expected output, for their unit tests on the fake
machine, the host end-to-end tests and the DOSBox tests alike (see suite_texts):
both builds must write exactly these bytes."""

from suite_texts import CONTACT, NT_NOTE, DosFault, DosTrace, HostFault, ProgramTexts, banner, lines

FENDRAK_BANNER = banner("FENDRAK", "1.1", "Thu 11-Dec-2003")
MOSSIRK_BANNER = banner("MOSSIRK", "1.1", "Thu 11-Dec-2003")
FENDRAK_SYNOPSIS = "FENDRAK [DirectoryName]"
MOSSIRK_SYNOPSIS = "MOSSIRK [DirectoryName]"

FENDRAK_HELP = lines(*[""] * 7) + FENDRAK_BANNER + lines(
    CONTACT,
    "",
    "Usage: " + FENDRAK_SYNOPSIS,
    "",
    "FENDRAK is an enhanced rmdir command. It can remove also directories with",
    "blanks in the directory name. Double quotes can be used to delimit the",
    "directory name. For example",
    "",
    ' FENDRAK "My dir"',
    "",
    "It is highly advisable to check with dir what directory name was actually",
    "removed if you use special characters. MS-DOS can cause unexpected results",
    "in some cases. Besides no advance error checking is made for the directory",
    "name or syntax you use.",
)

MOSSIRK_HELP = lines(*[""] * 6) + MOSSIRK_BANNER + lines(
    CONTACT,
    "",
    "Usage: " + MOSSIRK_SYNOPSIS,
    "",
    "MOSSIRK is an enhanced chdir command. It can also go to directories with",
    "blanks in the directory name. Double quotes can be used to delimit the",
    "directory name. For example",
    "",
    ' MOSSIRK "My dir"',
    "",
    "The name will be capitalized.",
    "",
    "Warning: Use this command with extra caution and at your own risk.",
    "Writing to an unconventionally named directory can confuse some",
    "programs, and you might even lose some data on your disk.",
)

# Where the name is the system's own, as given (the Linux face), the help says
# so instead of the quote rule, and MOSSIRK's says the name keeps its case.
NAME_RULE = lines("blanks in the directory name. Double quotes can be used to delimit the",
                  "directory name. For example")
NAME_RULE_AS_GIVEN = lines("blanks in the directory name. The name is the arguments as the shell gives",
                           "them, joined by one blank; quotes left in them are part of it. For example")
CAPITALS_NOTE = lines("The name will be capitalized.")
CAPITALS_NOTE_AS_GIVEN = lines("The name will not be capitalized.")
FENDRAK_HELP_AS_GIVEN = FENDRAK_HELP.replace(NAME_RULE, NAME_RULE_AS_GIVEN)
MOSSIRK_HELP_AS_GIVEN = MOSSIRK_HELP.replace(NAME_RULE, NAME_RULE_AS_GIVEN).replace(CAPITALS_NOTE,
                                                                                    CAPITALS_NOTE_AS_GIVEN)


def nt_note(program: str) -> bytes:
    return lines("", NT_NOTE, f"{program} is meant for MS-DOS only.")


FENDRAK_NT_HELP = FENDRAK_HELP + nt_note("FENDRAK")
MOSSIRK_NT_HELP = MOSSIRK_HELP + nt_note("MOSSIRK")
# A normal run stopped under Windows NT: the contact line comes first.
FENDRAK_NT_STOP = FENDRAK_BANNER + lines(CONTACT) + nt_note("FENDRAK")
MOSSIRK_NT_STOP = MOSSIRK_BANNER + lines(CONTACT) + nt_note("MOSSIRK")


def removed(mask: str) -> bytes:
    return FENDRAK_BANNER + lines("", "Removed directory using mask " + mask)


def not_removed(mask: str) -> bytes:
    return FENDRAK_BANNER + lines("", "Unable to remove directory " + mask)


def changed(mask: str) -> bytes:
    return MOSSIRK_BANNER + lines("", "Changed directory using mask " + mask)


def not_changed(mask: str) -> bytes:
    return MOSSIRK_BANNER + lines("", "Unable to go to directory " + mask)


# The Linux face takes the name as the shell gave it and shows it so, in a
# report line of system text: `shown` is that text (bytes as they are, what
# would not show as \xHH). A refusal is followed by the system's own words.
ONE_DRIVE = "Linux has one drive, C:"


def _linux(text: bytes) -> bytes:
    return text.replace(b"\r\n", b"\n")


def removed_as_given(shown: bytes) -> bytes:
    return _linux(FENDRAK_BANNER) + b"\nRemoved directory using mask " + shown + b"\n"


def changed_as_given(shown: bytes) -> bytes:
    return _linux(MOSSIRK_BANNER) + b"\nChanged directory using mask " + shown + b"\n"


def refused_as_given(program: str, shown: bytes, reason: str) -> tuple:
    """(standard output, standard error) of a refused request."""
    banner_of, text = {"fendrak": (FENDRAK_BANNER, b"Unable to remove directory "),
                       "mossirk": (MOSSIRK_BANNER, b"Unable to go to directory ")}[program]
    return _linux(banner_of) + b"\n", text + shown + b"\n" + reason.encode() + b"\n"


def _last_line(text: bytes) -> bytes:
    return text.split(b"\r\n")[-2]


# FENDRAK and MOSSIRK in the shared tables (see suite_texts). On Linux the
# directory is "My dir" in the run's folder. Under DOSBox FENDRAK removes OLD
# (made again before each case) and cannot remove FULL, which holds a file;
# MOSSIRK goes into SUB. What dir /b /ad shows there is C: of the fault table:
# the harness's BIN, HARNESS and OUT with the folders of both programs.
_WITH_OLD = lines("BIN", "FULL", "HARNESS", "OLD", "OUT", "SUB")
_WITHOUT_OLD = lines("BIN", "FULL", "HARNESS", "OUT", "SUB")
PROGRAM_TEXTS = {
    "fendrak": ProgramTexts(
        banner=FENDRAK_BANNER,
        usage=FENDRAK_SYNOPSIS.encode("cp437"),
        help_out=FENDRAK_HELP,
        help_console=b"",
        documented=[_last_line(removed("MY DIR")), _last_line(not_removed("MY DIR"))],
        host_faults=[
            HostFault([], FENDRAK_HELP),
            HostFault(['"My dir"'], removed("MY DIR"), files={"My dir": None}, keeps="My dir"),
            HostFault(['"No dir"'], not_removed("NO DIR")),
        ],
        dos_faults=[
            DosFault("help", "FENDRAK", FENDRAK_HELP),
            DosFault("run", "FENDRAK OLD", removed("OLD")),
            DosFault("error", "FENDRAK FULL", not_removed("FULL")),
        ],
        dos_trace=DosTrace(["dir /b /ad"], [_WITH_OLD], [_WITHOUT_OLD], before=["mkdir OLD"],
                           files={"OLD": None, "FULL/KEEP.TXT": b"kept\r\n"}),
    ),
    "mossirk": ProgramTexts(
        banner=MOSSIRK_BANNER,
        usage=MOSSIRK_SYNOPSIS.encode("cp437"),
        help_out=MOSSIRK_HELP,
        help_console=b"",
        documented=[_last_line(changed("MY DIR")), _last_line(not_changed("MY DIR"))],
        host_faults=[
            HostFault([], MOSSIRK_HELP),
            HostFault(['"My dir"'], changed("MY DIR"), files={"My dir": None}),
            HostFault(["d:"], not_changed("D:")),
        ],
        dos_faults=[
            DosFault("help", "MOSSIRK", MOSSIRK_HELP),
            DosFault("run", "MOSSIRK SUB", changed("SUB")),
            DosFault("error", "MOSSIRK NOWHERE", not_changed("NOWHERE")),
        ],
        dos_trace=DosTrace(["cd"], [b"C:\\\r\n"], [b"C:\\SUB\r\n"], files={"SUB": None}),
    ),
}
