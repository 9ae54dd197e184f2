"""The dos build under the faults DOS users meet and DOSBox never raises:
Ctrl-C during a run, a critical error (a drive not ready) during a request, at
whichever DOS version the program is told, and a start with no environment.

RAISE.COM (raise.S) raises them as MS-DOS would: it hooks INT 21h for the
program, counts its requests (of one function and handle, /F), and at the K-th
calls the program's INT 23h vector (/C) or, from the K-th on, its INT 24h vector
(/E) with the kind of error, the drive and the code, acting on the answer as
MS-DOS does: Fail only on 3.10 or later and where the error allows it, Abort
ends the program (RAISE's exit code 253); with /S a failed write comes back as
FreeDOS gives it, short and without the carry. /V tells the program a DOS version,
/Z starts it with 0 as its environment's segment. All of it runs in one
DOSBox start."""

import re
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from dircmds_texts import FENDRAK_NT_STOP, not_changed, removed  # noqa: E402
from dosmachine import DOSBOX, DosCase, bin_files, run  # noqa: E402
from suite_texts import DOS_DIR, lines, split_runtime_error  # noqa: E402
from zembrix_texts import HEADER  # noqa: E402

HERE = Path(__file__).resolve().parent

BREAK = 255
OFFSET = re.compile(rb"\$[0-9A-F]{5}: ")
SCAN = "F0000 FFFFF"        # the BIOS: ROM, the same words in every run
FEW_WORDS = "FE000 FE07F"   # the BIOS copyright area: less than one buffer of 128 bytes

# Ctrl-C at the start of the K-th write of the results (handle 1): each result
# line is handed to DOS at its offset, so the K-th write ends with the K-th.
BREAK_IN_WRITES = (1, 2, 7)
# Ctrl-C at the start of ZEMBRIX's second console write (handle 5): its banner's
# title, after the empty line before it.
BREAK_IN_CONSOLE_WRITE = 2
# Ctrl-C in MOSSIRK D:\SUB: at its first change of directory (the drive is
# switched by then), at its second request for the current drive (the check
# right after the switch), at its second write to standard output (the first
# takes the banner's first 128 bytes; the second comes after the change, which
# then stays).
MOSSIRK_BREAKS = {"mossirk_break_at_change": ("/F:3B /C:1", b"C:\\\r\n"),
                  "mossirk_break_at_check": ("/F:19 /C:2", b"C:\\\r\n"),
                  "mossirk_break_when_done": ("/F:40,1 /C:2", b"D:\\SUB\r\n")}

# The critical error: (DOS version for /V or None for DOSBox's own 5.0, AH, the
# error code, how the program's handler must answer, RAISE's other options).
# AH 3Fh: a write in the data area, Fail, Retry and Ignore allowed; 37h the same
# without Fail; 07h as MS-DOS 2 gives it, with no allowed actions. /S: the
# failed write comes back as FreeDOS gives it, short and with no carry.
CRITICAL = {
    "dos_5": (None, 0x3F, 0x00, "fail", ""),
    "dos_3_30": ("3,1E", 0x3F, 0x02, "fail", ""),
    "dos_3_10": ("3,A", 0x3F, 0x0A, "fail", ""),
    "dos_3_30_no_fail": ("3,1E", 0x37, 0x02, "back to the program", ""),
    "dos_3_00": ("3,0", 0x3F, 0x02, "back to the program", ""),
    "dos_2_11": ("2,B", 0x07, 0x02, "back to the program", ""),
    "freedos_short_count": ("7,A", 0x3F, 0x02, "fail", " /S"),
}
DRIVE_D = 3
# A: not ready while its directory is read: AH 3Ch, a read of the root, all allowed.
MOSSIRK_VERSIONS = {"mossirk_dos_5": None, "mossirk_dos_2_11": "2,B"}


def raised(options, command):
    program, _, tail = command.partition(" ")
    return f"RAISE {options} C:\\BIN\\{program}.COM {tail}".rstrip()


def cases():
    found = [DosCase("scan", f"ZEMBRIX {SCAN}", capture_screen=True),
             DosCase("few_words", f"ZEMBRIX /o {FEW_WORDS}", capture_screen=True)]
    found += [DosCase(f"break_in_write_{k}", raised(f"/F:40,1 /C:{k:X}", f"ZEMBRIX {SCAN}"), capture_screen=True)
              for k in BREAK_IN_WRITES]
    # With MS-DOS 4.0's "^C" CR LF put into the file first.
    found += [DosCase(f"break_in_write_{k}_echoed", raised(f"/F:40,1 /C:{k:X} /K", f"ZEMBRIX {SCAN}"))
              for k in BREAK_IN_WRITES]
    # The closing part begins where ZEMBRIX asks DOS a second time what its
    # standard output is; with BREAK OFF DOS takes the key at the console
    # write that follows, with BREAK ON already there.
    found.append(DosCase("break_at_closing", raised("/F:44,1 /C:2", f"ZEMBRIX /o {FEW_WORDS}"), capture_screen=True))
    found.append(DosCase("break_in_console_write", raised(f"/F:40,5 /C:{BREAK_IN_CONSOLE_WRITE}", f"ZEMBRIX {SCAN}"),
                         capture_screen=True))
    found += [DosCase(name, raised(options, "MOSSIRK D:\\SUB"), after=["cd"])
              for name, (options, _) in MOSSIRK_BREAKS.items()]
    for name, (version, ah, code, _, more) in CRITICAL.items():
        told = f"/V:{version} " if version else ""
        found.append(DosCase(name, raised(f"{told}/F:40,1 /E:1,{ah:02X}{DRIVE_D:02X},{code:X}{more}", "FENDRAK OLD"),
                             capture_screen=True, after=["dir /b /ad"]))
    for name, version in MOSSIRK_VERSIONS.items():
        told = f"/V:{version} " if version else ""
        found.append(DosCase(name, raised(f"{told}/F:3B /E:1,3C00,2", "MOSSIRK A:\\SUB"), after=["cd"]))
    nt = {"OS": "Windows_NT"}
    found += [
        DosCase("with_environment", raised("", "FENDRAK OLD"), env=nt, after=["dir /b /ad"]),
        DosCase("no_environment", raised("/Z", "FENDRAK OLD"), env=nt, after=["dir /b /ad"]),
        DosCase("usage", "RAISE /Q C:\\BIN\\FENDRAK.COM", capture_screen=True),
    ]
    return found


class Interruptions(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.drive_d = tempfile.TemporaryDirectory()
        (Path(cls.drive_d.name) / "SUB").mkdir()
        cls.r = run(DOSBOX, cases(), DOS_DIR, extra_drives={"D": cls.drive_d.name},
                    c_drive_files={"OLD": None, **bin_files(HERE / "raise.S")})

    @classmethod
    def tearDownClass(cls):
        cls.drive_d.cleanup()

    def test_ctrl_c_in_a_write_of_the_results_leaves_whole_lines_and_ends_with_255(self):
        # The K-th write holds the K-th offset, whose word never comes: the
        # file ends with the line before it, without the break's echo.
        whole = self.r["scan"].stdout
        starts = [m.start() for m in OFFSET.finditer(whole)]
        self.assertGreater(len(starts), max(BREAK_IN_WRITES))
        for k in BREAK_IN_WRITES:
            with self.subTest(k=k):
                result = self.r[f"break_in_write_{k}"]
                self.assertEqual(result.exit_code, BREAK)
                self.assertEqual(result.stdout, whole[:starts[k - 1]])
                self.assertEqual(result.screen, result.screen_after(HEADER).lines)
                echoed = self.r[f"break_in_write_{k}_echoed"]
                self.assertEqual((echoed.exit_code, echoed.stdout), (BREAK, whole[:starts[k - 1]]))

    def test_ctrl_c_in_a_console_write_writes_it_first(self):
        result = self.r["break_in_console_write"]
        self.assertEqual(result.exit_code, BREAK)
        self.assertTrue(HEADER.startswith(b"\r\nZEMBRIX"))
        self.assertEqual(result.screen, result.screen_after(b"\r\nZEMBRIX").lines)
        self.assertEqual(result.stdout, b"")

    def test_ctrl_c_before_mossirk_has_changed_directory_leaves_the_drive_as_it_was(self):
        for name, (_, where) in MOSSIRK_BREAKS.items():
            with self.subTest(name):
                result = self.r[name]
                self.assertEqual(result.exit_code, BREAK)
                self.assertEqual(result.after, [where])

    def test_ctrl_c_as_the_closing_lines_begin_finds_every_result_in_its_file(self):
        result = self.r["break_at_closing"]
        self.assertEqual(result.exit_code, BREAK)
        self.assertEqual(result.stdout, self.r["few_words"].stdout)
        self.assertIn(b"COPYRIGHT\r\n", result.stdout)
        self.assertEqual(result.screen, result.screen_after(HEADER).lines)

    def test_a_critical_error_fails_the_write_on_every_dos_version(self):
        # Fail where DOS allows it, else straight back to the program; either
        # way the write failed (with the carry set, or short with none), the
        # report (which standard output cannot take either) is on the screen,
        # 150 plus the code is the exit code, and FENDRAK has removed nothing.
        # An Abort would end with RAISE's 253.
        for name, (_, _, code, _, _) in CRITICAL.items():
            with self.subTest(name):
                result = self.r[name]
                self.assertEqual(result.exit_code, 150 + code)
                self.assertEqual(result.stdout, b"")
                shown = [line for line in result.screen if line]
                self.assertEqual(len(shown), 1, result.screen)
                self.assertEqual(split_runtime_error(lines(shown[0])), (b"", 150 + code))
                self.assertIn(b"OLD\r\n", result.after[0])

    def test_a_drive_not_ready_leaves_mossirk_where_it_was(self):
        for name in MOSSIRK_VERSIONS:
            with self.subTest(name):
                result = self.r[name]
                self.assertEqual(result.exit_code, 0)
                self.assertEqual(result.stdout, not_changed("A:\\SUB"))
                self.assertEqual(result.after, [b"C:\\\r\n"])

    def test_no_environment_is_an_empty_one(self):
        # RAISE hands the program a copy of its environment, OS=Windows_NT in
        # it; with /Z the program has none, and segment 0 (which then holds
        # "OS=Windows_NT" too) is not read as one.
        with_environment = self.r["with_environment"]
        self.assertEqual(with_environment.stdout, FENDRAK_NT_STOP)
        self.assertIn(b"OLD\r\n", with_environment.after[0])
        no_environment = self.r["no_environment"]
        self.assertEqual(no_environment.stdout, removed("OLD"))
        self.assertNotIn(b"OLD\r\n", no_environment.after[0])
        self.assertEqual((with_environment.exit_code, no_environment.exit_code), (0, 0))

    def test_the_launcher_refuses_what_it_does_not_know(self):
        result = self.r["usage"]
        self.assertEqual(result.exit_code, 254)
        self.assertTrue(result.screen[0].startswith("RAISE: usage: RAISE [/V:MAJOR,MINOR]"), result.screen)


if __name__ == "__main__":
    unittest.main()
