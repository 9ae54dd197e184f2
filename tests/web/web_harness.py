"""The web page (dist/web, `make web`) in Debian's headless Chromium, for its
test and for `make web-bench`.

serve(folder) -> context manager giving the page's URL: tools/serve-web on
    127.0.0.1 at a free port, with the brotli and gzip copies beside the files.
chromium() -> context manager giving the DevTools WebSocket URL of a headless
    /usr/bin/chromium with a profile of its own in a scratch folder.
drive(job, timeout) -> the result page_driver.js wrote: puppeteer-core
    and axe-core, which judges the page's accessibility in it (pinned by
    package.json and package-lock.json here, installed by npm ci
    into build/web-test the first time, no browser downloaded) connected to
    that browser. See page_driver.js for the job and the result.
site_sizes(folder, paths) -> (raw, brotli, gzip): the bytes of those files of
    the site, as they are and as their compressed copies (a file without one
    goes as it is).

The server and the browser each run in a process group of their own
(tests/bounded.py), with a time limit for getting ready; leaving the context
kills the whole group, every child of the browser with it.
"""

import contextlib
import json
import select
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
TESTS = HERE.parent
ROOT = TESTS.parent
sys.path.insert(0, str(TESTS))
import bounded  # noqa: E402
from npm_pinned import ensure_installed  # noqa: E402

SITE = ROOT / "dist" / "web"
SERVER = ROOT / "tools" / "serve-web"
DRIVER = HERE / "page_driver.js"
INSTALL_DIR = ROOT / "build" / "web-test"
CHROMIUM = "/usr/bin/chromium"
READY_SECONDS = 30

# What the browser runs without: everything that would reach out of this
# machine on its own, and the sandbox, which root may not have.
CHROMIUM_FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--remote-debugging-port=0",
    "--no-first-run", "--no-default-browser-check", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--disable-extensions", "--disable-default-apps",
    "--disable-breakpad", "--disable-domain-reliability", "--disable-client-side-phishing-detection",
    "--metrics-recording-only", "--mute-audio", "--password-store=basic", "--use-mock-keychain",
    "--disable-features=Translate,MediaRouter,OptimizationHints,AutofillServerCommunication",
]


class WebHarnessError(RuntimeError):
    pass


def _node():
    path = shutil.which("node") or shutil.which("nodejs")
    if not path:
        raise WebHarnessError("Node is not installed (tools/ensure-deps test installs Debian's nodejs and npm)")
    return path


def ensure_puppeteer(install_dir=INSTALL_DIR):
    """The folder of the pinned puppeteer-core, installed by npm ci the first time."""
    module = Path(install_dir) / "node_modules" / "puppeteer-core"
    # No browser of its own: the test drives Debian's.
    no_browser = {"PUPPETEER_SKIP_DOWNLOAD": "1", "PUPPETEER_SKIP_CHROME_DOWNLOAD": "1",
                  "PUPPETEER_SKIP_CHROME_HEADLESS_SHELL_DOWNLOAD": "1"}
    axe = Path(install_dir) / "node_modules" / "axe-core" / "axe.min.js"
    ensure_installed(HERE, install_dir, lambda: (module / "package.json").is_file() and axe.is_file(),
                     "puppeteer-core and axe-core", WebHarnessError, no_browser)
    return module


def _first_line(proc, seconds):
    """The first line proc writes on its standard output, within seconds."""
    deadline = time.monotonic() + seconds
    line = b""
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([proc.stdout], [], [], left)[0]:
            raise WebHarnessError(f"{proc.args[0]} said nothing within {seconds} s")
        byte = proc.stdout.read(1)
        if not byte:
            raise WebHarnessError(f"{' '.join(map(str, proc.args))} ended with {proc.wait()}: {line!r}")
        line += byte
    return line.decode()


@contextlib.contextmanager
def _group(argv, **arguments):
    proc = bounded.start(argv, **arguments)
    try:
        yield proc
    finally:
        bounded.kill_group(proc)
        proc.wait()
        for stream in (proc.stdout, proc.stderr):
            if stream:
                stream.close()


@contextlib.contextmanager
def serve(folder=SITE):
    if not (Path(folder) / "index.html").is_file():
        raise WebHarnessError(f"{folder} holds no web page: make web first")
    with _group([sys.executable, str(SERVER), "--port", "0", str(folder)],
                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, bufsize=0) as proc:
        line = _first_line(proc, READY_SECONDS)
        yield line.split(" at ", 1)[1].strip()


@contextlib.contextmanager
def chromium():
    if not Path(CHROMIUM).exists():
        raise WebHarnessError(f"{CHROMIUM} is missing (tools/ensure-deps test installs Debian's chromium)")
    profile = Path(tempfile.mkdtemp(prefix="web-chromium-"))
    try:
        with _group([CHROMIUM, *CHROMIUM_FLAGS, f"--user-data-dir={profile}", "about:blank"],
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL) as proc:
            # The browser names its DevTools port and path in this file once it listens.
            active = profile / "DevToolsActivePort"
            deadline = time.monotonic() + READY_SECONDS
            while True:
                lines = active.read_text().split("\n") if active.is_file() else []
                if len(lines) >= 2 and lines[0].strip() and lines[1].strip():
                    break
                if proc.poll() is not None:
                    raise WebHarnessError(f"chromium ended with {proc.returncode} before it listened")
                if time.monotonic() > deadline:
                    raise WebHarnessError(f"chromium did not listen within {READY_SECONDS} s")
                time.sleep(0.05)
            yield f"ws://127.0.0.1:{lines[0].strip()}{lines[1].strip()}"
    finally:
        shutil.rmtree(profile, ignore_errors=True)


def drive(job, timeout):
    """Runs page_driver.js on job (the module is filled in); its result."""
    module = ensure_puppeteer()
    work = Path(tempfile.mkdtemp(prefix="web-driver-"))
    try:
        (work / "job.json").write_text(json.dumps(dict(job, module=str(module))))
        try:
            done = bounded.run([_node(), str(DRIVER), str(work / "job.json"), str(work / "result.json")],
                               timeout=timeout, capture_output=True)
        except subprocess.TimeoutExpired:
            raise WebHarnessError(f"the page driver did not end within {timeout} s")
        if not (work / "result.json").is_file():
            raise WebHarnessError(f"the page driver ended with {done.returncode} and no result:\n"
                                  f"{(done.stdout + done.stderr).decode(errors='replace')}")
        return json.loads((work / "result.json").read_text())
    finally:
        shutil.rmtree(work, ignore_errors=True)


def site_sizes(folder, paths):
    folder = Path(folder)
    raw = brotli = gzip = 0
    for path in paths:
        file = folder / path
        size = file.stat().st_size
        raw += size
        for suffix, add in ((".br", "brotli"), (".gz", "gzip")):
            copy = file.with_name(file.name + suffix)
            copied = copy.stat().st_size if copy.is_file() else size
            if add == "brotli":
                brotli += copied
            else:
                gzip += copied
    return raw, brotli, gzip
