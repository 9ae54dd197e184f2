"""ZEMBRIX's expected output, for its unit tests on the fake machine, the host
end-to-end tests and the DOSBox tests alike (see suite_texts), and a reference
scan to check the results of both builds against."""

import datetime
import errno
import os
import re

from suite_texts import CONTACT, HOST_FAULT_TIME, DosFault, DosTrace, HostFault, ProgramTexts, banner, lines

BANNER = banner("ZEMBRIX", "1.1b", "Thu 11-Dec-03")
HEADER = lines("") + BANNER + lines(CONTACT, "")
SYNOPSIS = "ZEMBRIX [/b] [/m###] [/o] [/s] StartAddressInHex EndAddressInHex"
USAGE = lines(
    "Usage:",
    SYNOPSIS,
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
# The help of the Linux face, where the messages go to standard error (in its
# UTF-8 with LF line ends).
UNIX_HELP = HELP.replace(lines("the program's messages will still be written to the screen (the standard",
                               "output device)."),
                         lines("the program's messages will still be written to the screen (standard error)."))
NOTICE = lines("The output has been written to the redirected destination")
BELL = b"\a"

# What the footer line looks like whatever the clock says.
FOOTER_PATTERN = re.compile(
    rb"\r\n DATE: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) \d{1,2}-[A-Z][a-z]+-\d{4} \d\d:\d\d:\d\d"
    rb"   ELAPSED: \d\d:\d\d:\d\d\.\d\d\r\n\Z")


def footer(date: str, time: str, elapsed: str = "00:00:00.00") -> bytes:
    return lines("", f" DATE: {date} {time}   ELAPSED: {elapsed}")


def footer_at(moment: datetime.datetime, elapsed: str = "00:00:00.00") -> bytes:
    """The footer of a run that ends at `moment`."""
    return footer(f"{moment:%a} {moment.day}-{moment:%B}-{moment.year}", f"{moment:%H:%M:%S}", elapsed)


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


# The Linux build's memory source, the file ZEMBRIX_MEMORY names or else
# DEVICE_MEMORY, when it cannot be read: the console's last line, after the
# header, and why. A reason is the system's own words for the error (what
# strerror gives) or, for what holds no memory, NOT_MEMORY.
DEVICE_MEMORY = "/dev/mem"
NOT_MEMORY = "not a file or a seekable device"
NOT_FOUND = os.strerror(errno.ENOENT)
NO_PERMISSION = os.strerror(errno.EACCES)
A_FOLDER = os.strerror(errno.EISDIR)
NOT_A_FOLDER = os.strerror(errno.ENOTDIR)
READ_FAILED = os.strerror(errno.EIO)


def cannot_read(source: str, reason: str) -> bytes:
    return lines(f"Cannot read memory from {source}: {reason}")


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


# ZEMBRIX in the shared tables (see suite_texts). On Linux it scans an image
# of a few words, so that the results run past the bytes a nearly full disk
# takes; under DOSBox the BIOS copyright area, whose words the unfaulted run
# finds. Its messages go to the console, the bell of an error to standard
# output.
_FAULT_IMAGE = b"\0".join([b"", b"Alpha", b"Bravo-2", b"Charlie", b"Delta", b"Echo_5", b"Foxtrot",
                           b"Golf", b"Hotel", b"India's", b"Juliett", b""])
_FAULT_RESULTS = reference_scan(_FAULT_IMAGE, 0, 0xFFFFF)
# The image as a file that covers the whole megabyte, FFh after the words.
_FAULT_MEMORY = _FAULT_IMAGE + b"\xFF" * (0x100000 - len(_FAULT_IMAGE))
assert len(_FAULT_RESULTS) > 128
_SWITCH_ERROR = unknown_switch("/x")
_BIOS_WORDS = re.compile(rb"(?s)\A(?=.*: COPYRIGHT\r\n)(\$FE0[0-9A-F]{2}: [A-Za-z][A-Za-z0-9_'-]*\r\n)+\Z")
PROGRAM_TEXTS = {
    "zembrix": ProgramTexts(
        banner=BANNER,
        usage=SYNOPSIS.encode("cp437"),
        help_out=b"",
        help_console=HEADER + HELP,
        documented=[NOTICE[:-2], footer("Thu 11-December-2003", "14:05:09", "00:00:01.27")[2:-2]],
        host_faults=[
            HostFault([], b"", console=HEADER + HELP),
            HostFault(["0", "FFFFF"], _FAULT_RESULTS, console=HEADER + NOTICE + footer_at(HOST_FAULT_TIME),
                      console_failed=HEADER, files={"memory.img": _FAULT_MEMORY},
                      env={"ZEMBRIX_MEMORY": "memory.img"}),
            # The bell comes in the middle of the messages, before the usage: a
            # device fails there, a file or pipe only when the run ends.
            HostFault(["/x", "0", "1"], BELL, console=_SWITCH_ERROR,
                      console_device=_SWITCH_ERROR.partition(USAGE)[0]),
        ],
        dos_faults=[
            DosFault("help", "ZEMBRIX", b"", screen=None),
            # Once the words fail, the screen keeps the header alone.
            DosFault("run", "ZEMBRIX FE000 FE07F", _BIOS_WORDS, screen=None, screen_failed=HEADER),
            DosFault("error", "ZEMBRIX /x 0 1", BELL, screen=None),
        ],
        dos_trace=DosTrace([], [], []),
    ),
}
