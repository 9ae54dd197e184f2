"""The programs' expected texts as the Python tests read them, from the data
files of tests/texts/ (their format: tests/texts/README.md). The C++ unit
tests read the same files (tests/unit/expected_texts.cpp).

load(module) gives {name: text} of tests/texts/<module>.txt: bytes for a text
without placeholders, a Template for one with them."""

import functools
import os
import re
from pathlib import Path

FOLDER = Path(__file__).resolve().parent / "texts"
ENTRY = re.compile(r"([A-Za-z_][A-Za-z0-9_]*) =(?: (.*))?")
REFERENCE_NAME = re.compile(rb"(?:([A-Za-z_][A-Za-z0-9_]*)\.)?([A-Za-z_][A-Za-z0-9_]*)")
ESCAPES = {ord("\\"): b"\\", ord("r"): b"\r", ord("n"): b"\n", ord("t"): b"\t", ord("a"): b"\a"}
PLACEHOLDER = b"%s"


class TextsError(ValueError):
    pass


class Template:
    """A text with placeholders (%s), filled in order by calling it. A value
    is bytes as they are, str in code page 437, an int in decimal, or a path."""

    def __init__(self, name: str, form: bytes):
        self.name, self.form = name, form  # form: %s a placeholder, %% a percent sign

    def parts(self) -> list:
        """The fixed texts around the placeholders, one more than there are placeholders."""
        return [part.replace(b"%%", b"%") for part in _split(self.form)]

    def __call__(self, *values) -> bytes:
        parts = self.parts()
        if len(values) != len(parts) - 1:
            raise TypeError(f"{self.name} takes {len(parts) - 1} values, not {len(values)}")
        return parts[0] + b"".join(_as_bytes(value) + part for value, part in zip(values, parts[1:]))

    def pattern(self, *groups):
        """A regular expression of the text, each placeholder matched by the
        expression given for it: bytes, or str when any of them is str (the
        text read as code page 437)."""
        parts = self.parts()
        if len(groups) != len(parts) - 1:
            raise TypeError(f"{self.name} takes {len(parts) - 1} expressions, not {len(groups)}")
        if any(isinstance(group, str) for group in groups):
            parts = [part.decode("cp437") for part in parts]
            groups = [group.decode("cp437") if isinstance(group, bytes) else group for group in groups]
        pieces = [re.escape(parts[0])]
        for group, part in zip(groups, parts[1:]):
            pieces += [group, re.escape(part)]
        return pieces[0][:0].join(pieces)

    def __repr__(self):
        return f"Template({self.name!r}, {self.form!r})"


def _as_bytes(value) -> bytes:
    if isinstance(value, (bytes, bytearray)):
        return bytes(value)
    if isinstance(value, str):
        return value.encode("cp437")
    if isinstance(value, int):
        return str(value).encode()
    return os.fsencode(value)


def _split(form: bytes) -> list:
    """form cut at its placeholders."""
    parts, start, at = [], 0, 0
    while at < len(form):
        if form[at:at + 2] == PLACEHOLDER:
            parts.append(form[start:at])
            at = start = at + 2
        else:
            at += 2 if form[at:at + 2] == b"%%" else 1
    return parts + [form[start:]]


def _fill_first(form: bytes, values: list, where: str) -> bytes:
    """form with its first len(values) placeholders taken by values (forms too)."""
    parts = _split(form)
    if len(values) > len(parts) - 1:
        raise TextsError(f"{where}: {len(values)} values for {len(parts) - 1} placeholders")
    filled = parts[0] + b"".join(value + part for value, part in zip(values, parts[1:]))
    return filled + b"".join(PLACEHOLDER + part for part in parts[len(values) + 1:])


class _Module:
    def __init__(self, name: str):
        self.name = name
        self.path = FOLDER / f"{name}.txt"
        self.raw, self.forms, self.resolving = {}, {}, set()
        self.read()

    def fail(self, number, message):
        raise TextsError(f"{self.path}:{number}: {message}")

    def read(self):
        if not self.path.exists():
            raise TextsError(f"{self.path}: no such texts file")
        current = None
        for number, line in enumerate(self.path.read_bytes().split(b"\n"), 1):
            if not line or line.startswith(b"#"):
                continue
            if any(byte < 0x20 or byte > 0x7E for byte in line):
                self.fail(number, "a text line holds a byte other than printable ASCII (write \\xHH)")
            if line[-1:] == b" ":
                self.fail(number, "a blank at the end of the line (write \\x20)")
            text = line.decode("ascii")
            if text.startswith("|"):
                if current is None:
                    self.fail(number, "a line of text before any entry")
                self.raw[current] = (self.raw[current][0] + text[1:] + "\\r\\n", self.raw[current][1])
                continue
            entry = ENTRY.fullmatch(text)
            if not entry:
                self.fail(number, "neither NAME = TEXT, |TEXT nor a # comment")
            current = entry[1]
            if current in self.raw:
                self.fail(number, f"{current} is there already")
            self.raw[current] = (entry[2] or "", number)

    def form(self, name: str) -> bytes:
        if name not in self.forms:
            if name not in self.raw:
                raise TextsError(f"{self.path}: no entry {name}")
            if name in self.resolving:
                raise TextsError(f"{self.path}: {name} refers to itself")
            self.resolving.add(name)
            text, number = self.raw[name]
            form, at = _Parser(self, text.encode("ascii"), f"{self.path}:{number}: {name}").text(0, b"")
            self.resolving.discard(name)
            self.forms[name] = form
        return self.forms[name]


class _Parser:
    def __init__(self, module, text: bytes, where: str):
        self.module, self.source, self.where = module, text, where

    def fail(self, message):
        raise TextsError(f"{self.where}: {message}")

    def text(self, at: int, stops: bytes):
        """The form of the text from `at` up to one of `stops` (or the end), and where it stopped."""
        out = bytearray()
        source = self.source
        while at < len(source) and source[at] not in stops:
            c = source[at]
            if c == ord("\\"):
                if source[at + 1:at + 2] == b"x":
                    digits = source[at + 2:at + 4]
                    if not re.fullmatch(rb"[0-9A-Fa-f]{2}", digits):
                        self.fail("\\x takes two hexadecimal digits")
                    byte, at = bytes([int(digits, 16)]), at + 4
                elif at + 1 < len(source) and source[at + 1] in ESCAPES:
                    byte, at = ESCAPES[source[at + 1]], at + 2
                else:
                    self.fail(f"unknown escape {source[at:at + 2].decode()!r}")
                out += b"%%" if byte == b"%" else byte
            elif c == ord("%"):
                if source[at + 1:at + 2] not in (b"s", b"%"):
                    self.fail("% is %s, a placeholder, or %%, a percent sign")
                out += source[at:at + 2]
                at += 2
            elif c == ord("{"):
                form, at = self.reference(at + 1)
                out += form
            else:
                out.append(c)
                at += 1
        return bytes(out), at

    def reference(self, at: int):
        """{NAME}, {MODULE.NAME}, and either with |values: the entry's form, its
        first placeholders filled with the values."""
        name = REFERENCE_NAME.match(self.source, at)
        if not name:
            self.fail("{ takes the name of an entry")
        at = name.end()
        values = []
        while self.source[at:at + 1] == b"|":
            value, at = self.text(at + 1, b"|}")
            values.append(value)
        if self.source[at:at + 1] != b"}":
            self.fail("a reference without its }")
        module = _module(name[1].decode()) if name[1] else self.module
        return _fill_first(module.form(name[2].decode()), values, self.where), at + 1


@functools.cache
def _module(name: str) -> _Module:
    return _Module(name)


def load(module: str) -> dict:
    """Every entry of tests/texts/<module>.txt by its name, in the file's order."""
    texts = _module(module)
    entries = {}
    for name in texts.raw:
        form = texts.form(name)
        entries[name] = Template(name, form) if len(_split(form)) > 1 else _split(form)[0].replace(b"%%", b"%")
    return entries
