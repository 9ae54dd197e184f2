"""The Linux examples of README.md and of the manual pages, run as written: each
command a page gives after a "$ " or "# " prompt, in a folder that holds what
it names (dos.img, "My dir", "My  dir"), with the tree's programs where the
pages put them (build/host/ beside the folder, the installed names on PATH,
the shell function where make install puts it). A page's example that this
table lacks fails, so that a new one is run too. Nothing here may set the
clock: every command runs without CAP_SYS_TIME, so KALVORN's are refused."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
import bounded  # noqa: E402
from clock_privilege import without_sys_time  # noqa: E402
from dircmds_texts import removed_as_given  # noqa: E402
from suite_texts import HOST_DIR, ROOT  # noqa: E402

TIMEOUT = 20
INSTALLED_FUNCTION = "/usr/local/share/dos-suite/mossirk.sh"
REFUSED = 13  # KALVORN without the privilege to set the clock

# A memory image with a word in each range the examples scan.
IMAGE = bytearray(0x100000)
IMAGE[0xC0100:0xC010D] = b"\0VGA-BIOS-ok\0"
IMAGE[0xF0100:0xF010C] = b"\0Award-BIOS\0"
IMAGE = bytes(IMAGE)

WORDS = b"Award-BIOS\nVGA-BIOS-ok\n"


def removed(folder, name):
    return not (folder / name).exists()


# The command as the page gives it (the roff escapes undone): its status, what
# it writes on standard output (None: not checked), and a check of the folder.
EXAMPLES = {
    "ZEMBRIX_MEMORY=dos.img build/host/zembrix /b /o 0 FFFFF | sort -u | less": (0, WORDS, None),
    "build/host/kalvorn +1": (REFUSED, None, None),
    'build/host/fendrak "My dir"': (0, b"", lambda f: removed(f, "My dir")),
    "build/host/mossirk My dir": (0, b"", None),
    'fendrak "My dir"': (0, b"", lambda f: removed(f, "My dir")),
    "fendrak My dir": (0, b"", lambda f: removed(f, "My dir")),
    "fendrak -v My dir": (0, removed_as_given(b"My dir"), lambda f: removed(f, "My dir")),
    "fendrak 'My  dir'": (0, b"", lambda f: removed(f, "My  dir") and not removed(f, "My dir")),
    'mossirk "My dir"': (0, b"", None),
    "mossirk My dir": (0, b"", None),
    f". {INSTALLED_FUNCTION}\nmossirk My dir > /dev/null && pwd": (0, "/My dir\n", None),
    "mossirk c:": (0, b"", None),
    "kalvorn +1": (REFUSED, None, None),
    "kalvorn '-$1F'": (REFUSED, None, None),
    "setpriv --inh-caps=-sys_time --bounding-set=-sys_time kalvorn 7": (REFUSED, None, None),
    "ZEMBRIX_MEMORY=dos.img zembrix F0000 FFFFF > bios.txt": (0, b"", lambda f: (f / "bios.txt").read_bytes()
                                                              == b"$F0100: Award-BIOS\n"),
    "ZEMBRIX_MEMORY=dos.img zembrix /b /o 0 FFFFF | sort -u | less": (0, WORDS, None),
    # As root on a PC, where /dev/mem is the machine's memory: here the image is.
    "zembrix /o /m6 C0000 C7FFF": (0, b"VGA-BIOS-ok\n", None),
}
# The commands that read the machine's memory, given the image in its place.
READS_DEV_MEM = {"zembrix /o /m6 C0000 C7FFF"}


def roff_text(line: str) -> str:
    return line.replace("\\-", "-").replace("\\(aq", "'").replace("\\&", "").replace("\\e", "\\")


def page_examples():
    """(page, command) of every Linux example: README's indented "$ " lines
    (a note in parentheses after them left out), and the "$ " and "# " lines
    of each manual page's example blocks, one command a block, and the lines
    there that start with a program's Linux name, each a command."""
    found = []
    for line in (ROOT / "README.md").read_text().splitlines():
        match = re.match(r"    \$ (.*?)(\s{2,}\(.*\))?$", line)
        if match:
            found.append(("README.md", match[1]))
    for page in sorted((ROOT / "man").glob("*.1")):
        block = None
        for line in page.read_text().splitlines():
            if line == ".EX":
                block = []
            elif line == ".EE":
                if block:
                    found.append((page.name, "\n".join(block)))
                block = None
            elif block is not None and re.match(r"[$#] ", line):
                block.append(roff_text(line[2:]))
            elif block is not None and re.match(r"(fendrak|mossirk|kalvorn|zembrix) ", line):
                found.append((page.name, roff_text(line)))  # a command of its own, without a prompt
    return found


class ExamplesRunAsWritten(unittest.TestCase):
    def setUp(self):
        self.scratch = Path(tempfile.mkdtemp(prefix="unix-examples-"))
        self.addCleanup(shutil.rmtree, self.scratch, ignore_errors=True)

    def run_example(self, command):
        folder = Path(tempfile.mkdtemp(dir=self.scratch)).resolve()
        (folder / "build").mkdir()
        (folder / "build" / "host").symlink_to(HOST_DIR.resolve(), target_is_directory=True)
        (folder / "dos.img").write_bytes(IMAGE)
        (folder / "My dir").mkdir()
        (folder / "My  dir").mkdir()
        env = {k: v for k, v in os.environ.items() if k not in ("SUITE_MODE", "OS", "ZEMBRIX_MEMORY")}
        env["PATH"] = f"{HOST_DIR.resolve()}:{env['PATH']}"
        if command in READS_DEV_MEM:
            env["ZEMBRIX_MEMORY"] = str(folder / "dos.img")
        script = command.replace(INSTALLED_FUNCTION, str(ROOT / "shell" / "mossirk.sh"))
        done = bounded.run(without_sys_time(["sh", "-c", script]), timeout=TIMEOUT, env=env, cwd=folder,
                           capture_output=True, stdin=subprocess.DEVNULL)
        return folder, done

    def test_every_example_is_in_the_table(self):
        self.assertEqual(sorted({command for _, command in page_examples()}), sorted(EXAMPLES))

    def test_each_example_does_what_its_page_says(self):
        for page, command in page_examples():
            with self.subTest(page=page, command=command):
                status, stdout, check = EXAMPLES[command]
                folder, done = self.run_example(command)
                self.assertEqual(done.returncode, status, done.stderr)
                if isinstance(stdout, str):
                    self.assertTrue(done.stdout.decode().endswith(stdout), done.stdout)
                elif stdout is not None:
                    self.assertEqual(done.stdout, stdout)
                if status == REFUSED:
                    # Refused by the system, which says why: the count itself was understood.
                    self.assertTrue(done.stderr.endswith(os.strerror(1).encode() + b"\n"), done.stderr)
                if check is not None:
                    self.assertTrue(check(folder), sorted(p.name for p in folder.iterdir()))


if __name__ == "__main__":
    unittest.main()
