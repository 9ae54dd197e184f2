"""The web page, dist/web (make web), in Debian's headless Chromium: one visit
that boots the emulated PC, types on its screen, runs a scan to a file and
every example button, and visits without WebAssembly and with a start that
dies; then what the visits saw is checked here. The site itself must be this
build's and rebuild to the same bytes."""

import datetime
import http.client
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
# The queue's visit: clicked and submitted while the page loads, then at once.
LOADING_BURST = [("click", "KALVORN +30"), ("form", "echo one"), ("click", "DIR")]
BURST = [("click", "KALVORN -30"), ("form", "echo two"), ("form", "echo three"), ("click", "MD MYDIR"),
         ("click", "CLS"), ("form", "echo four")]
PHONE_COMMAND = "echo phone"
# What each command of the bursts shows after its echo (a row of it).
BURST_SHOWS = {
    # KALVORN's: the last line it prints (the test fills them in).
    "DIR": " Directory of C:\\",
    "echo one": "one", "echo two": "two", "echo three": "three", "echo four": "four",
}
WRONG_COMMAND = re.compile(r"Bad command|Illegal command")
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
                "loadingBurst": LOADING_BURST, "burst": BURST, "phoneCommand": PHONE_COMMAND,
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
        # The programs carry the day the PC's clock starts on, not the host's today.
        dir_listing = [rf"^{name:<8} COM +{(DOS_DIR / f'{name}.COM').stat().st_size:,} "
                       rf"{DOSBOX_X_FIRST_DAY:%m/%d/%Y} "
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

    def test_a_screen_reader_is_told_each_line_of_a_scan_once_and_the_copy_is_read_from_whole_frames(self):
        told = [line for text in self.result["keyboard"]["announced"] for line in text.split("\n")]
        words = self.file_words()
        for word in words:
            self.assertEqual(told.count(word), 1, (word, told))
        # Of the scan: its echo, header, words and footer, not the screen again.
        self.assertLess(len(told), len(words) + 20, told)
        # A reading stands once it has stood 40 ms; one with a cell no glyph
        # matches only after 300 ms; the text before it stays meanwhile.
        self.assertEqual(self.result["wholeText"], [False, True, False, False, True, False, False, True])
        readings = self.result["queue"]["readings"]
        self.assertFalse([row for lines in readings for row in lines if "\ufffd" in row])

    def test_commands_clicked_while_loading_and_in_a_burst_run_whole_in_order(self):
        queue = self.result["queue"]
        loading = queue["whileLoading"]
        self.assertFalse(loading["ready"], "the page was ready before the test clicked: nothing was queued")
        self.assertEqual(loading["queue"], "Waiting to be typed once the PC is ready: KALVORN +30, echo one, DIR")
        self.assertIn("Waiting to be typed, each once the command before it has ended:", queue["burstQueue"])
        if [s for s in queue["starts"] if s["outcome"] != "ready"]:
            self.skipTest(f"the emulator died during the queue's visit: {queue['starts']}")
        shows = dict(BURST_SHOWS)
        for command, (day, to) in (("KALVORN +30", (DOSBOX_X_FIRST_DAY, MOVED_DAY)),
                                   ("KALVORN -30", (MOVED_DAY, DOSBOX_X_FIRST_DAY))):
            shows[command] = [line for line in screen_lines(kalvorn_texts.moved(day, to)) if line][-1]
        rows = [row for lines in queue["readings"] for row in lines]
        self.assertFalse([row for row in rows if WRONG_COMMAND.search(row)])
        firsts = []
        for _, command in LOADING_BURST + BURST:
            if command == "CLS":
                continue   # it clears its own echo at once: the screen after it shows it ran
            echo = "C:\\>" + command
            with self.subTest(command):
                at = [i for i, lines in enumerate(queue["readings"]) if echo in lines]
                self.assertTrue(at, f"{echo!r} never on the screen")
                firsts.append(at[0])
                if command in shows:
                    after = [row for lines in queue["readings"][at[0]:] for row in lines]
                    self.assertIn(shows[command], after)
        self.assertEqual(firsts, sorted(firsts), "the commands ran out of order")
        self.assertEqual([line for line in shown(queue["afterBurst"])][-4:], ["C:\\>echo four", "four", "", "C:\\>"])
        self.assertLessEqual(len(shown(queue["afterBurst"])), 5, "CLS did not clear the screen")

    def test_80_columns_fit_a_wide_window_and_a_phone_shows_the_screen_and_the_field(self):
        wide = self.result["queue"]["wide"]
        self.assertLessEqual(wide["scrollWidth"], wide["clientWidth"], wide)
        self.assertGreaterEqual(wide["fontPx"], 12, wide)
        phone = self.result["queue"]["phone"]
        self.assertLessEqual(phone["pageWidth"], 390, phone)            # the page does not scroll sideways
        self.assertGreaterEqual(phone["columnPx"], 8, phone)            # the DOS text readable
        self.assertGreaterEqual(phone["copyFontPx"], 12, phone)
        self.assertGreaterEqual(phone["fieldWidth"], 150, phone)
        self.assertLess(phone["fieldTop"] - phone["screenBottom"], 120, phone)  # the field right under it
        self.assertLessEqual(phone["fieldBottom"], 844, phone)          # both in one view
        self.assertEqual(shown(phone["lines"])[-4:], ["C:\\>" + PHONE_COMMAND, "phone", "", "C:\\>"])

    def test_no_axe_violation_in_either_colour_scheme_nor_on_a_phone(self):
        queue = self.result["queue"]
        for view, violations in queue["axe"].items():
            with self.subTest(view):
                self.assertEqual(violations, [])
        for scheme, measured in queue["contrast"].items():
            with self.subTest(scheme):
                self.assertGreaterEqual(measured["status"], 4.5, measured)
                self.assertGreaterEqual(measured["note"], 4.5, measured)
                self.assertGreaterEqual(measured["outline"], 3, measured)
                self.assertNotEqual(measured["outlineStyle"], "none", measured)
                self.assertFalse(measured["fieldIsPage"], measured)
                self.assertGreaterEqual(measured["boxEdge"], 3, measured)

    def test_restart_needs_no_network(self):
        offline = self.result["queue"]["offline"]
        self.assertTrue(offline["ready"], offline["status"])
        self.assertEqual(shown(offline["lines"]), ["C:\\>"])
        self.assertEqual(offline["requests"], [], "Restart asked the network")

    def test_the_programs_table_has_the_readme_words(self):
        readme = (ROOT / "README.md").read_text(encoding="utf-8")
        rows = re.search(r"^\| program \| what it does \|\n\|[-|]+\|\n((?:\|.*\|\n)+)", readme, re.M).group(1)
        expected = [[cell.strip().replace("`", "") for cell in row.strip("|").split("|")]
                    for row in rows.splitlines()]
        self.assertEqual(self.result["table"], expected)


class WebSiteTest(unittest.TestCase):
    def test_the_policy_allows_webassembly_not_eval(self):
        policy = re.search(r'http-equiv="Content-Security-Policy" content="([^"]+)"',
                           (SITE / "index.html").read_text()).group(1)
        script = re.search(r"script-src ([^;]+)", policy).group(1).split()
        self.assertEqual(script, ["'self'", "'wasm-unsafe-eval'"])

    def test_the_server_answers_a_malformed_accept_encoding(self):
        plain = (SITE / "index.html").read_bytes()
        with web_harness.serve(SITE) as url:
            host, port = url.split("//")[1].rstrip("/").split(":")
            for header, coding in (("gzip;q=abc", None), ("br;q=x, gzip", "gzip"), ("br;q=0, gzip;q=0.5", "gzip"),
                                   ("gzip, br", "br"), ("", None)):
                with self.subTest(header):
                    connection = http.client.HTTPConnection(host, int(port), timeout=10)
                    try:
                        connection.request("GET", "/index.html", headers={"Accept-Encoding": header})
                        answer = connection.getresponse()
                        body = answer.read()
                    finally:
                        connection.close()
                    self.assertEqual(answer.status, 200)
                    self.assertEqual(answer.getheader("Content-Encoding"), coding)
                    if coding is None:
                        self.assertEqual(body, plain)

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
