"""Faults a real PC meets, raised by the real kernels themselves, on FreeDOS
and MS-DOS 4.00 in QEMU (whose monitor pulls the floppy and types the keys),
and a PC with little memory booted on DOSBox-X's 8086.

- A floppy drive with no disk: FENDRAK and MOSSIRK meet a real critical
  error (INT 24h), report the failure line and leave C: current.
- The disk pulled from B: while a scan is written to it: the write cut
  short while the critical error is pending ends the scan with 150 plus the
  error's code (FreeDOS answers the handler's Fail with a short count and no
  carry, MS-DOS 4.0 with carry; both come to 162, general failure). The
  shell then closes the redirected file and asks Abort, Retry, Fail: the
  disk is put back and the answer is Retry, as a user would.
- Ctrl-C typed during a scan, BREAK ON and OFF, its results to a file and to
  the screen: exit code 255, and a file holds whole result lines and nothing
  else (MS-DOS 4.0's own ^C echo into the file cut away).
- A PC with little memory: each program runs in the block the booted
  kernel gives it; in a block one KiB short of its stated need (made by
  HOLE.COM, tests/dosbox/hole.S) it refuses with exit code 8 and its one
  line, and in a block of exactly that need it runs.

After each fault the machine goes on: the cases that follow give what they
gave before it. Without the kernels' floppies (../shared/real-dos/) the tests
are skipped, and say so."""

import re
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
from dircmds_texts import not_changed, not_removed  # noqa: E402
from dosmachine import DosCase, Event, MachineError, bin_files, blank_floppy, in_parallel, kernels_missing, run  # noqa: E402
from dosmachine.fat import read_fat_file  # noqa: E402
from suite_texts import DOS_DIR, RUNTIME_ERROR, memory_needed, memory_refusal  # noqa: E402

KERNELS = ("freedos", "msdos4")
# Words from two letters on: a scan that writes for a second or more.
SCAN = "ZEMBRIX /m2 0 FFFFF"
SANE = "ZEMBRIX /b F0000 F0FFF"
GENERAL_FAILURE = 150 + 12
BREAK = 255
C_ROOT = b"C:\\\r\n"
RESULT_LINES = re.compile(rb"(\$[0-9A-F]{5}: [^\r\n]+\r\n)*")


def go(name):
    """The before command that marks on COM1 the moment a case's command comes."""
    return f"echo go {name}>COM1"


def fault_cases():
    cases = [
        DosCase("sane_before", SANE),
        # B: has no disk in it yet.
        DosCase("fendrak_no_disk", r"FENDRAK B:\SUB", after=["cd"]),
        DosCase("mossirk_no_disk", r"MOSSIRK B:\SUB", after=["cd"]),
        DosCase("mossirk_no_disk_quoted", r'MOSSIRK "B:\SUB"', after=["cd"]),
        # The disk goes in as the case begins and comes out during the scan.
        DosCase("scan_to_pulled_disk", rf"{SCAN} >B:\SCAN.TXT", before=[go("scan_to_pulled_disk")],
                stdout_to_file=False, capture_screen=True, after=["cd"]),
        DosCase("sane_after_pulled_disk", SANE),
    ]
    for state in ("on", "off"):
        cases += [
            DosCase(f"break_{state}_to_file", SCAN, before=[f"break {state}", go(f"break_{state}_to_file")]),
            DosCase(f"break_{state}_to_screen", SCAN, before=[f"break {state}", go(f"break_{state}_to_screen")],
                    stdout_to_file=False),
            DosCase(f"sane_after_break_{state}", SANE, after=["cd"]),
        ]
    return cases


def fault_events(floppy):
    # Timed from the moment the command comes (a scan of words from two
    # letters on writes for a second or more): a key typed before the
    # program runs would reach the shell instead. The disk goes once result
    # lines are on it, so that the kernel is writing the file's data however
    # loaded the machine is: FreeDOS, its FAT unread or half written when the
    # disk goes, reports "Bad FAT I/O" for ever.
    events = [Event("scan_to_pulled_disk", f"change floppy1 {floppy} raw"),
              Event("scan_to_pulled_disk", "eject -f floppy1", "go scan_to_pulled_disk",
                    written=(floppy, b"\r\n$0"))]
    events += [Event(f"break_{state}_{to}", "sendkey ctrl-c", f"go break_{state}_{to}", 0.3)
               for state in ("on", "off") for to in ("to_file", "to_screen")]
    return events


def prompts(floppy):
    """What a user answers: the disk back in its drive and Retry; and a
    batch goes on."""
    return [(r"\(F\)ail\?$|Abort, Retry, Fail\?$", [f"change floppy1 {floppy} raw", "sendkey r"]),
            (r"Terminate batch job \(Y/N\)\?$", "sendkey n")]


def run_faults(machine):
    with tempfile.TemporaryDirectory() as folder:
        floppy = Path(folder) / "b.img"
        blank_floppy(floppy, ["SUB"])
        results = run(machine, fault_cases(), DOS_DIR, b_floppy=floppy, b_empty=True, events=fault_events(floppy),
                      prompts=prompts(floppy), start_datetime="1999-12-31 12:00:00")
        try:
            results.scan_on_floppy = read_fat_file(floppy, "SCAN.TXT")
        except MachineError:
            results.scan_on_floppy = b""
        return results


# A PC with little memory: FreeDOS at 172 KiB (it runs no batch in less)
# gives a program 1,675 paragraphs, MS-DOS 4.0 in its smallest set-up at
# 112 KiB 3,316: more than any program needs, so the refusals come from a
# block HOLE.COM makes smaller.
SMALL_PCS = {
    "freedos-8086": (172, None),
    "msdos4-8086": (112, ["FILES=8", "BUFFERS=3", r"SHELL=C:\HARNESS\COMMAND.COM C:\HARNESS /E:512 /P"]),
}
SMALL_PC_COMMANDS = {"ZEMBRIX": "ZEMBRIX /o F0000 F00FF", "KALVORN": "KALVORN 0", "FENDRAK": "FENDRAK EMPTY",
                     "MOSSIRK": "MOSSIRK SUB"}
# FENDRAK's run removed the folder its run in a block of its need removes.
AGAIN = {"FENDRAK": ["md EMPTY"]}


def in_hole(program, kib, name):
    """The program's command, run by HOLE.COM in a block of kib KiB."""
    command, _, tail = SMALL_PC_COMMANDS[program].partition(" ")
    return DosCase(name, rf"HOLE {kib * 64} C:\{name[:8]}.TXT C:\BIN\{command}.COM {tail}",
                   capture_screen=True, before=AGAIN.get(program, []) if name.endswith("fits") else [],
                   after=["cd"])


def small_pc_cases():
    cases = [DosCase("block", "MEMPROBE")]
    for program, command in SMALL_PC_COMMANDS.items():
        kib = memory_needed(program)[1]
        cases += [in_hole(program, kib - 1, f"{program}_short"),
                  DosCase(program, command, capture_screen=True, after=["cd"]),
                  in_hole(program, kib, f"{program}_fits")]
    return cases


def run_small_pc(machine):
    kib, config = SMALL_PCS[machine]
    return run(machine, small_pc_cases(), DOS_DIR, memory_kb=kib, config_sys=config,
               c_drive_files={"EMPTY": None, "SUB": None,
                              **bin_files(HERE / "memprobe.S", HERE.parent / "dosbox" / "hole.S")})


RUNS = {}


def setUpModule():
    missing = kernels_missing()
    if missing:
        raise unittest.SkipTest(missing)
    calls = {kernel: (run_faults, dict(machine=kernel)) for kernel in KERNELS}
    calls.update({machine: (run_small_pc, dict(machine=machine)) for machine in SMALL_PCS})
    RUNS.update(in_parallel(calls))


class PulledFloppy(unittest.TestCase):
    def test_fendrak_and_mossirk_on_a_drive_without_a_disk_report_the_failure_and_leave_c_current(self):
        for kernel in KERNELS:
            with self.subTest(kernel=kernel):
                results = RUNS[kernel]
                for name, shown in (("fendrak_no_disk", not_removed(r"B:\SUB")), ("mossirk_no_disk", not_changed(r"B:\SUB")),
                                    ("mossirk_no_disk_quoted", not_changed(r"B:\SUB"))):
                    self.assertEqual((results[name].stdout, results[name].exit_code, results[name].after),
                                     (shown, 0, [C_ROOT]), name)

    def test_a_scan_whose_disk_is_pulled_ends_with_the_critical_error_and_the_machine_goes_on(self):
        for kernel in KERNELS:
            with self.subTest(kernel=kernel):
                results = RUNS[kernel]
                result = results["scan_to_pulled_disk"]
                self.assertEqual((result.exit_code, result.after), (GENERAL_FAILURE, [C_ROOT]))
                # The report goes to standard output, and to the screen when
                # standard output does not take it; a kernel that takes it
                # into a buffer of the pulled disk has it written there once
                # the disk is back.
                reports = [RUNTIME_ERROR.fullmatch(f"{row}\r\n".encode("cp437")) for row in result.screen]
                reports.append(RUNTIME_ERROR.search(results.scan_on_floppy[-80:]))
                numbers = {int(found.group(1)) for found in reports if found}
                self.assertEqual(numbers, {GENERAL_FAILURE}, (result.screen, results.scan_on_floppy[-80:]))
                self.assertEqual(results["sane_after_pulled_disk"].stdout, results["sane_before"].stdout)
                answered = [what for _, case, what in results.watch.log if case == "scan_to_pulled_disk"]
                self.assertIn("sendkey r", str(answered), "the shell asked nothing of the pulled disk")


class CtrlC(unittest.TestCase):
    def test_a_break_ends_the_scan_with_255_leaving_whole_result_lines_only(self):
        for kernel in KERNELS:
            with self.subTest(kernel=kernel):
                results = RUNS[kernel]
                for state in ("on", "off"):
                    to_file, to_screen = results[f"break_{state}_to_file"], results[f"break_{state}_to_screen"]
                    self.assertEqual((to_file.exit_code, to_screen.exit_code), (BREAK, BREAK), state)
                    self.assertTrue(RESULT_LINES.fullmatch(to_file.stdout), to_file.stdout[-200:])
                    self.assertNotIn(b"^C", to_file.stdout)

    def test_the_machine_goes_on_after_each_break(self):
        for kernel in KERNELS:
            with self.subTest(kernel=kernel):
                results = RUNS[kernel]
                for state in ("on", "off"):
                    after = results[f"sane_after_break_{state}"]
                    self.assertEqual((after.stdout, after.exit_code, after.after),
                                     (results["sane_before"].stdout, 0, [C_ROOT]), state)


class SmallPc(unittest.TestCase):
    def test_each_program_runs_as_the_small_pc_boots(self):
        for machine in SMALL_PCS:
            with self.subTest(machine=machine):
                results = RUNS[machine]
                block = int(results["block"].stdout)
                for program in SMALL_PC_COMMANDS:
                    self.assertLessEqual(memory_needed(program)[0], block, program)
                    result = results[program]
                    self.assertEqual(result.exit_code, 0, program)
                    self.assertNotEqual(result.screen, result.screen_after(memory_refusal(program)).lines, program)
                self.assertEqual(results["MOSSIRK"].after[0], b"C:\\SUB\r\n")

    def test_each_program_refuses_by_its_stated_need_and_runs_with_it(self):
        for machine in SMALL_PCS:
            with self.subTest(machine=machine):
                results = RUNS[machine]
                for program in SMALL_PC_COMMANDS:
                    short, fits = results[f"{program}_short"], results[f"{program}_fits"]
                    shown = short.screen_after(memory_refusal(program))
                    self.assertEqual((short.exit_code, short.stdout, short.screen), (8, b"", shown.lines), program)
                    self.assertEqual((fits.exit_code, fits.stdout), (0, results[program].stdout), program)
                self.assertEqual(results["MOSSIRK_short"].after[0], C_ROOT)
                self.assertEqual(results["MOSSIRK_fits"].after[0], b"C:\\SUB\r\n")


if __name__ == "__main__":
    unittest.main()
