"""`make install` and `make uninstall` (tools/install), into a DESTDIR of the
test's own: the programs run from where they were installed, each manual page
renders and lints clean and names the shell function where it was installed,
install writes nothing but the programs, the pages, the shell function and its
record of what it made, uninstall takes away what install brought and the
folders it made and leaves empty and nothing else (a folder that was there
before stays, and without the record every folder does), both follow GNU's
folder variables, and neither builds anything or changes anything in build/."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from dist_build import HOST_DIR, ROOT  # noqa: E402
import bounded  # noqa: E402
from clock_privilege import without_sys_time  # noqa: E402
from suite_programs import PROGRAMS  # noqa: E402
from suite_texts import MAKER_NAME, memory_needed, needs_memory  # noqa: E402

PREFIX = "/usr/local"
RECORD = "installed.list"  # beside the shell function: what install made
OLD_RECORD = ".dossuite-folders"  # where an earlier install recorded the folders it made
DEFAULT_FUNCTION = "/usr/local/share/dos-suite/mossirk.sh"
# Every program of programs.list, from its texts module's PROGRAM_TEXTS entry.
ENTRIES = {program.name: program.texts_entry() for program in PROGRAMS}
# program: (what its help writes to standard output, to standard error)
HELP = {name: (entry.help_out, entry.help_console) for name, entry in ENTRIES.items()}
# program: its usage line, which its manual page's synopsis is
USAGE = {name: entry.usage for name, entry in ENTRIES.items()}
# Where a page that lints clean may still get a message: cross references to
# pages this machine lacks, and an outdated mandoc database.
MACHINE_NOTES = re.compile(r"referenced manual not found|outdated mandoc\.db")


def need(tool, package):
    path = shutil.which(tool) or shutil.which(tool, path="/usr/sbin:/sbin")
    if not path:
        raise AssertionError(f"{tool} is missing: apt-get install {package}")
    return path


# What a make of the tests' own caller would hand down, and folder variables
# from the environment, which make would take as defaults.
NOT_HANDED_DOWN = {"MAKEFLAGS", "MFLAGS", "MAKELEVEL", "DESTDIR", "PREFIX", "prefix", "exec_prefix", "bindir",
                   "datarootdir", "mandir"}


def make(action, **variables):
    """make install or make uninstall in the tree, with the programs under test."""
    env = {key: value for key, value in os.environ.items() if key not in NOT_HANDED_DOWN}
    variables = {"HOST_DIR": str(HOST_DIR), **variables}
    argv = [need("make", "make"), "-C", str(ROOT), action] + [f"{key}={value}" for key, value in variables.items()]
    return bounded.run(argv, timeout=60, capture_output=True, env=env, stdin=subprocess.DEVNULL)


def install_tool(action, destdir):
    done = make(action, DESTDIR=destdir)
    if done.returncode:
        raise AssertionError(f"make {action} failed:\n{done.stdout.decode()}{done.stderr.decode()}")


def build_state():
    """Every entry of the CMake build folders in build/, but ctest's logs of the
    run in progress: kind, size, mode, owner and modification time."""
    state = {}
    for cache in sorted((ROOT / "build").glob("*/CMakeCache.txt")):
        for path in [cache.parent, *cache.parent.rglob("*")]:
            if "Testing" in path.relative_to(cache.parent).parts:
                continue
            info = path.lstat()
            state[str(path.relative_to(ROOT))] = (info.st_mode, info.st_size, info.st_uid, info.st_mtime_ns)
    return state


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
        expected += [f"share/man/man1/{p}.1" for p in HELP] + ["share/dos-suite/", "share/dos-suite/mossirk.sh"]
        expected.append(f"share/dos-suite/{RECORD}")
        self.assertEqual(tree(self.base), sorted(expected))
        self.assertEqual(tree(self.root), ["usr/", "usr/local/"] + [f"usr/local/{entry}" for entry in sorted(expected)])
        function = self.base / "share" / "dos-suite" / "mossirk.sh"
        self.assertEqual(function.read_bytes(), (ROOT / "shell" / "mossirk.sh").read_bytes())
        self.assertEqual(function.stat().st_mode & 0o777, 0o644)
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
                # The help sets nothing; it runs without the right to set the clock (KALVORN's) all the same.
                done = bounded.run(without_sys_time([str(self.base / "bin" / program)]), timeout=30,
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
                for heading in ("NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "EXAMPLES", "COPYRIGHT", "SEE ALSO"):
                    self.assertRegex(page, rf"(?m)^{heading}$")
                copyright = " ".join(re.search(r"(?ms)^COPYRIGHT\n(.*?)\n\n", page).group(1).split())
                self.assertRegex(copyright, rf"^Copyright \(c\) 2026 {re.escape(MAKER_NAME.decode())} .* the MIT License")
                # The synopsis is the program's own usage line, in the name Linux gives it.
                synopsis = re.search(r"(?m)^SYNOPSIS\n\s+(.*)$", page).group(1)
                self.assertEqual(synopsis, usage.decode("cp437").replace(program.upper(), program))
                # The memory the MS-DOS program needs, as its refusal names it.
                needs = needs_memory(program.upper(), memory_needed(program.upper())[1]).decode()
                refusal = rf"\(lq{needs}\(rq"
                self.assertIn(refusal, " ".join(self.pages[program].read_text().split()))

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


def lay_out(folder, entries):
    """entries (a path: its bytes, or None for a folder) made in folder."""
    for path, data in entries.items():
        (Path(folder) / path).parent.mkdir(parents=True, exist_ok=True)
        if data is None:
            (Path(folder) / path).mkdir()
        else:
            (Path(folder) / path).write_bytes(data)


def add_to_record(destdir, *lines):
    with open(Path(destdir) / "usr/local/share/dos-suite" / RECORD, "a") as record:
        record.writelines(f"{line}\n" for line in lines)


def made(action, **variables):
    done = make(action, **variables)
    if done.returncode:
        raise AssertionError(f"make {action} failed:\n{done.stdout.decode()}{done.stderr.decode()}")
    return done.stdout.decode()


# The folders of the default layout below a DESTDIR, each with those above it.
STAGE = {name: [f"{'/'.join(name.split('/')[:n])}/" for n in range(1, name.count("/") + 2)]
         for name in ("usr/local/bin", "usr/local/share/man/man1", "usr/local/share/dos-suite")}


class Uninstall(unittest.TestCase):
    def test_removes_what_install_brought_and_only_folders_it_made(self):
        cases = {  # what the DESTDIR holds before: what stays after uninstall
            "an empty tree": ({}, []),
            "a bin folder with a program of its own": (
                {"usr/local/bin/other": b"#!/bin/sh\n"}, ["usr/", "usr/local/", "usr/local/bin/", "usr/local/bin/other"]),
            "an older page of ours": ({"usr/local/share/man/man1/zembrix.1": b".TH OLD 1\n"},
                                      STAGE["usr/local/share/man/man1"]),
            "an empty man1 of its own": ({"usr/local/share/man/man1/": None}, STAGE["usr/local/share/man/man1"]),
            "empty bin and man1 of a stage": ({"usr/local/bin/": None, "usr/local/share/man/man1/": None},
                                              sorted(set(STAGE["usr/local/bin"] + STAGE["usr/local/share/man/man1"]))),
            # An earlier install recorded the outermost folder it made as ".".
            "an earlier install's record": ({f"usr/{OLD_RECORD}": b".\nlocal\n"}, []),
            "an earlier install's record in a folder of its own": (
                {f"usr/local/{OLD_RECORD}": b"share\nbin\n"}, ["usr/", "usr/local/"]),
        }
        for name, (before, after) in cases.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as destdir:
                lay_out(destdir, before)
                install_tool("install", destdir)
                self.assertFalse([entry for entry in tree(destdir) if entry.endswith(OLD_RECORD)
                                  and entry.rstrip("/") not in before])
                install_tool("uninstall", destdir)
                self.assertEqual(tree(destdir), after)

    def test_what_happened_between_install_and_uninstall(self):
        retired = "usr/local/bin/retired"  # a program an install brought that the list has dropped since
        cases = {  # what is done between install and uninstall: what stays after uninstall
            "the record gone": (lambda d: (Path(d) / STAGE["usr/local/share/dos-suite"][-1] / RECORD).unlink(),
                                sorted(set(sum(STAGE.values(), [])))),
            "a second install": (lambda d: install_tool("install", d), []),
            "a program dropped from the list": (
                lambda d: (lay_out(d, {retired: b"\x7fELF"}), add_to_record(d, f"file /{retired}")), []),
            "a record naming a file of another and a folder above DESTDIR": (
                lambda d: (lay_out(d, {"etc/passwd": b"root\n"}), add_to_record(d, "file /etc/passwd", "folder /../..")),
                ["etc/", "etc/passwd"] + sorted(set(STAGE["usr/local/share/dos-suite"])) +
                [f"usr/local/share/dos-suite/{RECORD}"]),
        }
        for name, (between, after) in cases.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as destdir:
                install_tool("install", destdir)
                between(destdir)
                install_tool("uninstall", destdir)
                self.assertEqual(tree(destdir), sorted(after))
        with self.subTest("the record gone, said"), tempfile.TemporaryDirectory() as destdir:
            install_tool("install", destdir)
            (Path(destdir) / "usr/local/share/dos-suite" / RECORD).unlink()
            self.assertIn("keeping every folder", made("uninstall", DESTDIR=destdir))

    def test_a_folder_that_holds_a_file_of_another_stays_until_it_is_empty(self):
        with tempfile.TemporaryDirectory() as destdir:
            install_tool("install", destdir)
            other = Path(destdir) / "usr/local/share/man/man1/other.1"
            other.write_bytes(b".TH OTHER 1\n")
            install_tool("uninstall", destdir)
            # The record stays with the folders install made that are still there.
            self.assertEqual(tree(destdir), sorted(set(STAGE["usr/local/share/man/man1"] + STAGE["usr/local/share/dos-suite"] + [
                "usr/local/share/man/man1/other.1", f"usr/local/share/dos-suite/{RECORD}"])))
            other.unlink()
            install_tool("uninstall", destdir)
            self.assertEqual(tree(destdir), [])

    def test_folders_the_variables_name_that_were_there_stay(self):
        cases = {  # make variables ({tmp}: a folder of the test's own), the folders there before: what stays
            "an existing prefix": ({"prefix": "{tmp}/suite"}, ["suite"], ["suite/"]),
            "an existing bindir in a new prefix": ({"prefix": "{tmp}/suite", "bindir": "{tmp}/bin"}, ["bin"], ["bin/"]),
        }
        for name, (variables, before, after) in cases.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                variables = {key: value.replace("{tmp}", tmp) for key, value in variables.items()}
                lay_out(tmp, {folder: None for folder in before})
                made("install", **variables)
                made("uninstall", **variables)
                self.assertEqual(tree(tmp), after)

    def test_two_installs_bindirs_apart_each_uninstall_takes_its_own(self):
        with tempfile.TemporaryDirectory() as tmp:
            prefix, games = f"{tmp}/suite", f"{tmp}/games"
            made("install", prefix=prefix, bindir=games)
            made("install", prefix=prefix)
            made("uninstall", prefix=prefix)
            # The first install's programs stay, and the record of them with the folders it made.
            self.assertEqual(tree(tmp), sorted(["games/", *(f"games/{p}" for p in HELP), "suite/", "suite/share/",
                                                "suite/share/dos-suite/", f"suite/share/dos-suite/{RECORD}"]))
            made("uninstall", prefix=prefix, bindir=games)
            self.assertEqual(tree(tmp), [])


class Layouts(unittest.TestCase):
    """GNU's folder variables and the older PREFIX, each install and uninstall
    leaving build/ as it was."""

    def test_each_variable_puts_the_files_where_it_says(self):
        cases = {  # make variables ({tmp}: a folder of the test's own): where the programs, the pages and
                   # the shell function go
            "the defaults": ({"DESTDIR": "{tmp}"}, "usr/local/bin", "usr/local/share/man/man1",
                             "usr/local/share/dos-suite"),
            "PREFIX": ({"DESTDIR": "{tmp}", "PREFIX": "/opt/suite"}, "opt/suite/bin", "opt/suite/share/man/man1",
                       "opt/suite/share/dos-suite"),
            "prefix, no DESTDIR": ({"prefix": "{tmp}/suite"}, "suite/bin", "suite/share/man/man1",
                                   "suite/share/dos-suite"),
            "prefix rather than PREFIX": ({"DESTDIR": "{tmp}", "PREFIX": "/opt/old", "prefix": "/opt/new"},
                                          "opt/new/bin", "opt/new/share/man/man1", "opt/new/share/dos-suite"),
            "bindir and mandir": ({"DESTDIR": "{tmp}", "prefix": "/opt/suite", "bindir": "/usr/games",
                                   "mandir": "/usr/share/man"}, "usr/games", "usr/share/man/man1",
                                  "opt/suite/share/dos-suite"),
            "exec_prefix and datarootdir": ({"DESTDIR": "{tmp}", "exec_prefix": "/opt/arch", "datarootdir": "/opt/any"},
                                            "opt/arch/bin", "opt/any/man/man1", "opt/any/dos-suite"),
        }
        for name, (variables, bin_folder, man_folder, data_folder) in cases.items():
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                variables = {key: value.replace("{tmp}", tmp) for key, value in variables.items()}
                before = build_state()
                installed = make("install", **variables)
                self.assertEqual(installed.returncode, 0, installed.stderr.decode())
                expected = {f"{bin_folder}/{program}" for program in HELP}
                expected |= {f"{man_folder}/{program}.1" for program in HELP}
                expected |= {f"{data_folder}/mossirk.sh", f"{data_folder}/{RECORD}"}
                for folder in (bin_folder, man_folder, data_folder):
                    parts = folder.split("/")
                    expected |= {"/".join(parts[:n]) + "/" for n in range(1, len(parts) + 1)}
                self.assertEqual(tree(tmp), sorted(expected))
                # Each page and the shell function name the shell function where it went.
                function = f"{'' if 'DESTDIR' in variables else tmp}/{data_folder}/mossirk.sh"
                page = (Path(tmp) / man_folder / "mossirk.1").read_text()
                self.assertIn(f".I {function.replace('-', chr(92) + '-')}\n", page)
                self.assertNotIn("/usr/local/share/dos", page if function != DEFAULT_FUNCTION else "")
                self.assertIn(f"#     . {function}\n", (Path(tmp) / data_folder / "mossirk.sh").read_text())
                self.assertEqual(build_state(), before)
                removed = make("uninstall", **variables)
                self.assertEqual(removed.returncode, 0, removed.stderr.decode())
                self.assertEqual(tree(tmp), [])
                self.assertEqual(build_state(), before)

    def test_install_without_built_programs_says_to_run_make_and_fails(self):
        with tempfile.TemporaryDirectory() as tmp:
            unbuilt = Path(tmp) / "unbuilt"
            unbuilt.mkdir()
            before = build_state()
            done = make("install", DESTDIR=f"{tmp}/root", HOST_DIR=str(unbuilt))
            self.assertNotEqual(done.returncode, 0)
            self.assertIn(f"not built: {unbuilt}/fendrak", done.stderr.decode())
            self.assertIn("Run make first", done.stderr.decode())
            self.assertEqual(tree(tmp), ["unbuilt/"])
            self.assertEqual(build_state(), before)


if __name__ == "__main__":
    unittest.main()
