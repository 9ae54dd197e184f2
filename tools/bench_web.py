#!/usr/bin/env python3
"""Measures the web page (dist/web, make web) in headless Chromium, served by
tools/serve-web on 127.0.0.1: RUNS first visits (a fresh profile each, so
nothing is cached), each timing

  the prompt      from the navigation to the shell's C:\\> on the screen
                  (performance.now() when the page saw it), and
  the scan        from a click of the example button ZEMBRIX F0000 FFFFF
                  to the first moment of the screen that ends its output at
                  the next prompt,

and counting the emulator's starts that died or stalled and were started
again; then the bytes a first visit fetches, as the files are and as their
brotli and gzip copies (what a server that sends them transfers, headers
aside). A picture of the page after the last scan goes to
build/web-screenshot.png. The table goes to standard output and
build/bench/web.txt.

Usage: tools/bench_web.py [RUNS]      (default 10)
"""

import datetime
import statistics
import sys
from pathlib import Path
from urllib.parse import urlparse

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests" / "web"))
import web_harness  # noqa: E402

BUTTON = "ZEMBRIX F0000 FFFFF"
SCREENSHOT = ROOT / "build" / "web-screenshot.png"
OUT = ROOT / "build" / "bench" / "web.txt"
GOALS_MS = {"prompt": 2000, "scan": 1000}


def spread(values):
    if not values:
        return "none"
    return (f"median {statistics.median(values):.0f}, min {min(values):.0f}, max {max(values):.0f} "
            f"(each: {', '.join(f'{v:.0f}' for v in values)})")


def main(argv):
    runs = int(argv[1]) if len(argv) > 1 else 10
    with web_harness.serve() as url, web_harness.chromium() as endpoint:
        result = web_harness.drive({"endpoint": endpoint, "url": url, "mode": "bench", "runs": runs,
                                    "benchButton": BUTTON, "screenshot": str(SCREENSHOT)},
                                   timeout=60 + 30 * runs)
    if result["error"]:
        print(f"bench_web: the page driver failed: {result['error']}", file=sys.stderr)
        return 1
    prompts = [run["readyMs"] for run in result["runs"] if run["readyMs"] is not None]
    scans = [run["buttonMs"] for run in result["runs"] if run.get("buttonMs") is not None]
    starts = [start for run in result["runs"] for start in run["starts"]]
    retried = [start for start in starts if start["outcome"] != "ready"]
    stepped = sum(run.get("buttonTries", []).count("died") for run in result["runs"])
    first = sorted({urlparse(r["url"]).path.lstrip("/") or "index.html" for r in result["requests"]
                    if r["visit"] == 1 and r["url"].startswith("http") and r.get("status") == 200})
    raw, brotli, gzip = web_harness.site_sizes(web_harness.SITE, first)
    lines = [
        f"The web page in headless Chromium ({datetime.date.today()}), {runs} first visits, served from "
        f"127.0.0.1 by tools/serve-web:",
        "",
        f"prompt after navigation, ms: {spread(prompts)}; goal {GOALS_MS['prompt']}: "
        f"{sum(v <= GOALS_MS['prompt'] for v in prompts)} of {runs} within it",
        f"{BUTTON} output after its button, ms: {spread(scans)}; goal {GOALS_MS['scan']}: "
        f"{sum(v <= GOALS_MS['scan'] for v in scans)} of {runs} within it",
        f"emulator starts: {len(starts)} for {runs} visits; died or stalled and started again: "
        f"{len(retried)} {[start['reason'] for start in retried]}; scans the emulator died in: {stepped}",
        f"a first visit fetches {len(first)} files: {raw:,} bytes as they are, {brotli:,} with brotli, "
        f"{gzip:,} with gzip",
        f"screenshot after the last scan: {SCREENSHOT}",
    ]
    text = "\n".join(lines) + "\n"
    OUT.parent.mkdir(parents=True, exist_ok=True)
    OUT.write_text(text)
    print(text, end="")
    return 0 if len(prompts) == runs and len(scans) == runs else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
