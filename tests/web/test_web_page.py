"""The web page, dist/web (make web), in Debian's headless Chromium: one visit
that boots the emulated PC, types on its screen, runs a scan to a file and
every example button, and visits without WebAssembly and with a start that
dies; then what the visits saw is checked here. The site itself must be this
build's and rebuild to the same bytes."""

import datetime
import re
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent))
import bounded  # noqa: E402
import dircmds_texts  # noqa: E402
import kalvorn_texts  # noqa: E402
import web_harness  # noqa: E402
import zembrix_texts  # noqa: E402
from suite_programs import PROGRAMS  # noqa: E402
from suite_texts import DOS_DIR, ROOT  # noqa: E402
from tool_scripts import load_tool  # noqa: E402

SITE = web_harness.SITE
SCREENSHOT = ROOT / "build" / "web-screenshot.png"
SCAN = "ZEMBRIX F0000 FFFFF"                 # the system BIOS: every word fits one screen
WORDS_FILE = "WORDS.TXT"
DRIVER_SECONDS = 300
DOSBOX_X_FIRST_DAY = datetime.date(1998, 7, 24)   # every start of DOSBox-X's PC
MOVED_DAY = DOSBOX_X_FIRST_DAY + datetime.timedelta(days=30)
FOOTER = re.compile(r"^ DATE: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) \d{1,2}-[A-Z][a-z]+-\d{4} "
                    r"\d\d:\d\d:\d\d   ELAPSED: \d\d:\d\d:\d\d\.\d\d$")
SOME_FOOTER = " DATE: (the footer)"
WORD_LINE = re.compile(r"^\$[0-9A-F]{5}: ")
# What the emulator says as it dies: such console errors belong to a death.
DEATH = re.compile(r"RuntimeError|unreachable|signature mismatch|Aborted\(")


def screen_lines(text_bytes):
    """Program output (code page 437, CR LF lines) as the screen shows it."""
    text = text_bytes.decode("cp437").replace("\a", "")
    return text.split("\r\n")[:-1] if text.endswith("\r\n") else text.split("\r\n")


def shown(lines):
    """The screen's lines down to the last that holds anything, footers made one."""
    lines = [SOME_FOOTER if FOOTER.match(line) else line for line in lines or []]
    while lines and lines[-1] == "":
        lines.pop()
    return lines


class WebPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with web_harness.serve(SITE) as url, web_harness.chromium() as endpoint:
            cls.url = url
            cls.result = web_harness.drive({
                "endpoint": endpoint, "url": url, "mode": "check",
                "keyboardCommand": SCAN, "fileCommand": f"{SCAN} > {WORDS_FILE}", "fileName": WORDS_FILE,
                "screenshot": str(SCREENSHOT),
            }, timeout=DRIVER_SECONDS)
        starts = cls.result.get("ownStarts") or [s for visit in cls.result["visits"] for s in visit["starts"]]
        retried = [s["reason"] for s in starts if s["outcome"] != "ready"]
        redone = sum((cls.result.get(step) or {}).get("tries", []).count("died") for step in ("keyboard", "file"))
        print(f"\nweb page: {len(starts)} emulator start(s) for the visit, {len(retried)} of them died or "
              f"stalled and were started again {retried}; steps done again after a death: {redone}, "
              f"rounds of the examples: {cls.result.get('exampleRounds')}; the prompt "
              f"{cls.result['visits'][0]['readyMs'] if cls.result['visits'] else None} ms after navigation; "
              f"screenshot {SCREENSHOT}", file=sys.stderr)

    def setUp(self):
        self.assertIsNone(self.result["error"], "the page driver failed")

    def file_words(self):
        data = bytes(self.result["file"]["bytes"] or [])
        return [line for line in screen_lines(data) if line]

    def test_boots_and_a_scan_typed_on_the_screen_shows_the_words_it_writes_to_a_file(self):
        visit = self.result["visits"][0]
        self.assertIsNotNone(visit["readyMs"], visit["status"])
        typed = self.result["keyboard"]
        self.assertEqual(typed["tries"][-1], "done", typed)
        words = self.file_words()
        self.assertGreater(len(words), 5, "the scan to a file found (almost) nothing")
        self.assertTrue(all(WORD_LINE.match(word) for word in words), words)
        on_screen = shown(typed["lines"])
        # Every word, then the footer and the prompt: nothing lost or made up.
        self.assertEqual(on_screen[-len(words) - 4:],
                         words + ["", SOME_FOOTER, "", "C:\\>"])
        told = [f"C:\\>{SCAN} > {WORDS_FILE}"] + screen_lines(zembrix_texts.HEADER + zembrix_texts.NOTICE) \
            + ["", SOME_FOOTER, "", "C:\\>"]
        self.assertEqual(shown(self.result["file"]["lines"])[-len(told):], told)
        self.assertTrue(self.result["tabLeaves"], "Tab on the screen did not move the focus on")
        self.assertTrue(SCREENSHOT.is_file() and SCREENSHOT.stat().st_size > 10000, SCREENSHOT)

    def expected_examples(self):
        """{command: the lines from its echo to the prompt after it}; the
        examples run in the page's order, each on the state the one before left."""
        words = [line.split(": ", 1)[1] for line in self.file_words()]
        offsets = self.file_words()
        header = screen_lines(zembrix_texts.HEADER)
        footer = ["", SOME_FOOTER]
        long_words = [word for word in words if len(word) >= 8]
        dir_listing = [rf"^{name:<8} COM +{(DOS_DIR / f'{name}.COM').stat().st_size:,} "
                       for name in sorted(p.dos_name for p in PROGRAMS)]
        return {
            SCAN: ("C:\\>", header + offsets + footer, "C:\\>"),
            "ZEMBRIX /m8 /o F0000 FFFFF": ("C:\\>", header + long_words + footer, "C:\\>"),
            "ZEMBRIX": ("C:\\>", screen_lines(zembrix_texts.HEADER + zembrix_texts.HELP), "C:\\>"),
            "KALVORN +30": ("C:\\>", screen_lines(kalvorn_texts.moved(DOSBOX_X_FIRST_DAY, MOVED_DAY)), "C:\\>"),
            "KALVORN -30": ("C:\\>", screen_lines(kalvorn_texts.moved(MOVED_DAY, DOSBOX_X_FIRST_DAY)), "C:\\>"),
            "MD MYDIR": ("C:\\>", [], "C:\\>"),
            'MOSSIRK "My dir"': ("C:\\>", screen_lines(dircmds_texts.changed("MY DIR")), "C:\\MYDIR>"),
            "MOSSIRK \\": ("C:\\MYDIR>", screen_lines(dircmds_texts.changed("\\")), "C:\\>"),
            'FENDRAK "My dir"': ("C:\\>", screen_lines(dircmds_texts.removed("MY DIR")), "C:\\>"),
            "DIR": ("C:\\>", dir_listing, "C:\\>"),
            "CLS": (None, None, "C:\\>"),
        }

    def test_every_example_button_runs_its_command_and_shows_its_result(self):
        expected = self.expected_examples()
        ran = self.result["examples"]
        self.assertEqual([example["name"] for example in ran], list(expected),
                         "the page's example buttons are not the ones this test knows")
        for example in ran:
            with self.subTest(example["name"]):
                self.assertIn("lines", example, example)
                self.assertNotIn("timedOut", example)
                before, output, after = expected[example["name"]]
                on_screen = shown(example["lines"])
                if example["name"] == "CLS":
                    self.assertEqual([line for line in on_screen if line], [after])
                elif example["name"] == "DIR":
                    echo = len(on_screen) - 1 - on_screen[::-1].index(before + "DIR")
                    listing = on_screen[echo + 1:]
                    self.assertIn(" Directory of C:\\", listing)
                    for pattern in output:
                        self.assertEqual(sum(bool(re.match(pattern, line)) for line in listing), 1, pattern)
                    self.assertFalse([line for line in listing if line.startswith("MYDIR")])
                    self.assertEqual(listing[-2:], ["", after])
                else:
                    whole = [before + example["name"]] + output + ["", after]
                    self.assertEqual(on_screen[-len(whole):], whole[-len(on_screen):])

    def test_the_text_copy_is_the_screen_box_drawing_included(self):
        for example in self.result["examples"]:
            with self.subTest(example["name"]):
                self.assertEqual(shown(example["copy"].split("\n")), shown(example["lines"]))
        help_screen = self.result["examples"][2]
        self.assertEqual(help_screen["name"], "ZEMBRIX")
        # The usage box's last branch: a vertical bar, a corner and a bar.
        self.assertIn(zembrix_texts.USAGE.split(b"\r\n")[3].decode("cp437"), help_screen["copy"].split("\n"))

    def test_copy_puts_the_screen_on_the_clipboard_and_restart_starts_a_new_pc(self):
        copied = self.result["copied"]
        self.assertEqual(copied["label"], "Copied")
        self.assertEqual(copied["clipboard"], "\n".join(shown(self.result["examples"][-1]["lines"])) + "\n")
        restarted = self.result["restarted"]
        self.assertEqual([s["outcome"] for s in restarted["starts"][-2:]], ["ready", "ready"])  # a start more
        self.assertEqual(shown(restarted["lines"]), ["C:\\>"])
        self.assertEqual(restarted["status"], "Ready: the PC waits at its prompt.")

    def test_every_request_stays_on_the_server_and_the_console_stays_clean(self):
        origin = self.url.rstrip("/")
        strays = [r["url"] for r in self.result["requests"]
                  if not (r["url"].startswith(origin + "/") or r["url"].startswith(f"blob:{origin}/"))]
        self.assertEqual(strays, [])
        failed = [(r["url"], r.get("status")) for r in self.result["requests"]
                  if r["url"].startswith("http") and r.get("status") not in (200, 304)]
        self.assertEqual(failed, [])
        wasm = [r for r in self.result["requests"] if r["url"].endswith("/wdosbox-x.wasm") and r["visit"] == 1]
        self.assertEqual([(r["status"], r["encoding"]) for r in wasm], [(200, "br")])
        # Errors come only with a death of the emulator, which the page then
        # records; none otherwise.
        deaths = [s for v in self.result["visits"] for s in v["starts"] if s["outcome"] == "dead"]
        errors = [e["text"] for e in self.result["console"]
                  if not (deaths and DEATH.search(e["text"]))]
        self.assertEqual(errors, [])

    def test_the_page_starts_the_emulator_again_when_it_dies(self):
        after = self.result["afterDeath"]
        self.assertRegex(after["status"], r"died \(Uncaught RuntimeError: unreachable.*starting it again")
        self.assertEqual([s["outcome"] for s in after["starts"][-2:]], ["dead", "ready"])
        self.assertEqual(shown(after["lines"]), ["C:\\>"])
        boot = self.result["bootDeath"]
        self.assertEqual([s["outcome"] for s in boot["starts"]], ["dead", "ready"])
        self.assertRegex(boot["status"], r"^Ready after 2 starts")
        self.assertEqual(shown(boot["lines"]), ["C:\\>"])

    def test_without_webassembly_the_page_offers_the_downloads(self):
        bare = self.result["noWasm"]
        self.assertTrue(bare["machineHidden"])
        self.assertIn("needs WebAssembly", bare["text"])
        self.assertEqual([(link["name"], link["href"], link["status"]) for link in bare["links"]],
                         [("DOSSUITE.ZIP", "download/DOSSUITE.ZIP", 200), ("SUITE.IMG", "download/SUITE.IMG", 200)])
        self.assertFalse([r for r in self.result["requests"] if r["visit"] == 2 and "/emulator/" in r["url"]])

    def test_the_programs_table_has_the_readme_words(self):
        readme = (ROOT / "README.md").read_text(encoding="utf-8")
        rows = re.search(r"^\| program \| what it does \|\n\|[-|]+\|\n((?:\|.*\|\n)+)", readme, re.M).group(1)
        expected = [[cell.strip().replace("`", "") for cell in row.strip("|").split("|")]
                    for row in rows.splitlines()]
        self.assertEqual(self.result["table"], expected)


class WebSiteTest(unittest.TestCase):
    def test_the_site_holds_this_build_and_rebuilds_to_the_same_bytes_and_dates(self):
        for program in PROGRAMS:
            self.assertEqual((SITE / "dos" / f"{program.dos_name}.COM").read_bytes(),
                             (DOS_DIR / f"{program.dos_name}.COM").read_bytes(), "dist/web is stale: make web")
        with tempfile.TemporaryDirectory(prefix="web-again-") as again:
            done = bounded.run([sys.executable, str(ROOT / "tools" / "web"), str(DOS_DIR), str(ROOT / "dist"),
                                str(Path(again) / "web")], timeout=600, capture_output=True)
            self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))

            def tree(folder):
                return {str(p.relative_to(folder)): (p.read_bytes() if p.is_file() else None, p.stat().st_mtime)
                        for p in sorted(Path(folder).rglob("*"))}
            first, second = tree(SITE), tree(Path(again) / "web")
            self.assertEqual(sorted(first), sorted(second))
            self.assertEqual([name for name in first if first[name] != second[name]], [])
        for name in ("wdosbox-x.wasm", "wdosbox-x.js", "emulators.js", "index.html"):
            self.assertTrue((SITE / "emulator" / name).is_file() or (SITE / name).is_file())
        self.assertTrue((SITE / "emulator" / "wdosbox-x.wasm.br").is_file())
        self.assertIn("GNU GENERAL PUBLIC LICENSE", (SITE / "emulator" / "LICENSE.txt").read_text())

    def test_a_file_not_the_pinned_one_stops_the_build(self):
        web = load_tool("web", "suite_web")
        with tempfile.TemporaryDirectory(prefix="web-hash-") as work:
            web.HASHES = Path(work) / "emulator.sha256"
            pinned = (ROOT / "web" / "emulator.sha256").read_text()
            web.HASHES.write_text(pinned.replace(pinned[:64], "0" * 64, 1))
            with self.assertRaisesRegex(web.WebError, r"dist/emulators.js: sha256 .* holds 0{64}: "
                                                      r"not the pinned package's file"):
                web.verified_emulator()


if __name__ == "__main__":
    unittest.main()
