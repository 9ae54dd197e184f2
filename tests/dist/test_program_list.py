"""The texts that count the suite's programs or list them say what
programs.list says: the banner every program writes (its affiliation line,
which the other tests hold each program's output to), README.md, the DOS
texts as shipped, the manual pages, HACKING.md and the web page. A program
added to programs.list, or taken out, fails here until each of them says so
(most of them fill their lists and counts in from it: tools/doc_facts.py)."""

import re
import sys
import unittest
from pathlib import Path

TESTS = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(TESTS))
from suite_programs import PROGRAMS  # noqa: E402
from suite_texts import AFFILIATION, DOS_DIR, ROOT  # noqa: E402
sys.path.insert(0, str(ROOT / "tools"))
from doc_facts import MARKDOWN_MARK, fill_dos_text  # noqa: E402

NUMBER_WORDS = ("no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                "eleven", "twelve")
# A number word that counts the programs: "four programs", "Four small
# command-line utilities", "four classic tools".
COUNT = re.compile(r"\b(" + "|".join(NUMBER_WORDS) + r")\s+(?=(?:small|classic|programs\b|utilities|tools)\b)",
                   re.IGNORECASE)
DOS_NAMES = {program.dos_name for program in PROGRAMS}
LINUX_NAMES = {program.name for program in PROGRAMS}
README = ROOT / "README.md"
DOS_README = ROOT / "doc" / "README.TXT"


def read(path):
    """A document as its reader gets it: a DOS text filled in as tools/dist
    ships it, Markdown without the marks of its facts."""
    text = path.read_text(encoding="utf-8")
    if path.suffix == ".TXT":
        return fill_dos_text(text, DOS_DIR)
    return MARKDOWN_MARK.sub(lambda found: found.group(3), text) if path.suffix == ".md" else text


def texts():
    """(name, text) of every text that may count the programs."""
    yield "the banner's affiliation line", AFFILIATION.decode("cp437")
    for path in [README, ROOT / "HACKING.md", ROOT / "web" / "index.html", *sorted((ROOT / "doc").glob("*.TXT")),
                 *sorted((ROOT / "man").glob("*.1"))]:
        yield str(path.relative_to(ROOT)), read(path)


def names(pattern, text, flags=re.MULTILINE):
    return {match.group(1) for match in re.finditer(pattern, text, flags)}


class ProgramList(unittest.TestCase):
    def test_every_count_of_the_programs_is_the_list_s(self):
        expected = NUMBER_WORDS[len(PROGRAMS)]
        counted = 0
        for name, text in texts():
            for match in COUNT.finditer(text):
                counted += 1
                line = text.count("\n", 0, match.start()) + 1
                with self.subTest(name, line=line):
                    self.assertEqual(match.group(1).lower(), expected)
        # The banner, README.md and README.TXT count them at least.
        self.assertGreaterEqual(counted, 3)

    def test_every_list_of_the_programs_is_the_list(self):
        readme = read(README)
        dos_readme = read(DOS_README)
        table = re.search(r"^\| program \| what it does \|\n(.*?)\n\n", readme, re.MULTILINE | re.DOTALL).group(1)
        intro = re.search(r"utilities for MS-DOS:\n\n(.*?)\n\n", dos_readme, re.DOTALL).group(1)
        texts_sentence = re.search(r"text file of its own:\s+([^.]*(?:\.TXT[^.]*)*)\.\s", dos_readme).group(1)
        installed = re.search(r"copies the programs `make` built \(([^)]*)\)", readme).group(1)
        lists = {
            "README.md, the table of programs": (names(r"^\| ([A-Z0-9]+) \| ", table), DOS_NAMES),
            "README.md, the Linux programs make builds": (names(r"`build/host/([a-z0-9]+)`", readme), LINUX_NAMES),
            "README.md, the .COM programs make builds": (names(r"`build/dos/([A-Z0-9]+)\.COM`", readme), DOS_NAMES),
            "README.md, what make install copies": (names(r"`([a-z0-9]+)`", installed), LINUX_NAMES),
            "README.TXT, the programs and what they do": (names(r"^  ([A-Z0-9]{1,8})  +\S", intro), DOS_NAMES),
            "README.TXT, each program's text": (names(r"\b([A-Z0-9]{1,8})\.TXT", texts_sentence), DOS_NAMES),
            "README.TXT, what each needs": (names(r"^ {6}([A-Z0-9]{1,8}) +\d+ KiB$", dos_readme), DOS_NAMES),
            "README.TXT, the package's programs": (names(r"^  BIN\\([A-Z0-9]{1,8})\.COM\b", dos_readme), DOS_NAMES),
            "README.TXT, the package's texts": (names(r"^  DOC\\DOSSUITE\\([A-Z0-9]{1,8})\.TXT\b", dos_readme),
                                                DOS_NAMES | {"README", "LICENSE"}),
        }
        for where, (found, expected) in lists.items():
            with self.subTest(where):
                self.assertEqual(found, expected)


if __name__ == "__main__":
    unittest.main()
