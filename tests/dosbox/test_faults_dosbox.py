"""Output faults of the dos build under DOSBox: a full disk, a short write, and a
standard output that is closed or open for reading only, on the main paths of
every program of programs.list (help, a normal run, an error path), which its
texts module's PROGRAM_TEXTS entry gives with what each path writes and how
to see what a run left behind (dos_faults and dos_trace, see suite_texts).

The run time ends a program at the first output statement that fails, with
"Runtime error NNN at FILE:LINE" on the screen (standard output, the handle that
failed, cannot take it, so it goes to handle 2) and NNN as the exit code: 101 for a full disk or a short
write, else the MS-DOS error. What the program would have done after that
statement never happens. Output to a file goes to DOS 128 bytes at a time (or
all of it at the end, when there is less), and every run here hands DOS its
first bytes before it changes anything, so a run that fails has changed
nothing: the date has not moved, the directory is still there, the current
directory is the same.

The disk faults need a drive that fills up: a FAT image (Debian's dosfstools and
mtools) whose one file, PART.TXT, leaves `room` bytes free at the end of its
last cluster; the program's output is appended to it. DOSBox 0.74 keeps an
image clean only with one image per start, so each of those runs starts DOSBox
on its own, all of them at once. The handle faults go through RUNWITH.COM
(runwith.S), all in one start, with the same commands unfaulted at its end."""

import os
import re
import subprocess
import sys
import tempfile
import unittest
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path
from typing import NamedTuple

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
sys.path.insert(0, str(Path(__file__).resolve().parent))
from dosmachine import DOSBOX, DosCase, bin_files, run  # noqa: E402
from dosmachine.fat import (fat_file_size, fat_image_faults, fat_image_with_room, read_fat_file,  # noqa: E402
                            set_fat_file_size)
import bounded  # noqa: E402
from suite_programs import PROGRAMS  # noqa: E402
from suite_texts import (DOS_DIR, DOS_FAULT_TIME, HOST_DIR, RUNTIME_ERROR, TEXTS, DosFault, DosTrace,  # noqa: E402
                         lines, split_runtime_error)

START = f"{DOS_FAULT_TIME:%Y-%m-%d %H:%M:%S}"


class FaultPath(NamedTuple):
    fault: DosFault  # the path: its command line, what it writes
    trace: DosTrace  # its program's: what a run may change and how to see it


def fault_paths():
    """{<linux name>_<kind>: FaultPath} of every program of programs.list."""
    paths = {}
    for program in PROGRAMS:
        entry = program.texts_entry()
        for fault in entry.dos_faults:
            paths[f"{program.name}_{fault.kind}"] = FaultPath(fault, entry.dos_trace)
    return paths


PATHS = fault_paths()

# name: (bytes standard output takes before it fails, the exit code then).
DISK_FAULTS = {"full_disk": (0, 101), "short_write": (50, 101)}
# MS-DOS gives 6 (invalid handle) and 5 (access denied); so does DOSBox 0.74.
HANDLE_FAULTS = {"closed": ("/C", 6), "read_only": ("/R:C:\\RO.TXT", 5)}
RO_TEXT = b"kept\r\n"


def c_drive():
    """What every program's paths need on C:, the launcher and the file open for reading only."""
    files = {"RO.TXT": RO_TEXT, **bin_files(Path(__file__).resolve().parent / "runwith.S")}
    for path in PATHS.values():
        files.update(path.trace.files or {})
    return files


C_DRIVE = c_drive()
# The launcher's own cases run FENDRAK's normal run, FENDRAK OLD, and show what it left.
FENDRAK = PATHS["fendrak_run"]


def case(path, name, command, after=(), **options):
    """The case `name` of a path's program: what an earlier case's normal run
    changed is set up again first (FENDRAK's OLD), its trace follows."""
    trace = PATHS[path].trace
    return DosCase(name, command, before=list(trace.before), after=list(trace.commands) + list(after), **options)


def run_on_image(folder, name, room):
    image = Path(folder) / f"{name}.{room}.img"
    start = fat_image_with_room(image, "PART.TXT", room)
    command = PATHS[name].fault.command + " >>D:\\PART.TXT"
    result = run(DOSBOX, [case(name, name, command, stdout_to_file=False, capture_screen=True)], DOS_DIR,
                 start_datetime=START, image_drive=("D", image), c_drive_files=C_DRIVE)[name]
    return result, image, start


def new_file_on_full_disk(folder):
    image = Path(folder) / "new.img"
    fat_image_with_room(image, "PART.TXT", 0)
    new_file = case("kalvorn_run", "kalvorn_run", "KALVORN +1 >D:\\NEW.TXT", stdout_to_file=False)
    result = run(DOSBOX, [new_file], DOS_DIR, start_datetime=START, image_drive=("D", image))["kalvorn_run"]
    return result, image


def handle_cases():
    faulted = []
    for fault, (option, _) in HANDLE_FAULTS.items():
        for name, path in PATHS.items():
            prog, _, tail = path.fault.command.partition(" ")
            launch = f"RUNWITH {option} C:\\BIN\\{prog}.COM {tail}".rstrip()
            faulted.append(case(name, f"{name} {fault}", launch, capture_screen=True, after=["type C:\\RO.TXT"]))
    launcher = [
        DosCase("no_file", "RUNWITH /R:C:\\NONE.TXT C:\\BIN\\FENDRAK.COM OLD", capture_screen=True,
                after=["dir /b /ad"]),
        DosCase("no_program", "RUNWITH /C C:\\BIN\\NONE.COM", capture_screen=True),
        DosCase("usage", "RUNWITH", capture_screen=True),
        DosCase("as_it_is", "RUNWITH C:\\BIN\\FENDRAK.COM OLD", after=["dir /b /ad"]),
    ]
    # The normal runs come last: KALVORN's moves the date.
    unfaulted = sorted(PATHS, key=lambda name: PATHS[name].fault.kind == "run")
    unfaulted = [case(name, name, PATHS[name].fault.command, capture_screen=True) for name in unfaulted]
    return faulted + launcher + unfaulted


class OutputFaults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        images = [(name, fault) for fault in DISK_FAULTS for name in PATHS]
        with ThreadPoolExecutor(max(4, os.cpu_count() or 1)) as pool:
            handles = pool.submit(run, DOSBOX, handle_cases(), DOS_DIR, start_datetime=START, c_drive_files=C_DRIVE)
            new_file = pool.submit(new_file_on_full_disk, cls.folder.name)
            on_images = {key: pool.submit(run_on_image, cls.folder.name, key[0], DISK_FAULTS[key[1]][0])
                         for key in images}
            cls.handles = handles.result()
            cls.new_file = new_file.result()
            cls.disks = {key: future.result() for key, future in on_images.items()}

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def output(self, name):
        """What the path writes without a fault; the unfaulted run's when the machine decides it."""
        out = PATHS[name].fault.out
        return out if isinstance(out, bytes) else self.handles[name].stdout

    def expected_exit(self, name, room, code):
        return 0 if len(self.output(name)) <= room else code

    def check_screen(self, name, result, code):
        """What the path has written to the screen (CON), and after a failure
        the run-time error report that standard output could not take."""
        fault = PATHS[name].fault
        shown = fault.screen_failed if code and fault.screen_failed is not None else fault.screen
        unfaulted = self.handles[name]  # where the machine decides: its messages come first
        if not code:
            self.assertEqual(result.screen, unfaulted.screen if shown is None else result.screen_after(shown).lines)
            return
        reports = [row for row, line in enumerate(result.screen) if RUNTIME_ERROR.fullmatch(lines(line))]
        self.assertEqual(len(reports), 1, result.screen)
        row = reports[0]
        self.assertEqual(split_runtime_error(lines(result.screen[row])), (b"", code))
        if shown is None:
            self.assertEqual(row, unfaulted.cursor[0])
            self.assertEqual(result.screen[:row] + result.screen[row + 1:],
                             unfaulted.screen[:row] + unfaulted.screen[row + 1:])
        else:
            self.assertEqual(result.screen, result.screen_after(shown + lines(result.screen[row])).lines)

    def check_traces(self, name, result):
        """A run that failed, or one with nothing to do, has left everything as it was."""
        untouched = list(PATHS[name].trace.untouched)
        self.assertEqual(result.after[:len(untouched)], untouched)

    def test_runs_without_a_fault(self):
        for name, path in PATHS.items():
            with self.subTest(name):
                result = self.handles[name]
                self.assertEqual(result.exit_code, 0)
                if isinstance(path.fault.out, bytes):
                    self.assertEqual(result.stdout, path.fault.out)
                else:
                    self.assertRegex(result.stdout, path.fault.out)
                    # More than a short write takes, so that it lands part-way.
                    self.assertGreater(len(result.stdout), DISK_FAULTS["short_write"][0])
                if path.fault.kind == "run":
                    self.assertEqual(result.after, list(path.trace.done))

    def test_a_full_disk_and_a_short_write_end_with_runtime_error_101(self):
        for (name, fault), (result, image, start) in self.disks.items():
            room, code = DISK_FAULTS[fault]
            with self.subTest(name=name, fault=fault):
                exit_code = self.expected_exit(name, room, code)
                self.assertEqual(result.exit_code, exit_code)
                # The bytes up to the failure and nothing more: the report went
                # to the same full disk.
                written = self.output(name)[:room]
                self.assertEqual(read_fat_file(image, "PART.TXT"), start + written)
                self.check_screen(name, result, exit_code)
                self.check_traces(name, result)
                # A DOSBox 0.74 difference: a write that starts with no room left
                # still adds one byte to the size the directory records, with no
                # cluster behind it; MS-DOS records the bytes written. After a
                # full disk two writes start so, the program's and the run time's
                # report; after a short write one, the report.
                extra = 0 if exit_code == 0 else 2 if room == 0 else 1
                self.assertEqual(fat_file_size(image, "PART.TXT"), len(start) + len(written) + extra)
                # With that put right the image is clean.
                set_fat_file_size(image, "PART.TXT", len(start) + len(written))
                self.assertEqual(fat_image_faults(image), "")

    def test_a_failed_result_line_reports_the_place_the_linux_dos_face_reports(self):
        """The dos build's scan writes ZEMBRIX's result lines in assembly; a
        write of them that fails still names the place the run time names for
        them, as the Linux build does: the report's bytes are the same."""
        result, _, _ = self.disks[("zembrix_run", "full_disk")]
        place = re.compile(TEXTS["runtime_error"].pattern(rb"101", rb"([A-Za-z0-9_/.]+)", rb"(\d+)"))
        dos_place = [found.groups() for line in result.screen if (found := place.match(lines(line)))]
        # Words enough that standard output's first 128 bytes fill with lines.
        with tempfile.NamedTemporaryFile() as memory, open("/dev/full", "wb") as full:
            memory.write(b"Hello world " * 11)
            memory.flush()
            env = dict(os.environ, SUITE_MODE="dos", ZEMBRIX_MEMORY=f"{memory.name}@FE000")
            command = [str(HOST_DIR / "zembrix"), *PATHS["zembrix_run"].fault.command.split()[1:]]
            done = bounded.run(command, 30, stdout=full, stderr=subprocess.PIPE, env=env)
        self.assertEqual(done.returncode, 101, done.stderr)
        self.assertEqual(dos_place, place.findall(done.stderr))

    def test_a_closed_or_read_only_standard_output_ends_with_runtime_error_6_or_5(self):
        for fault, (_, code) in HANDLE_FAULTS.items():
            for name in PATHS:
                with self.subTest(name=name, fault=fault):
                    result = self.handles[f"{name} {fault}"]
                    exit_code = self.expected_exit(name, 0, code)
                    self.assertEqual(result.exit_code, exit_code)
                    # RUNWITH's own standard output, the file the shell made,
                    # gets nothing either: it is not the program's handle 1.
                    self.assertEqual(result.stdout, b"")
                    self.check_traces(name, result)
                    # Not a byte went into the file open for reading.
                    self.assertEqual(result.after[-1], RO_TEXT)
                    self.check_screen(name, result, exit_code)

    def test_the_launcher(self):
        # Without an option it changes nothing: the tail and the exit code go through.
        self.assertEqual(self.handles["as_it_is"].stdout, FENDRAK.fault.out)
        self.assertEqual(self.handles["as_it_is"].after, list(FENDRAK.trace.done))
        self.assertEqual(self.handles["as_it_is"].exit_code, 0)
        failures = {
            "no_file": "RUNWITH: cannot open the file for reading",
            "no_program": "RUNWITH: cannot run the program",
            "usage": "RUNWITH: usage: RUNWITH [/C | /R:FILE] PROGRAM.COM [arguments]",
        }
        for name, message in failures.items():
            with self.subTest(name):
                result = self.handles[name]
                self.assertEqual(result.exit_code, 254)
                self.assertEqual(result.screen, result.screen_after(f"{message}\r\n".encode()).lines)
                self.assertEqual(result.stdout, b"")
        self.assertEqual(self.handles["no_file"].after, list(FENDRAK.trace.untouched))  # FENDRAK never ran

    def test_dosbox_takes_a_new_file_on_a_full_disk(self):
        # A DOSBox 0.74 difference: a file created on a full image takes every
        # write as if there were room, its bytes landing on the root directory.
        # MS-DOS reports the full disk and KALVORN would end with 101 before
        # moving the date. This is why the faults above append to a file.
        result, image = self.new_file
        self.assertEqual(result.exit_code, 0)
        self.assertEqual(result.after, list(PATHS["kalvorn_run"].trace.done))
        # The directory records the whole output, in no cluster at all.
        self.assertEqual(fat_file_size(image, "NEW.TXT"), len(PATHS["kalvorn_run"].fault.out))
        self.assertEqual(read_fat_file(image, "NEW.TXT"), b"")
        self.assertNotEqual(fat_image_faults(image), "")


if __name__ == "__main__":
    unittest.main()
