"""KALVORN's expected output, shared by the host and the DOSBox end-to-end tests."""

import datetime

from suite_texts import CONTACT, NT_NOTE, banner, lines

HEADER = lines("") + banner("KALVORN", "1.1", "Thu 11-Dec-03") + lines(CONTACT, "")
USAGE = lines("Usage: KALVORN [±numberOfDays]")
HELP = HEADER + USAGE + lines("", "Advance (or backtrack) the system clock's date.")
NT_HELP = HELP + lines("", NT_NOTE, "KALVORN is best suited for MS-DOS based operating systems.")
RANGE = lines("Error in value, must be -32000 to 32000")
REFUSED = "Invalid date operation, system date unchanged"


def malformed(count: str, caret_column: int) -> bytes:
    return lines("", count, " " * (caret_column - 1) + "^") + RANGE + b"\r\n\a" + USAGE + b"\r\n"


def out_of_range() -> bytes:
    return b"\r\n" + RANGE + b"\r\n\a" + USAGE + b"\r\n"


def date_text(day: datetime.date) -> str:
    return f"{day:%a} {day.day}-{day:%B}-{day.year}"


def moved(today: datetime.date, new: datetime.date | None) -> bytes:
    """A run that shows `today` and then `new`, or the refusal when new is None."""
    second = REFUSED if new is None else "Has been updated to " + date_text(new)
    return HEADER + lines("The current date is " + date_text(today), second)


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
