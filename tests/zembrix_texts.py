"""ZEMBRIX's expected output, for its unit tests on the fake machine, the host
end-to-end tests and the DOSBox tests alike: the texts of tests/texts/zembrix.txt
(HEADER, HELP, UNIX_HELP, NOTICE, footer(date, time, elapsed), unknown_switch(switch),
cannot_read(source, reason), ...) by their names, and what the tests make of
them (see suite_texts); and a reference scan to check the results of both builds
against."""

import datetime
import errno
import os
import re

from suite_texts import HOST_FAULT_TIME, DosFault, DosTrace, HostFault, ProgramTexts, date_text, lines
from texts_data import load

TEXTS = load("zembrix")
globals().update(TEXTS)
_HEADER, _HELP, _BELL = TEXTS["HEADER"], TEXTS["HELP"], TEXTS["BELL"]


def footer(date: str, time: str, elapsed: str = "00:00:00.00") -> bytes:
    return TEXTS["footer"](date, time, elapsed)


def footer_at(moment: datetime.datetime, elapsed: str = "00:00:00.00") -> bytes:
    """The footer of a run that ends at `moment`."""
    return footer(date_text(moment), f"{moment:%H:%M:%S}", elapsed)


def footer_pattern(date=rb"(Sun|Mon|Tue|Wed|Thu|Fri|Sat) \d{1,2}-[A-Z][a-z]+-\d{4}", time=rb"\d\d:\d\d:\d\d",
                   elapsed=rb"\d\d:\d\d:\d\d\.\d\d", line=False):
    """The regular expression of a footer (of its line alone, without the
    line ends, when `line`) whose date, time and elapsed time match the
    expressions given; str expressions give a str pattern."""
    return TEXTS["footer_line" if line else "footer"].pattern(date, time, elapsed)


# What the footer looks like whatever the clock says.
FOOTER_PATTERN = re.compile(footer_pattern() + rb"\Z")


def footer_on(day: datetime.date, time=rb"\d\d:\d\d:\d\d"):
    """What the whole footer of a run on `day` looks like, its time matching `time`."""
    return re.compile(rb"\A" + footer_pattern(date=re.escape(date_text(day).encode()), time=time) + rb"\Z")


def address_error(text, batch: bool = False) -> bytes:
    """An address error's message line, after the header unless in batch mode."""
    return (b"" if batch else _HEADER) + lines(text)


# The Linux build's memory source, the file ZEMBRIX_MEMORY names or else
# DEVICE_MEMORY, when it cannot be read: cannot_read(source, reason), the
# console's last line, after the header. A reason is the system's own words
# for the error (what strerror gives: the tests take them from the system) or,
# for what holds no memory or not the whole range, ZEMBRIX's NOT_MEMORY,
# covers(first, last) or COVERS_NONE.
DEVICE_MEMORY = "/dev/mem"
NOT_FOUND = os.strerror(errno.ENOENT)
NO_PERMISSION = os.strerror(errno.EACCES)
A_FOLDER = os.strerror(errno.EISDIR)
NOT_A_FOLDER = os.strerror(errno.ENOTDIR)
READ_FAILED = os.strerror(errno.EIO)


_unknown_switch, _malformed_value = TEXTS["unknown_switch"], TEXTS["malformed_value"]
_value_out_of_range = TEXTS["value_out_of_range"]
_not_hexadecimal, _address_out_of_range = TEXTS["not_hexadecimal"], TEXTS["address_out_of_range"]

# Runs that end before anything is scanned: (arguments, console bytes, standard output bytes).
FIXED_RUNS = [
    ([], _HEADER + _HELP, b""),
    (["/b"], _HELP, b""),
    (["0"], _HEADER + _HELP, b""),
    (["/x", "0", "1"], _unknown_switch("/x"), _BELL),
    (["/?"], _unknown_switch("/?"), _BELL),
    (["/m5x", "0", "1"], _malformed_value("5x", " ^"), _BELL),
    (["/m1"], _value_out_of_range("1"), _BELL),
    (["/m80", "0", "1"], _value_out_of_range("80"), _BELL),
    (["/m-5"], _value_out_of_range("-5"), _BELL),
    (["g", "1"], _not_hexadecimal("G"), _BELL),
    (["0", "$"], _not_hexadecimal("$"), _BELL),
    (["-5", "10"], _not_hexadecimal("-"), _BELL),
    (["0", "0FFFFF"], _address_out_of_range("0FFFFF"), _BELL),
    (["/b", "10", "F"], address_error(TEXTS["GREATER"], batch=True), _BELL),
]

_LETTERS = set(range(0x41, 0x5B)) | set(range(0x61, 0x7B))
_BODY = _LETTERS | set(range(0x30, 0x3A)) | {0x2D, 0x5F, 0x27}
_NORDIC = {0x84, 0x86, 0x8E, 0x8F, 0x94, 0x99}


def scan_settings(switches=()) -> dict:
    """What ZEMBRIX makes of its switches, as words of its command line, for
    the scan: each known by its first two characters in either case, the last
    /m that gives a number winning. The one place a test reads switches: a
    test names the switches it types, and the reference scan takes them here."""
    settings = {"minimum": 4, "offsets": True, "scandinavian": False}
    for switch in switches:
        name = switch[:2].lower()
        if name == "/m" and len(switch) > 2:
            settings["minimum"] = int(switch[2:].lstrip("$"), 16 if switch[2:].startswith("$") else 10)
        elif name == "/o":
            settings["offsets"] = False
        elif name == "/s":
            settings["scandinavian"] = True
        elif name != "/b" and name != "/m":
            raise ValueError(f"ZEMBRIX takes no switch {switch}")
    return settings


def usage_switches() -> list:
    """Every switch ZEMBRIX's usage line names, as typed: with a number, 2, where
    the line shows "###". A switch added to the usage line comes here by itself,
    and scan_settings refuses it until it knows what it does."""
    synopsis = TEXTS["SYNOPSIS"].decode("cp437")
    return [re.sub("#+", "2", written) for written in re.findall(r"\[(/[^\]]+)\]", synopsis)]


def reference_scan(memory: bytes, start: int, end: int, switches=(), base: int = 0) -> bytes:
    """The result lines for the bytes of `memory`, whose first byte is at linear
    address `base`, from `start` to `end` inclusive, scanned as `switches` (the
    words typed, "/o", "/m3", ...) ask; missing bytes read FFh."""
    settings = scan_settings(switches)
    minimum, offsets, scandinavian = settings["minimum"], settings["offsets"], settings["scandinavian"]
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
_SWITCH_ERROR = _unknown_switch("/x")
_NOTICE = TEXTS["NOTICE"]
_BIOS_WORDS = re.compile(rb"(?s)\A(?=.*: COPYRIGHT\r\n)(\$FE0[0-9A-F]{2}: [A-Za-z][A-Za-z0-9_'-]*\r\n)+\Z")
PROGRAM_TEXTS = {
    "zembrix": ProgramTexts(
        version=TEXTS["VERSION"].decode(),
        banner=TEXTS["BANNER"],
        usage=TEXTS["SYNOPSIS"],
        help_out=b"",
        help_console=_HEADER + _HELP,
        documented=[_NOTICE[:-2], TEXTS["footer_line"]("Thu 11-December-2003", "14:05:09", "00:00:01.27")],
        host_faults=[
            HostFault([], b"", console=_HEADER + _HELP),
            HostFault(["0", "FFFFF"], _FAULT_RESULTS, console=_HEADER + _NOTICE + footer_at(HOST_FAULT_TIME),
                      console_failed=_HEADER, files={"memory.img": _FAULT_MEMORY},
                      env={"ZEMBRIX_MEMORY": "memory.img"}),
            # The bell comes in the middle of the messages, before the usage: a
            # device fails there, a file or pipe only when the run ends.
            HostFault(["/x", "0", "1"], _BELL, console=_SWITCH_ERROR,
                      console_device=_SWITCH_ERROR.partition(TEXTS["USAGE"])[0]),
        ],
        dos_faults=[
            DosFault("help", "ZEMBRIX", b"", screen=None),
            # Once the words fail, the screen keeps the header alone.
            DosFault("run", "ZEMBRIX FE000 FE07F", _BIOS_WORDS, screen=None, screen_failed=_HEADER),
            DosFault("error", "ZEMBRIX /x 0 1", _BELL, screen=None),
        ],
        dos_trace=DosTrace([], [], []),
    ),
}
