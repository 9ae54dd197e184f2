"""Texts every program shares, as bytes, for the end-to-end tests of both builds."""

import os
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
HOST_DIR = Path(os.environ.get("SUITE_HOST_DIR", ROOT / "build" / "host")).resolve()
DOS_DIR = Path(os.environ.get("SUITE_DOS_DIR", ROOT / "build" / "dos")).resolve()

AFFILIATION = "DOS Utility Suite project: four classic tools rebuilt for DOSBox and Linux."
CONTACT = "Internet email address: team@x.test  World Wide Web: http://dos-suite.example"
NT_NOTE = "An NT/2000/XP OS Windows_NT environment variable detected.\a"


def lines(*texts: str) -> bytes:
    """CR LF joined lines, encoded in code page 437."""
    return "".join(text + "\r\n" for text in texts).encode("cp437")


def banner(title: str, version: str, date: str) -> bytes:
    return lines(f"{title}, a DOS utility rebuilt. Suite Team, (Ver. {version}) {date}", AFFILIATION)
