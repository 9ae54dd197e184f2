"""The Linux ZEMBRIX's cost in instructions against GNU strings', counted by
valgrind's callgrind (the same figure on a busy machine, unlike a wall time,
which only make bench measures): the instructions the default face takes for
each byte and line past a first part of an image (a quarter MiB of text, the
first 64 KiB of a PC's megabyte), as a share of what strings takes for the
same bytes, so that start-up counts for neither."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TESTS = Path(__file__).resolve().parent.parent
sys.path[:0] = [str(TESTS), str(TESTS / "dosbox")]
import bounded  # noqa: E402
from memdump import dump_dosbox_memory  # noqa: E402
from suite_texts import HOST_DIR  # noqa: E402

TIMEOUT = 60
ZEMBRIX = str(HOST_DIR / "zembrix")
LICENSES = Path("/usr/share/common-licenses")
SEABIOS = Path("/usr/share/seabios")
# The two sizes of each image whose difference is measured, and make bench's
# budgets of the default face in each mode (doc/speed-linux.md). With offsets
# on text a result line is most of the cost; on a PC's megabyte, mostly runs
# of bytes outside every word, the passage between words is.
IMAGES = {"text": ((1 << 18, 1 << 19), {"offsets": 0.20, "no offsets": 0.20}),
          "pc": ((1 << 16, 1 << 20), {"offsets": 0.06, "no offsets": 0.06})}
MODES = {"offsets": (["/b"], ["-t", "x"]), "no offsets": (["/b", "/o"], [])}


class Instructions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = Path(tempfile.mkdtemp(prefix="instructions-"))
        texts = b"".join(p.read_bytes() for p in sorted(LICENSES.iterdir()) if p.is_file())
        # make bench's PC: DOSBox's low memory, the VGA BIOS and the system BIOS.
        vga = (SEABIOS / "vgabios-stdvga.bin").read_bytes()
        system = (SEABIOS / "bios-256k.bin").read_bytes()[-0x20000:]
        pc = dump_dosbox_memory()[:0xC0000] + vga + b"\xff" * (0x20000 - len(vga)) + system
        contents = {"text": (texts * ((1 << 19) // len(texts) + 1)), "pc": pc}
        for name, ((small, large), _) in IMAGES.items():
            for size in (small, large):
                (cls.scratch / f"{name}-{size}.img").write_bytes(contents[name][:size])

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
        for name, (sizes, budgets) in IMAGES.items():
            for mode, (switches, strings_switches) in MODES.items():
                with self.subTest(image=name, mode=mode):
                    zembrix, strings = [], []
                    for size in sizes:
                        image = self.scratch / f"{name}-{size}.img"
                        zembrix.append(self.instructions([ZEMBRIX, *switches, "0", "%X" % (size - 1)],
                                                         dict(base, ZEMBRIX_MEMORY=str(image))))
                        strings.append(self.instructions(["strings", "-n", "4", *strings_switches, str(image)]))
                    share = (zembrix[1] - zembrix[0]) / (strings[1] - strings[0])
                    self.assertLessEqual(share, budgets[mode], f"{name}, {mode}: {share:.3f} of strings' instructions")

if __name__ == "__main__":
    unittest.main()
