"""FENDRAK's and MOSSIRK's expected output, for their unit tests on the fake
machine, the host end-to-end tests and the DOSBox tests alike (both builds must
write exactly these bytes): the texts of tests/texts/dircmds.txt
(FENDRAK_HELP, FENDRAK_NT_STOP, removed(mask), not_removed(mask),
unable_to_remove(mask), ...) by their names, and what the tests make of them
(see suite_texts)."""

from suite_texts import DosFault, DosTrace, HostFault, ProgramTexts, lines
from texts_data import load

TEXTS = load("dircmds")
globals().update(TEXTS)


# The Linux face takes the name as the shell gave it and shows it so, in a
# report line of system text: `shown` is that text (bytes as they are, what
# would not show as \xHH, a line end among them). A job done is done in
# silence, as rmdir and cd do theirs: the report line is what -v asks for. A
# refusal is followed by the system's own words.
def _linux(text: bytes) -> bytes:
    return text.replace(b"\r\n", b"\n")


def removed_as_given(shown: bytes) -> bytes:
    """What `fendrak -v` writes of a directory removed."""
    return TEXTS["removed_using_mask"](shown) + b"\n"


def changed_as_given(shown: bytes) -> bytes:
    """What `mossirk -v` writes of a directory entered."""
    return TEXTS["changed_using_mask"](shown) + b"\n"


def refused_as_given(program: str, shown: bytes, reason) -> tuple:
    """(standard output, standard error) of a refused request; the reason in the system's words."""
    refusal = {"fendrak": TEXTS["unable_to_remove"], "mossirk": TEXTS["unable_to_go_to"]}[program]
    reason = reason.encode() if isinstance(reason, str) else reason
    return b"", refusal(shown) + b"\n" + reason + b"\n"


# FENDRAK and MOSSIRK in the shared tables (see suite_texts). On Linux the
# directory is "My dir" in the run's folder. Under DOSBox FENDRAK removes OLD
# (made again before each case) and cannot remove FULL, which holds a file;
# MOSSIRK goes into SUB. What dir /b /ad shows there is C: of the fault table:
# the harness's BIN, HARNESS and OUT with the folders of both programs.
_WITH_OLD = lines("BIN", "FULL", "HARNESS", "OLD", "OUT", "SUB")
_WITHOUT_OLD = lines("BIN", "FULL", "HARNESS", "OUT", "SUB")
_removed, _not_removed = TEXTS["removed"], TEXTS["not_removed"]
_changed, _not_changed = TEXTS["changed"], TEXTS["not_changed"]
_FENDRAK_HELP, _MOSSIRK_HELP = TEXTS["FENDRAK_HELP"], TEXTS["MOSSIRK_HELP"]
PROGRAM_TEXTS = {
    "fendrak": ProgramTexts(
        version=TEXTS["FENDRAK_VERSION"].decode(),
        banner=TEXTS["FENDRAK_BANNER"],
        usage=TEXTS["FENDRAK_SYNOPSIS"],
        help_out=_FENDRAK_HELP,
        help_console=b"",
        documented=[TEXTS["removed_using_mask"]("MY DIR"), TEXTS["unable_to_remove"]("MY DIR")],
        host_faults=[
            HostFault([], _FENDRAK_HELP),
            HostFault(['"My dir"'], _removed("MY DIR"), files={"My dir": None}, keeps="My dir"),
            HostFault(['"No dir"'], _not_removed("NO DIR")),
        ],
        dos_faults=[
            DosFault("help", "FENDRAK", _FENDRAK_HELP),
            DosFault("run", "FENDRAK OLD", _removed("OLD")),
            DosFault("error", "FENDRAK FULL", _not_removed("FULL")),
        ],
        dos_trace=DosTrace(["dir /b /ad"], [_WITH_OLD], [_WITHOUT_OLD], before=["mkdir OLD"],
                           files={"OLD": None, "FULL/KEEP.TXT": b"kept\r\n"}),
    ),
    "mossirk": ProgramTexts(
        version=TEXTS["MOSSIRK_VERSION"].decode(),
        banner=TEXTS["MOSSIRK_BANNER"],
        usage=TEXTS["MOSSIRK_SYNOPSIS"],
        help_out=_MOSSIRK_HELP,
        help_console=b"",
        documented=[TEXTS["changed_using_mask"]("MY DIR"), TEXTS["unable_to_go_to"]("MY DIR")],
        host_faults=[
            HostFault([], _MOSSIRK_HELP),
            HostFault(['"My dir"'], _changed("MY DIR"), files={"My dir": None}),
            HostFault(["d:"], _not_changed("D:")),
        ],
        dos_faults=[
            DosFault("help", "MOSSIRK", _MOSSIRK_HELP),
            DosFault("run", "MOSSIRK SUB", _changed("SUB")),
            DosFault("error", "MOSSIRK NOWHERE", _not_changed("NOWHERE")),
        ],
        dos_trace=DosTrace(["cd"], [b"C:\\\r\n"], [b"C:\\SUB\r\n"], files={"SUB": None}),
    ),
}
