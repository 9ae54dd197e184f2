"""The Linux ZEMBRIX's cost in instructions against GNU strings', counted by
valgrind's callgrind (the same figure on a busy machine, unlike a wall time,
which only make bench measures): the instructions the default face takes for
each byte and line past a first quarter MiB of text, as a share of what
strings takes for the same bytes, so that start-up counts for neither."""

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
from suite_texts import HOST_DIR  # noqa: E402

TIMEOUT = 60
ZEMBRIX = str(HOST_DIR / "zembrix")
LICENSES = Path("/usr/share/common-licenses")
SIZES = (1 << 18, 1 << 19)
# make bench's budget of the default face, everywhere (doc/speed-linux.md);
# with offsets on text a result line is most of the cost, so that a line made
# twice as dear passes it.
BUDGET = 0.25
MODES = {"offsets": (["/b"], ["-t", "x"]), "no offsets": (["/b", "/o"], [])}


class Instructions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = Path(tempfile.mkdtemp(prefix="instructions-"))
        texts = b"".join(p.read_bytes() for p in sorted(LICENSES.iterdir()) if p.is_file())
        text = (texts * (SIZES[-1] // len(texts) + 1))[:SIZES[-1]]
        for size in SIZES:
            (cls.scratch / f"{size}.img").write_bytes(text[:size])

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def instructions(self, command, env=None):
        log = self.scratch / "callgrind.log"
        done = bounded.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", f"--log-file={log}",
                            *command], timeout=TIMEOUT, env=env, stdout=subprocess.DEVNULL)
        self.assertEqual(done.returncode, 0, command)
        return int(re.search(rb"Collected : (\d+)", log.read_bytes()).group(1))

    def test_the_default_face_within_its_share_of_strings_instructions(self):
        base = {k: v for k, v in os.environ.items() if k != "SUITE_MODE"}
        for mode, (switches, strings_switches) in MODES.items():
            with self.subTest(mode=mode):
                zembrix, strings = [], []
                for size in SIZES:
                    image = self.scratch / f"{size}.img"
                    zembrix.append(self.instructions([ZEMBRIX, *switches, "0", "%X" % (size - 1)],
                                                     dict(base, ZEMBRIX_MEMORY=str(image))))
                    strings.append(self.instructions(["strings", "-n", "4", *strings_switches, str(image)]))
                share = (zembrix[1] - zembrix[0]) / (strings[1] - strings[0])
                self.assertLessEqual(share, BUDGET, f"{mode}: {share:.3f} of strings' instructions")


if __name__ == "__main__":
    unittest.main()
