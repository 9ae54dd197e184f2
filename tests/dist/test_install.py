"""tools/install as `make install` and `make uninstall` run it, into a DESTDIR of
the test's own: the programs run from where they were installed, each manual
page renders and lints clean, and uninstall takes away what install brought
and nothing else."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from dist_build import HOST_DIR, ROOT, TOOLS  # noqa: E402
import bounded  # noqa: E402
from clock_privilege import without_sys_time  # noqa: E402
import dircmds_texts  # noqa: E402
import kalvorn_texts  # noqa: E402
import zembrix_texts  # noqa: E402

PREFIX = "/usr/local"
# program: (what its help writes to standard output, to standard error)
HELP = {
    "fendrak": (dircmds_texts.FENDRAK_HELP, b""),
    "kalvorn": (kalvorn_texts.HELP, b""),
    "mossirk": (dircmds_texts.MOSSIRK_HELP, b""),
    "zembrix": (b"", zembrix_texts.HEADER + zembrix_texts.HELP),
}
USAGE = {
    "fendrak": dircmds_texts.FENDRAK_HELP.split(b"\r\n")[11],
    "kalvorn": kalvorn_texts.USAGE[:-2],
    "mossirk": dircmds_texts.MOSSIRK_HELP.split(b"\r\n")[10],
    "zembrix": zembrix_texts.USAGE.split(b"\r\n")[1],
}
# Where a page that lints clean may still get a message: cross references to
# pages this machine lacks, and an outdated mandoc database.
MACHINE_NOTES = re.compile(r"referenced manual not found|outdated mandoc\.db")


def need(tool, package):
    path = shutil.which(tool) or shutil.which(tool, path="/usr/sbin:/sbin")
    if not path:
        raise AssertionError(f"{tool} is missing: apt-get install {package}")
    return path


def install_tool(action, destdir):
    done = bounded.run([sys.executable, str(TOOLS / "install"), action, PREFIX, str(destdir), str(HOST_DIR)],
                       timeout=60, capture_output=True)
    if done.returncode:
        raise AssertionError(f"tools/install {action} failed:\n{done.stderr.decode()}")


def tree(folder):
    return sorted(str(p.relative_to(folder)) + ("/" if p.is_dir() else "") for p in Path(folder).rglob("*"))


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.destdir = tempfile.TemporaryDirectory()
        cls.root = Path(cls.destdir.name)
        install_tool("install", cls.root)
        cls.base = cls.root / PREFIX.lstrip("/")
        cls.pages = {p: cls.base / "share" / "man" / "man1" / f"{p}.1" for p in HELP}

    @classmethod
    def tearDownClass(cls):
        install_tool("uninstall", cls.root)
        cls.destdir.cleanup()

    def test_programs_in_bin_and_pages_in_man1(self):
        expected = ["bin/"] + [f"bin/{p}" for p in HELP] + ["share/", "share/man/", "share/man/man1/"]
        expected += [f"share/man/man1/{p}.1" for p in HELP]
        self.assertEqual(tree(self.base), sorted(expected))
        for program in HELP:
            installed = self.base / "bin" / program
            self.assertEqual(installed.read_bytes(), (HOST_DIR / program).read_bytes())
            self.assertEqual(installed.stat().st_mode & 0o777, 0o755)
            self.assertEqual(self.pages[program].read_bytes(), (ROOT / "man" / f"{program}.1").read_bytes())
            self.assertEqual(self.pages[program].stat().st_mode & 0o777, 0o644)

    def test_installed_programs_run(self):
        env = {k: v for k, v in os.environ.items() if k != "OS"}
        for program, (stdout, stderr) in HELP.items():
            with self.subTest(program):
                argv = [str(self.base / "bin" / program)]
                # The help sets nothing; KALVORN runs without the right to set the clock all the same.
                done = bounded.run(without_sys_time(argv) if program == "kalvorn" else argv, timeout=30,
                                   capture_output=True, env=env, stdin=subprocess.DEVNULL)
                self.assertEqual((done.returncode, done.stdout, done.stderr), (0, stdout, stderr))

    def test_man_renders_each_page_with_its_synopsis(self):
        man = need("man", "man-db")
        env = dict(os.environ, MANPAGER="cat", PAGER="cat", MANWIDTH="80", LC_ALL="C.UTF-8")
        for program, usage in USAGE.items():
            with self.subTest(program):
                by_file = bounded.run([man, "-l", str(self.pages[program])], timeout=30, capture_output=True, env=env)
                by_name = bounded.run([man, "-M", str(self.base / "share" / "man"), program], timeout=30,
                                      capture_output=True, env=env)
                for done in (by_file, by_name):
                    self.assertEqual((done.returncode, done.stderr), (0, b""))
                page = by_file.stdout.decode()
                self.assertEqual(by_name.stdout.decode(), page)
                self.assertIn(f"{program.upper()}(1)", page.splitlines()[0])
                for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES", "SEE ALSO"):
                    self.assertRegex(page, rf"(?m)^{heading}$")
                # The synopsis is the program's own usage line, in the name Linux gives it.
                synopsis = re.search(r"(?m)^SYNOPSIS\n\s+(.*)$", page).group(1)
                self.assertEqual(synopsis, usage.decode("cp437").removeprefix("Usage: ").replace(program.upper(), program))

    def test_pages_lint_clean(self):
        mandoc, groff = need("mandoc", "mandoc"), need("groff", "groff-base")
        for program, page in self.pages.items():
            with self.subTest(program):
                lint = bounded.run([mandoc, "-T", "lint", str(page)], timeout=30, capture_output=True)
                messages = [m for m in (lint.stdout + lint.stderr).decode().splitlines()
                            if not MACHINE_NOTES.search(m)]
                self.assertEqual(messages, [])
                checked = bounded.run([groff, "-ww", "-z", "-man", str(page)], timeout=30, capture_output=True)
                self.assertEqual((checked.returncode, checked.stderr), (0, b""))


class Uninstall(unittest.TestCase):
    def test_removes_what_install_brought_and_only_folders_it_made(self):
        cases = {  # what the DESTDIR holds before: what stays after uninstall
            "an empty tree": ({}, []),
            "a bin folder with a program of its own": (
                {"usr/local/bin/other": b"#!/bin/sh\n"}, ["usr/", "usr/local/", "usr/local/bin/", "usr/local/bin/other"]),
            "an older page of ours": (
                {"usr/local/share/man/man1/zembrix.1": b".TH OLD 1\n"},
                ["usr/", "usr/local/", "usr/local/share/", "usr/local/share/man/", "usr/local/share/man/man1/"]),
        }
        for name, (before, after) in cases.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as destdir:
                for path, data in before.items():
                    (Path(destdir) / path).parent.mkdir(parents=True, exist_ok=True)
                    (Path(destdir) / path).write_bytes(data)
                install_tool("install", destdir)
                install_tool("uninstall", destdir)
                self.assertEqual(tree(destdir), after)


if __name__ == "__main__":
    unittest.main()
