"""The facts README.md, HACKING.md and the manual pages restate are what
their sources hold (tools/doc_facts.py names each source): the memory each
program needs from the dos build, the program lists and counts from
programs.list, the usage lines, switches and messages from the programs'
texts. A fact that changes at its source fails here until make docs has
written it into every document that marks it; the DOS texts' facts are filled
in as tools/dist ships them (test_package.py)."""

import difflib
import importlib.machinery
import importlib.util
import re
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from suite_texts import DOS_DIR, ROOT, needs_memory  # noqa: E402
sys.path.insert(0, str(ROOT / "tools"))
import doc_facts  # noqa: E402


def restated_texts():
    """The phrases of three words or more of the programs' texts, as
    tools/find-restated-texts looks for them in the tests."""
    loader = importlib.machinery.SourceFileLoader("find_restated_texts", str(ROOT / "tools" / "find-restated-texts"))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader(loader.name, loader))
    loader.exec_module(module)
    phrases, _, _ = module.marks()
    return {phrase for phrase in phrases if len(module.WORD.findall(phrase)) >= 3}


# A line of an example that starts with a prompt is what the user types.
TYPED = re.compile(r"^(?:[A-Z]:\\>|\$ |# )")


def quoted(name, text):
    """What a document quotes outside its marked facts: Markdown's code spans
    and indented lines, roff's \\(lq...\\(rq, example lines and bold phrases."""
    if name.endswith(".md"):
        text = doc_facts.MARKDOWN_MARK.sub("", text)
        found = re.findall(r"`([^`\n]+)`", text) + re.findall(r"(?m)^    (.*)$", text)
    else:
        text = doc_facts.ROFF_MARK.sub("", text)
        found = re.findall(r"\\\(lq(.*?)\\\(rq", text, re.S) + re.findall(r'(?m)^\.B[RI]? "([^"]+)"', text)
        for block in re.findall(r"(?ms)^\.EX\n(.*?)^\.EE", text):
            found += block.split("\n")
    for quote in found:
        plain = re.sub(r"\\f[BIRP]|\\&", "", quote.replace("\\-", "-").replace("\\e", "\\"))
        if not TYPED.match(plain):
            yield " ".join(plain.split())


class FilledDocuments(unittest.TestCase):
    def test_each_marked_fact_is_its_source_s(self):
        for name in doc_facts.marked_documents():
            with self.subTest(name):
                text = (ROOT / name).read_text(encoding="utf-8")
                filled = doc_facts.fill_marked(name, text, DOS_DIR)
                stale = [line for line in difflib.unified_diff(text.splitlines(), filled.splitlines(), lineterm="", n=0)
                         if line[:1] in "+-" and line[:3] not in ("+++", "---")]
                self.assertEqual(stale, [], f"{name}: its facts are not the build's: run make docs")

    def test_no_message_is_quoted_but_as_a_marked_fact(self):
        # A message a document shows is filled in from the programs' texts,
        # so that it changes there alone.
        phrases = restated_texts()
        for name in doc_facts.marked_documents():
            for quote in quoted(name, (ROOT / name).read_text(encoding="utf-8")):
                with self.subTest(name, quote=quote):
                    self.assertEqual([phrase for phrase in phrases if phrase in quote], [])

    def test_a_stale_fact_is_written_again(self):
        # The fill rewrites what stands between the marks, whatever it holds.
        stale = {
            "README.md": ("<!-- fill refusal ZEMBRIX -->`" + needs_memory("ZEMBRIX", 99).decode() + "`<!-- /fill -->",
                          "<!-- fill refusal ZEMBRIX -->`" + doc_facts.fact("refusal ZEMBRIX", DOS_DIR)[1]
                          + "`<!-- /fill -->"),
            "man/zembrix.1": ('.\\" fill memory ZEMBRIX => % KiB\n99 KiB\nmore\n.\\" /fill',
                              '.\\" fill memory ZEMBRIX => % KiB\n' + doc_facts.fact("memory ZEMBRIX", DOS_DIR)[1]
                              + ' KiB\n.\\" /fill'),
        }
        for name, (text, expected) in stale.items():
            with self.subTest(name):
                self.assertEqual(doc_facts.fill_marked(name, text, DOS_DIR), expected)

    def test_an_unknown_fact_stops_the_fill(self):
        for directive in ("memory NOSUCH", "programs nosuch", "{zembrix.NO_SUCH_TEXT}", "{dircmds.unable_to_remove}"):
            with self.subTest(directive):
                with self.assertRaises((doc_facts.FactError, ValueError)):
                    doc_facts.fill_marked("README.md", f"<!-- fill {directive} -->x<!-- /fill -->", DOS_DIR)


if __name__ == "__main__":
    unittest.main()
