"""npm packages the tests and tools run, pinned by a package.json and a
package-lock.json kept in the tree and installed by `npm ci` into a folder of
build/ the first time they are needed, then reused while the pins are the same.
npm's cache stays in that folder too, not in the user's home."""

import fcntl
import os
import shutil
import subprocess
import threading
from pathlib import Path

import bounded

PIN_FILES = ("package.json", "package-lock.json")
NPM_CI = ["ci", "--no-audit", "--no-fund", "--loglevel=error"]
_LOCK = threading.Lock()


def ensure_installed(pins, install_dir, installed, what, error=RuntimeError, env=None):
    """Installs the packages pinned in the folder `pins` into `install_dir`
    unless they are there already: the pin files copied beside them are the
    tree's and `installed()` says the package is whole. `what` names it in
    the error raised (`error`) when npm is missing or fails; `env` adds to npm's
    environment."""
    install_dir = Path(install_dir)
    wanted = {name: (Path(pins) / name).read_bytes() for name in PIN_FILES}

    def current():
        return installed() and all((install_dir / name).is_file() and (install_dir / name).read_bytes() == data
                                   for name, data in wanted.items())

    with _LOCK:
        if current():
            return
        install_dir.mkdir(parents=True, exist_ok=True)
        # Other test processes may install at the same moment: one at a time.
        with open(install_dir / ".install.lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if current():
                return
            npm = shutil.which("npm")
            if not npm:
                raise error(f"npm is not installed, to install {what} (tools/ensure-deps test installs Debian's "
                            "nodejs and npm)")
            for name, data in wanted.items():
                (install_dir / name).write_bytes(data)
            environment = dict(os.environ, npm_config_cache=str(install_dir / "npm-cache"), **(env or {}))
            try:
                done = bounded.run([npm, *NPM_CI], 600, cwd=install_dir, env=environment,
                                   stdin=subprocess.DEVNULL, capture_output=True)
            except subprocess.TimeoutExpired as expired:
                done = subprocess.CompletedProcess(expired.cmd, None, expired.stdout or b"", expired.stderr or b"")
            if done.returncode != 0 or not current():
                said = (done.stdout + done.stderr).decode(errors="replace")[-2000:]
                raise error(f"npm ci of {what} in {install_dir} failed:\n{said}")
