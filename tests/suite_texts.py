"""Texts every program shares, for the tests of every layer, and what the
texts modules (tests/*_texts.py) share. Each texts module takes its program's
texts from its data file in tests/texts/ (this one from suite.txt), which the
C++ unit tests read too, and adds what the tests compute from them.

Each texts module also describes its programs to the tables the tests share
(the output fault tables of both builds, the install and package tests): a
ProgramTexts record for each, in its dict PROGRAM_TEXTS keyed by the Linux
name, which suite_programs.Program.texts_entry() hands them."""

import datetime
import os
import re
import struct
from pathlib import Path
from typing import NamedTuple, Optional, Union

from texts_data import load

ROOT = Path(__file__).resolve().parent.parent
HOST_DIR = Path(os.environ.get("SUITE_HOST_DIR", ROOT / "build" / "host")).resolve()
DOS_DIR = Path(os.environ.get("SUITE_DOS_DIR", ROOT / "build" / "dos")).resolve()

# Every entry of tests/texts/suite.txt, also by its name here: CONTACT,
# banner(title, version, date), command_line_too_long(program, characters), ...
TEXTS = load("suite")
globals().update(TEXTS)


def lines(*texts) -> bytes:
    """CR LF joined lines, a str in code page 437."""
    return b"".join((text.encode("cp437") if isinstance(text, str) else text) + b"\r\n" for text in texts)


def date_text(day: datetime.date) -> str:
    """A date as the programs write it: Thu 11-December-2003."""
    return f"{day:%a} {day.day}-{day:%B}-{day.year}"


def _elf_symbol(path, name):
    """The value of symbol name in the 32-bit little-endian ELF file at path."""
    data = Path(path).read_bytes()
    if data[:6] != b"\x7fELF\x01\x01":
        raise ValueError(f"{path}: not a 32-bit little-endian ELF file")
    section_table, = struct.unpack_from("<I", data, 0x20)
    entry_size, count = struct.unpack_from("<HH", data, 0x2E)
    sections = [struct.unpack_from("<10I", data, section_table + n * entry_size) for n in range(count)]
    for _, kind, _, _, offset, size, link, _, _, symbol_size in sections:
        if kind != 2:  # SHT_SYMTAB
            continue
        names = sections[link][4]
        for at in range(offset, offset + size, symbol_size):
            name_at, value = struct.unpack_from("<II", data, at)
            start = names + name_at
            if data[start:data.index(b"\0", start)] == name.encode():
                return value
    raise KeyError(f"{path}: no symbol {name}")


def memory_needed(program, dos_dir=None):
    """(paragraphs, KiB) of the dos build's PROGRAM.COM: the block its start-up
    asks for (code, data and stack, from the program segment prefix on), as its
    linker script works it out, and that block in whole KiB, as its refusal
    names it. Read from the program's ELF file beside the .COM in dos_dir
    (DOS_DIR when not given)."""
    elf = Path(dos_dir or DOS_DIR) / f"{program}.COM.elf"
    return _elf_symbol(elf, "ProgramParagraphs"), _elf_symbol(elf, "ProgramKiB")


def memory_refusal(program) -> bytes:
    """The one line the dos build writes on standard error in a block too small."""
    return lines(TEXTS["needs_memory"](program, memory_needed(program)[1]))


# The output fault tables run every program in one setting, which their rows
# expect: the Linux build's (tests/e2e/test_faults.py) with the clock standing
# still at HOST_FAULT_TIME (UTC), each run in a folder of its own; the dos
# build's (tests/dosbox/test_faults_dosbox.py) in DOSBox started at
# DOS_FAULT_TIME, its local time, the runs of one start sharing its C: drive.
HOST_FAULT_TIME = datetime.datetime(2003, 12, 11, 14, 5, 9)
DOS_FAULT_TIME = datetime.datetime(2001, 2, 3, 12, 0, 0)


# A run-time error report, its number caught: the place is the failing
# statement's, which the tests do not pin down.
RUNTIME_ERROR = re.compile(TEXTS["runtime_error"].pattern(rb"(\d{3})", rb"[A-Za-z0-9_/.]+", rb"\d+") + b"\r\n")


def split_runtime_error(text: bytes):
    """(text before a closing run-time error report, the report's number), or
    (text, None) when it does not end with one."""
    lines_of = text.split(b"\r\n")
    last = lines_of[-2] + b"\r\n" if len(lines_of) > 1 and lines_of[-1] == b"" else b""
    found = RUNTIME_ERROR.fullmatch(last)
    return (text[:-len(last)], int(found.group(1))) if found else (text, None)


class HostFault(NamedTuple):
    """A run of the Linux build's output fault table."""
    args: list
    out: bytes                              # standard output of a run that goes well
    console: bytes = b""                    # its standard error
    console_failed: Optional[bytes] = None  # standard error when a file or pipe fails; else console
    console_device: Optional[bytes] = None  # ... when a device fails; else console_failed
    files: Optional[dict] = None            # its folder's files (bytes) and folders (None) before it starts
    env: Optional[dict] = None              # variables of its own; a file of its folder goes by its name
    keeps: Optional[str] = None             # a folder a failed run must leave in place


class DosFault(NamedTuple):
    """A path of the dos build's output fault table under DOSBox: the case
    <linux name>_<kind>."""
    kind: str                              # "help", "run" (its normal run) or "error"
    command: str                           # as typed at the DOS prompt
    out: Union[bytes, re.Pattern]          # standard output without a fault, or the pattern of an output
                                           # the machine decides (then its unfaulted run's counts)
    screen: Optional[bytes] = b""          # what it writes to the screen (CON); None: as its unfaulted run
    screen_failed: Optional[bytes] = None  # ... once standard output has failed, where that differs


class DosTrace(NamedTuple):
    """What a program's runs under DOSBox may change, and how to see it."""
    commands: list                # run after each of its cases, each one's output kept
    untouched: list               # what they show when the run changed nothing
    done: list                    # ... and once its normal run has done its work
    before: list = []             # commands that set the stage again before each case
    files: Optional[dict] = None  # files (bytes) and folders (None) its runs need on C:


class ProgramTexts(NamedTuple):
    """A program as the shared tables know it."""
    version: str          # its version, as --version and its banner show it
    banner: bytes         # its banner lines, which carry its version
    usage: bytes          # its usage line without "Usage: ", as its manual page's synopsis has it
    help_out: bytes       # what its help (no arguments) writes to standard output
    help_console: bytes   # ... and to the console: standard error on Linux, the screen on MS-DOS
    documented: list      # texts that its DOS text (doc/<NAME>.TXT) shows as the program writes them
    host_faults: list     # its runs of the Linux build's output fault table (HostFault)
    dos_faults: list      # its paths of the DOSBox output fault table: help, run and error (DosFault)
    dos_trace: DosTrace   # what those paths may change on the DOS machine
