"""ZEMBRIX's expected output, for its unit tests on the fake machine, the host
end-to-end tests and the DOSBox tests alike (see suite_texts), and a reference
scan to check the results of both builds against."""

import re

from suite_texts import CONTACT, banner, lines

BANNER = banner("ZEMBRIX", "1.1b", "Thu 11-Dec-03")
HEADER = lines("") + BANNER + lines(CONTACT, "")
USAGE = lines(
    "Usage:",
    "ZEMBRIX [/b] [/m###] [/o] [/s] StartAddressInHex EndAddressInHex",
    "          │    │       │    │",
    "          │    │       │    └─ Scandinavian (Finnish) character set",
    "          │    │       └─ Omit the offset information from the output",
    "          │    └─ Minimum number of characters considered a word (default 4)",
    "          └─ Batch mode, no headers or footers",
)
HELP = USAGE + lines(
    "",
    "Finds the strings embedded in the computer's memory. A string is defined",
    "as starting with a letter.  The body of the string can contain letters,",
    "digits, and the special characters hyphen (-), underscore (_), and",
    "apostrophe (').",
    "",
    "The starting address and the ending address must be given as hexadecimals",
    "ranging from $00000 to $FFFFF.",
    "",
    "If the output is redirected to a file with > redirection or piped with |,",
    "the program's messages will still be written to the screen (the standard",
    "output device).",
)
NOTICE = lines("The output has been written to the redirected destination")
BELL = b"\a"

# What the footer line looks like whatever the clock says.
FOOTER_PATTERN = re.compile(
    rb"\r\n DATE: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) \d{1,2}-[A-Z][a-z]+-\d{4} \d\d:\d\d:\d\d"
    rb"   ELAPSED: \d\d:\d\d:\d\d\.\d\d\r\n\Z")


def footer(date: str, time: str, elapsed: str = "00:00:00.00") -> bytes:
    return lines("", f" DATE: {date} {time}   ELAPSED: {elapsed}")


def switch_error(*texts: str) -> bytes:
    return lines("", *texts, "") + USAGE + lines("")


def address_error(text: str, batch: bool = False) -> bytes:
    return (b"" if batch else HEADER) + lines(text)


VALUE_ERROR = "Error in value, must be [2-79]"
GREATER = "Error: You gave a starting address that is greater than the ending address"


def unknown_switch(switch: str) -> bytes:
    return switch_error("Error in switch " + switch)


def value_out_of_range(value: str) -> bytes:
    """A /m value that is a number, but not 2 to 79 (shown in decimal)."""
    return switch_error(f"Error in value {value}, must be [2-79]")


def malformed_value(value: str, caret: str) -> bytes:
    """A /m value that is no number, echoed with the caret line under it, as given."""
    return switch_error(value, caret, VALUE_ERROR)


def not_hexadecimal(digit: str) -> bytes:
    return address_error(f"Error: {digit} is not a hexadecimal digit")


def address_out_of_range(address: str) -> bytes:
    return address_error(f"Error: {address} out of range [$0000, $FFFFF]")


# Runs that end before anything is scanned: (arguments, console bytes, standard output bytes).
FIXED_RUNS = [
    ([], HEADER + HELP, b""),
    (["/b"], HELP, b""),
    (["0"], HEADER + HELP, b""),
    (["/x", "0", "1"], unknown_switch("/x"), BELL),
    (["/?"], unknown_switch("/?"), BELL),
    (["/m5x", "0", "1"], malformed_value("5x", " ^"), BELL),
    (["/m1"], value_out_of_range("1"), BELL),
    (["/m80", "0", "1"], value_out_of_range("80"), BELL),
    (["/m-5"], value_out_of_range("-5"), BELL),
    (["g", "1"], not_hexadecimal("G"), BELL),
    (["0", "$"], not_hexadecimal("$"), BELL),
    (["-5", "10"], not_hexadecimal("-"), BELL),
    (["0", "0FFFFF"], address_out_of_range("0FFFFF"), BELL),
    (["/b", "10", "F"], address_error(GREATER, batch=True), BELL),
]

_LETTERS = set(range(0x41, 0x5B)) | set(range(0x61, 0x7B))
_BODY = _LETTERS | set(range(0x30, 0x3A)) | {0x2D, 0x5F, 0x27}
_NORDIC = {0x84, 0x86, 0x8E, 0x8F, 0x94, 0x99}


def reference_scan(memory: bytes, start: int, end: int, minimum: int = 4, offsets: bool = True,
                   scandinavian: bool = False, base: int = 0) -> bytes:
    """The result lines for the bytes of `memory`, whose first byte is at linear
    address `base`, from `start` to `end` inclusive; missing bytes read FFh."""
    starts = _LETTERS | (_NORDIC if scandinavian else set())
    body = _BODY | (_NORDIC if scandinavian else set())
    longest = 71 if offsets else 79
    out, word, run = [], bytearray(), 0
    for address in range(start, end + 1):
        index = address - base
        c = memory[index] if 0 <= index < len(memory) else 0xFF
        if run == 0:
            if c in starts:
                word, run = bytearray([c]), 1
        elif c in body:
            run += 1
            if len(word) < longest:
                word.append(c)
        else:
            if len(word) >= minimum:
                prefix = b"$%05X: " % ((address - len(word) - 1) & 0xFFFFF) if offsets else b""
                out.append(prefix + bytes(word) + b"\r\n")
            word, run = bytearray(), 0
    return b"".join(out)
