"""The harness on DOSBox-X: exit codes and screens, a program that never
returns (a hang, named by machine and case), a processor fault that only the
emulator's log shows (the run fails, naming machine, case and interrupt), and
an emulator that dies (tried again, then reported). The deaths come from a stand-in for the package's
emulators.js that dies the ways DOSBox-X does, so that the runner's side of
it is checked too, without waiting for a real fault. All of it at once."""

import json
import shutil
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
import bounded  # noqa: E402
from dosmachine import (CASE_MARKER, CLEARSCR_SOURCE, SCRDUMP_SOURCE, WRITETO_SOURCE, DosCase,  # noqa: E402
                        MachineDead, MachineError, MachineFault, MachineHang, ensure_emulators, in_parallel, run)

# The small DOS programs the batches run on every machine, the 8086 among them.
HELPERS = [SCRDUMP_SOURCE, WRITETO_SOURCE, CLEARSCR_SOURCE, HERE / "loadmem.S", HERE.parent / "dosbox" / "hole.S"]
# The build's own check of 8086 code, which disassembles an object's code.
CHECK_8086 = HERE.parent.parent / "tools" / "check8086.py"

EXIT42_COM = bytes.fromhex("b82a4ccd21")  # mov ax,4C2Ah / int 21h
SPIN_COM = bytes.fromhex("ebfe")  # jmp $
# mov ax,8000h / cwd / mov bx,1 / idiv bx / mov ax,4C00h / int 21h: -32768 / 1,
# a quotient the 8086 cannot hold (its divide error, INT 0) and the 286 can.
IDIV_COM = bytes.fromhex("b80080" "99" "bb0100" "f7fb" "b8004c" "cd21")
DEATHS = ("throw", "message", "exit")

# Counts its starts in STARTS; the first DYING of them start the batch's first
# case and die as DEATH says (an exception of the emulator's own, a fault it
# reports, Node going down), later ones hand over to the real package.
FAKE_EMULATORS_JS = """\
const fs = require("fs");
fs.appendFileSync(STARTS, "start\\n");
if (fs.readFileSync(STARTS, "utf8").split("\\n").length - 1 > DYING) {
    require(REAL + "/emulators.js");
} else {
    global.emulators = {
        async dosboxXNode(init) {
            let stdout = () => {}, message = () => {};
            setTimeout(() => {
                stdout(CASE_MARKER + "1\\r\\n");
                const fault = "null function or function signature mismatch";
                switch (DEATH) {
                    case "throw": throw new WebAssembly.RuntimeError(fault);
                    case "message": message("error", "RuntimeError: " + fault); break;
                    case "exit": process.exit(7);
                }
            }, 20);
            return {events: () => ({onStdout: (f) => { stdout = f; }, onMessage: (f) => { message = f; },
                                    onExit: () => {}})};
        },
    };
}
"""


def fake_dist(folder, name, death, dying):
    """A dist folder whose emulators.js dies in its first `dying` starts; the
    real backend's files are linked in for the starts after them."""
    real = ensure_emulators()
    dist = Path(folder) / name
    dist.mkdir()
    values = {"STARTS": str(dist / "starts"), "DYING": dying, "REAL": str(real), "DEATH": death,
              "CASE_MARKER": CASE_MARKER}
    script = FAKE_EMULATORS_JS
    for key, value in values.items():
        script = script.replace(key, json.dumps(value))
    (dist / "emulators.js").write_text(script)
    for backend in real.glob("wdosbox-x.*"):
        (dist / backend.name).symlink_to(backend)
    return dist


def caught(function, **arguments):
    try:
        return function(**arguments)
    except MachineError as error:
        return error


def setUpModule():
    global RESULTS, FOLDER
    FOLDER = tempfile.TemporaryDirectory()
    two = [DosCase("first", "echo x"), DosCase("second", "echo y")]
    calls = {
        "hang": (caught, dict(function=run, machine="286", stall=3, cases=[
            DosCase("rc42", "EXIT42"), DosCase("screen", "echo hi", stdout_to_file=False, capture_screen=True),
            DosCase("divides", "IDIV"), DosCase("spins", "SPIN"), DosCase("never", "echo never")],
            c_drive_files={"BIN/EXIT42.COM": EXIT42_COM, "BIN/SPIN.COM": SPIN_COM, "BIN/IDIV.COM": IDIV_COM})),
        "fault": (caught, dict(function=run, machine="8086", cases=[
            DosCase("first", "echo x"), DosCase("divides", "IDIV"), DosCase("never", "echo never")],
            c_drive_files={"BIN/IDIV.COM": IDIV_COM})),
        "dies_once": (caught, dict(function=run, machine="8086", cases=two,
                                   dist=fake_dist(FOLDER.name, "throw-once", "throw", 1))),
    }
    for death in DEATHS:
        calls[death] = (caught, dict(function=run, machine="486", cases=two, attempts=3,
                                     dist=fake_dist(FOLDER.name, death, death, 99)))
    RESULTS = in_parallel(calls)


def tearDownModule():
    FOLDER.cleanup()


def starts(death):
    return (Path(FOLDER.name) / death / "starts").read_text().count("start")


def assembled(source, folder):
    """source assembled into an object file of folder."""
    obj = Path(folder) / (source.stem + ".o")
    done = bounded.run([shutil.which("clang"), "--target=i386-unknown-none", "-m16", "-c", str(source),
                        "-o", str(obj)], timeout=60, capture_output=True)
    assert done.returncode == 0, done.stderr.decode()
    return obj


class Harness(unittest.TestCase):
    def test_the_helpers_are_8086_code(self):
        with tempfile.TemporaryDirectory() as folder:
            for source in HELPERS:
                checked = bounded.run([sys.executable, str(CHECK_8086), str(assembled(source, folder))], timeout=60,
                                      capture_output=True, text=True)
                self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
                self.assertNotIn(": 0 instructions", checked.stdout, source.name)

    def test_a_hang_is_named_by_machine_and_case_and_keeps_what_finished(self):
        hung = RESULTS["hang"]
        self.assertIsInstance(hung, MachineHang)
        self.assertEqual((hung.machine, hung.hung, hung.not_run), ("286", "spins", ["never"]))
        self.assertIn("the 286", str(hung))
        self.assertIn("case 'spins' did not end", str(hung))
        self.assertEqual(hung.results["rc42"].exit_code, 42)
        self.assertEqual(hung.results["rc42"].stdout, b"")
        screen = hung.results["screen"]
        # DOSBox-X's text mode, as its BIOS holds it.
        self.assertEqual((screen.rows, screen.columns), (25, 80))
        self.assertEqual((screen.screen, screen.cursor), (["hi"] + [""] * 24, (1, 0)))
        self.assertEqual(screen.screen_raw[:4], b"h\x07i\x07")
        self.assertEqual(screen.screen_after(b"hi\r\n"), (screen.screen, screen.cursor, screen.screen_raw))

    def test_a_processor_fault_fails_the_run_naming_machine_case_and_interrupt(self):
        fault = RESULTS["fault"]
        self.assertIsInstance(fault, MachineFault)
        self.assertEqual((fault.machine, fault.case), ("8086", "divides"))
        self.assertEqual(fault.fault, "[LOG_CPU]Illegal Unhandled Interrupt Called 0")
        self.assertIn("the 8086 (DOSBox-X cputype=8086, fpu=false): a CPU fault in case 'divides': "
                      "[LOG_CPU]Illegal Unhandled Interrupt Called 0", str(fault))
        self.assertEqual(list(fault.results), ["first"])
        self.assertEqual(fault.results["first"].stdout, b"x\r\n")
        # The same bytes on the 286, whose quotient range holds -32768.
        self.assertEqual(RESULTS["hang"].results["divides"].exit_code, 0)

    def test_a_start_that_dies_is_made_again(self):
        run = RESULTS["dies_once"]
        self.assertEqual((run.attempts, starts("throw-once")), (2, 2))
        self.assertEqual((run["first"].stdout, run["second"].stdout), (b"x\r\n", b"y\r\n"))

    def test_an_emulator_that_keeps_dying_is_reported_dead_after_every_start(self):
        for death in DEATHS:
            with self.subTest(death):
                dead = RESULTS[death]
                self.assertIsInstance(dead, MachineDead)
                self.assertEqual(starts(death), 3)
                report = str(dead)
                self.assertIn("the 486", report)
                self.assertIn("died in each of 3 starts", report)
                self.assertEqual(report.count("the emulator died in case 'first':"), 3, report)
                if death != "exit":
                    self.assertIn("function signature mismatch", report)


if __name__ == "__main__":
    unittest.main()
