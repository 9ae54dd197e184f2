"""Texts every program shares, as bytes, for the tests of every layer: the
end-to-end tests of both builds import the texts modules (tests/*_texts.py),
and the unit tests read the same texts as C++ (tests/unit/make_texts_header.py).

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

ROOT = Path(__file__).resolve().parent.parent
HOST_DIR = Path(os.environ.get("SUITE_HOST_DIR", ROOT / "build" / "host")).resolve()
DOS_DIR = Path(os.environ.get("SUITE_DOS_DIR", ROOT / "build" / "dos")).resolve()

# What stands between the title and the version on a banner's first line.
TITLE_TO_VERSION = ", a DOS utility rebuilt. Suite Team, (Ver. "
AFFILIATION = "DOS Utility Suite project: four classic tools rebuilt for DOSBox and Linux."
CONTACT = "Internet email address: team@x.test  World Wide Web: http://dos-suite.example"
NT_NOTE = "An NT/2000/XP OS Windows_NT environment variable detected.\a"


def lines(*texts: str) -> bytes:
    """CR LF joined lines, encoded in code page 437."""
    return "".join(text + "\r\n" for text in texts).encode("cp437")


def banner(title: str, version: str, date: str) -> bytes:
    """A program's two banner lines; each program's texts module writes its own once."""
    return lines(title + TITLE_TO_VERSION + version + ") " + date, AFFILIATION)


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
    return lines(f"{program} needs {memory_needed(program)[1]} KiB of memory")


# What the Linux start-up writes to standard error when it refuses a command
# line, before the program runs (`program` as it was started).
def command_line_too_long(program, characters: int) -> bytes:
    """Arguments that take more than the 126 characters an MS-DOS command tail holds."""
    return os.fsencode(program) + (f": the arguments take {characters} characters; "
                                   "at most 126 fit an MS-DOS command line\n").encode()


def name_too_long(program, length: int) -> bytes:
    """A name, given as it is (the Linux face's FENDRAK and MOSSIRK), longer than a path request carries."""
    return os.fsencode(program) + f": the name takes {length} bytes; at most 127 fit an MS-DOS path\n".encode()


def outside_code_page_437(program) -> bytes:
    """An argument with a character that code page 437 has no place for."""
    return os.fsencode(program) + (b": an argument holds a character that code page 437, the programs' "
                                   b"character set, has no place for\n")


# The output fault tables run every program in one setting, which their rows
# expect: the Linux build's (tests/e2e/test_faults.py) with the clock standing
# still at HOST_FAULT_TIME (UTC), each run in a folder of its own; the dos
# build's (tests/dosbox/test_faults_dosbox.py) in DOSBox started at
# DOS_FAULT_TIME, its local time, the runs of one start sharing its C: drive.
HOST_FAULT_TIME = datetime.datetime(2003, 12, 11, 14, 5, 9)
DOS_FAULT_TIME = datetime.datetime(2001, 2, 3, 12, 0, 0)


# A run-time error report, "Runtime error NNN at FILE:LINE": the place is the
# failing statement's, which the tests do not pin down.
RUNTIME_ERROR = re.compile(rb"Runtime error (\d{3}) at [A-Za-z0-9_/.]+:\d+\r\n")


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
    banner: bytes         # its banner lines, which carry its version
    usage: bytes          # its usage line without "Usage: ", as its manual page's synopsis has it
    help_out: bytes       # what its help (no arguments) writes to standard output
    help_console: bytes   # ... and to the console: standard error on Linux, the screen on MS-DOS
    documented: list      # texts that its DOS text (doc/<NAME>.TXT) shows as the program writes them
    host_faults: list     # its runs of the Linux build's output fault table (HostFault)
    dos_faults: list      # its paths of the DOSBox output fault table: help, run and error (DosFault)
    dos_trace: DosTrace   # what those paths may change on the DOS machine
