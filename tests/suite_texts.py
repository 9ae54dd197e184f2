"""Texts every program shares, as bytes, for the tests of every layer: the
end-to-end tests of both builds import the texts modules (tests/*_texts.py),
and the unit tests read the same texts as C++ (tests/unit/make_texts_header.py)."""

import os
from pathlib import Path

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
