"""./suite, the front door: its help is its own text, names every make target
and neither installs a package nor runs make; other words go on to make as
they were given. make and apt-get are stand-ins of the test's own, first on
PATH, which write down how they were called."""

import os
import re
import stat
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from dist_build import ROOT  # noqa: E402
import bounded  # noqa: E402

STAND_IN = """#!/bin/sh
{ printf %s "${0##*/}"; for word; do printf ' %s' "$word"; done; echo; } >> "$SUITE_CALLS"
"""


def phony_targets():
    return re.search(r"(?m)^\.PHONY:(.*)$", (ROOT / "Makefile").read_text()).group(1).split()


class FrontDoor(unittest.TestCase):
    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        bin_folder = Path(folder.name) / "bin"
        bin_folder.mkdir()
        for tool in ("make", "apt-get"):
            (bin_folder / tool).write_text(STAND_IN)
            (bin_folder / tool).chmod(stat.S_IRWXU)
        self.calls = Path(folder.name) / "calls"
        self.env = dict(os.environ, PATH=f"{bin_folder}:{os.environ['PATH']}", SUITE_CALLS=str(self.calls))

    def suite(self, *words):
        done = bounded.run([str(ROOT / "suite"), *words], timeout=60, capture_output=True, env=self.env,
                           cwd="/", stdin=subprocess.DEVNULL)
        calls = self.calls.read_text().splitlines() if self.calls.exists() else []
        self.calls.unlink(missing_ok=True)
        return done, calls

    def test_help_in_its_own_words_and_nothing_run(self):
        texts = set()
        for words in (["help"], ["--help"], ["-h"], ["install", "--help", "prefix=/opt/x"]):
            with self.subTest(words=words):
                done, calls = self.suite(*words)
                self.assertEqual((done.returncode, done.stderr, calls), (0, b"", []))
                texts.add(done.stdout)
        self.assertEqual(len(texts), 1)
        text = texts.pop().decode()
        self.assertTrue(text.startswith("Usage: ./suite "), text)
        for target in phony_targets():
            self.assertRegex(text, rf"\./suite {re.escape(target)}\b")

    def test_other_words_go_on_to_make(self):
        for words in ([], ["install", "prefix=/opt/x", "DESTDIR=/tmp/stage"], ["dist", "JOBS=2"]):
            with self.subTest(words=words):
                done, calls = self.suite(*words)
                self.assertEqual((done.returncode, calls), (0, [" ".join(["make", *words])]), done.stderr)


if __name__ == "__main__":
    unittest.main()
