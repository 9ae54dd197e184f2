"""KALVORN's expected output, for its unit tests on the fake machine, the host
end-to-end tests and the DOSBox tests alike: the texts of tests/texts/kalvorn.txt
(HELP, NT_HELP, REFUSED, OUT_OF_RANGE, malformed_count(count, caret),
updated(today, new), refused(today), ...) by their names, and what the tests
make of them (see suite_texts)."""

import datetime

from suite_texts import DOS_FAULT_TIME, HOST_FAULT_TIME, DosFault, DosTrace, HostFault, ProgramTexts, date_text
from texts_data import load

TEXTS = load("kalvorn")
globals().update(TEXTS)


def malformed(count: str, caret_column: int) -> bytes:
    """A malformed day count, the caret under its character at caret_column (1 the first)."""
    return TEXTS["malformed_count"](count, " " * (caret_column - 1) + "^")


def moved(today: datetime.date, new: datetime.date | None) -> bytes:
    """A run that shows `today` and then `new`, the date it set, or the refusal when new is None."""
    if new is None:
        return TEXTS["refused"](date_text(today))
    return TEXTS["updated"](date_text(today), date_text(new))


_HELP, _NT_HELP, _OUT_OF_RANGE = TEXTS["HELP"], TEXTS["NT_HELP"], TEXTS["OUT_OF_RANGE"]

# Runs that end before any date is touched: (arguments, environment, expected bytes).
FIXED_RUNS = [
    ([], {}, _HELP),
    (["/?"], {}, _HELP),
    ([], {"OS": "Windows_NT"}, _NT_HELP),
    (["/x"], {"OS": "WINDOWS_NT"}, _NT_HELP),
    (["12x"], {}, malformed("12x", 3)),
    (["x"], {}, malformed("x", 1)),
    (["+"], {}, malformed("+", 2)),
    (["99999999999"], {}, malformed("99999999999", 10)),
    (["2147483648"], {}, malformed("2147483648", 11)),
    (["32001"], {}, _OUT_OF_RANGE),
    (["-32001"], {}, _OUT_OF_RANGE),
    (["2147483647"], {}, _OUT_OF_RANGE),
]


# KALVORN in the shared tables (see suite_texts). Under DOSBox its normal run
# moves the date a day on; KALVORN 0 shows the date a run has left.
_DOS_DAY = DOS_FAULT_TIME.date()
_DOS_NEXT_DAY = _DOS_DAY + datetime.timedelta(1)
PROGRAM_TEXTS = {
    "kalvorn": ProgramTexts(
        version=TEXTS["VERSION"].decode(),
        banner=TEXTS["BANNER"],
        usage=TEXTS["SYNOPSIS"],
        help_out=_HELP,
        help_console=b"",
        documented=[TEXTS["REFUSED"],
                    b"C:\\>KALVORN +1\r\n" + moved(datetime.date(2003, 12, 11), datetime.date(2003, 12, 12))],
        host_faults=[
            HostFault([], _HELP),
            # Asks for the date to be set: the fault table runs it without the right to.
            HostFault(["+1"], moved(HOST_FAULT_TIME.date(), None)),
            HostFault(["12x"], malformed("12x", 3)),
        ],
        dos_faults=[
            DosFault("help", "KALVORN", _HELP),
            DosFault("run", "KALVORN +1", moved(_DOS_DAY, _DOS_NEXT_DAY)),
            DosFault("error", "KALVORN 12x", malformed("12x", 3)),
        ],
        dos_trace=DosTrace(["KALVORN 0"], [moved(_DOS_DAY, _DOS_DAY)], [moved(_DOS_NEXT_DAY, _DOS_NEXT_DAY)]),
    ),
}
