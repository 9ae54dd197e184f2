"""KALVORN's expected output, for its unit tests on the fake machine, the host
end-to-end tests and the DOSBox tests alike (see suite_texts)."""

import datetime

from suite_texts import (CONTACT, DOS_FAULT_TIME, HOST_FAULT_TIME, NT_NOTE, DosFault, DosTrace, HostFault,
                         ProgramTexts, banner, lines)

BANNER = banner("KALVORN", "1.1", "Thu 11-Dec-03")
HEADER = lines("") + BANNER + lines(CONTACT, "")
SYNOPSIS = "KALVORN [±numberOfDays]"
USAGE = lines("Usage: " + SYNOPSIS)
HELP = HEADER + USAGE + lines("", "Advance (or backtrack) the system clock's date.")
NT_HELP = HELP + lines("", NT_NOTE, "KALVORN is best suited for MS-DOS based operating systems.")
RANGE = lines("Error in value, must be -32000 to 32000")
REFUSED = "Invalid date operation, system date unchanged"


def malformed_count(count: str, caret: str) -> bytes:
    """A malformed day count echoed with the caret line under it, as given."""
    return lines("", count, caret) + RANGE + b"\r\n\a" + USAGE + b"\r\n"


def malformed(count: str, caret_column: int) -> bytes:
    return malformed_count(count, " " * (caret_column - 1) + "^")


def out_of_range() -> bytes:
    return b"\r\n" + RANGE + b"\r\n\a" + USAGE + b"\r\n"


def date_text(day: datetime.date) -> str:
    return f"{day:%a} {day.day}-{day:%B}-{day.year}"


def _shown(today: str, outcome: str) -> bytes:
    return HEADER + lines("The current date is " + today, outcome)


def updated(today: str, new: str) -> bytes:
    """A run that shows the date `today` and then `new`, the date it set (as date_text writes them)."""
    return _shown(today, "Has been updated to " + new)


def refused(today: str) -> bytes:
    """A run that shows the date `today` and then the refusal."""
    return _shown(today, REFUSED)


def moved(today: datetime.date, new: datetime.date | None) -> bytes:
    """A run that shows `today` and then `new`, or the refusal when new is None."""
    return refused(date_text(today)) if new is None else updated(date_text(today), date_text(new))


# Runs that end before any date is touched: (arguments, environment, expected bytes).
FIXED_RUNS = [
    ([], {}, HELP),
    (["/?"], {}, HELP),
    ([], {"OS": "Windows_NT"}, NT_HELP),
    (["/x"], {"OS": "WINDOWS_NT"}, NT_HELP),
    (["12x"], {}, malformed("12x", 3)),
    (["x"], {}, malformed("x", 1)),
    (["+"], {}, malformed("+", 2)),
    (["99999999999"], {}, malformed("99999999999", 10)),
    (["2147483648"], {}, malformed("2147483648", 11)),
    (["32001"], {}, out_of_range()),
    (["-32001"], {}, out_of_range()),
    (["2147483647"], {}, out_of_range()),
]


# KALVORN in the shared tables (see suite_texts). Under DOSBox its normal run
# moves the date a day on; KALVORN 0 shows the date a run has left.
_DOS_DAY = DOS_FAULT_TIME.date()
_DOS_NEXT_DAY = _DOS_DAY + datetime.timedelta(1)
PROGRAM_TEXTS = {
    "kalvorn": ProgramTexts(
        banner=BANNER,
        usage=SYNOPSIS.encode("cp437"),
        help_out=HELP,
        help_console=b"",
        documented=[REFUSED.encode("cp437"),
                    b"C:\\>KALVORN +1\r\n" + moved(datetime.date(2003, 12, 11), datetime.date(2003, 12, 12))],
        host_faults=[
            HostFault([], HELP),
            # Asks for the date to be set: the fault table runs it without the right to.
            HostFault(["+1"], moved(HOST_FAULT_TIME.date(), None)),
            HostFault(["12x"], malformed("12x", 3)),
        ],
        dos_faults=[
            DosFault("help", "KALVORN", HELP),
            DosFault("run", "KALVORN +1", moved(_DOS_DAY, _DOS_NEXT_DAY)),
            DosFault("error", "KALVORN 12x", malformed("12x", 3)),
        ],
        dos_trace=DosTrace(["KALVORN 0"], [moved(_DOS_DAY, _DOS_DAY)], [moved(_DOS_NEXT_DAY, _DOS_NEXT_DAY)]),
    ),
}
