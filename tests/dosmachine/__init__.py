"""Run DOS command lines on a DOS machine and collect what they did: DOSBox
0.74 (Debian's dosbox, headless), DOSBox-X (the npm package emulators under
Node) with a choice of processor, or a real DOS kernel (FreeDOS, MS-DOS 4.00)
booted from its floppy in QEMU or on DOSBox-X's 8086, behind one interface. One call starts the
machine once and runs a list of cases in order from a single batch file.
What each machine does and does not do, as the tests rely on it: NOTES.md.

Interface
---------
MACHINES    by key: DOSBOX ('0.74'), DOSBox-X's PROCESSORS '8086',
            '286', '386' (no coprocessor: fpu=false) and '486' (with one),
            and REAL_KERNELS: 'freedos' and 'msdos4' in QEMU (a 486),
            'freedos-8086' and 'msdos4-8086' booted on DOSBox-X's 8086.
            Their floppies are looked for in ../shared/real-dos/ beside the
            tree (SUITE_REAL_DOS names another folder): kernels_missing()
            says why they cannot run, or None.

DosCase(name, command, env={}, stdout_to_file=True, capture_screen=False,
        before=[], after=[], reset_location=True)
    name            unique within one run; the key of the result.  Files on
                    the DOS side are numbered, so any string will do.
    command         the line as typed at the DOS prompt.  '%' needs no
                    escaping (the harness doubles it for the batch file).
    env             SET before the command, cleared right after its exit code
                    has been taken.  The variables the machine starts with
                    (PATH, COMSPEC, BLASTER, DOSBox-X's PROMPT) are put back
                    to their start values instead of being cleared.
    stdout_to_file  its standard output on C:\\OUT\\Cnnnn.OUT, returned as bytes.
    capture_screen  the screen cleared before the command, dumped after it.
    before          commands run first, their output sent to NUL unless
                    they redirect it themselves.
    after           commands run after the exit code (and screen) are taken,
                    each with its output in a file of its own.
    reset_location  first 'C:' and 'cd \\' on C: and on every extra or
                    image drive.

run(machine, cases, programs_dir=None, c_drive_files=None,
    start_datetime=None, timeout=None, cycles=None, ...) -> DosRun
    programs_dir    every *.COM in it is copied to C:\\BIN (on PATH).
    c_drive_files   {'DATA/IN.TXT': b'...', 'EMPTY': None}: files (bytes) and
                    folders (None) on C: when the batch begins;
                    bin_files(*sources) gives such entries for programs
                    assembled from sources.
    start_datetime  a datetime or 'YYYY-MM-DD HH:MM:SS': the machine's clock
                    when the batch begins (DOSBox 0.74: started on that local
                    time by the clock shim, running from there; DOSBox-X: set
                    with the shell's DATE and TIME before the first case).
    timeout         seconds for the whole run (default 120 on DOSBox 0.74, 90
                    on DOSBox-X); a case that is still running then is a hang.
    cycles          instructions a millisecond of the machine's time: with
                    core=normal and a fixed cycle rate the machine's time is
                    proportional to the instructions executed.  DOSBox 0.74
                    runs cycles=max unless told; DOSBox-X always fixed, 20000.
    DOSBox 0.74 only:
    extra_drives    {'D': '/host/folder'} mounted before the cases run.
    image_drive     ('D', '/host/disk.img'): one FAT image mounted with
                    'imgmount D IMG -t floppy -fs fat'.  Unlike a folder it
                    can fill up; read it back with the functions of fat.py
                    once the run is over.
    DOSBox-X only:
    stall           seconds a case may run before it counts as hung (20).
    attempts        starts tried when the emulator dies (3).
    dist            the package's dist folder, in place of the installed one
                    (for the harness's own tests).
    Real kernels only (QEMU and DOSBox-X's boot):
    d_drive_files   D:'s files and folders, as c_drive_files gives C:'s.
    config_sys      CONFIG.SYS's lines in place of the kernel's usual ones.
    DOSBox-X's boot only:
    memory_kb       the PC's memory in KiB (memsize=0, memsizekb=).
    QEMU only (qemu.py says more):
    b_floppy        an image for B:; b_empty: B: starts with no disk in it.
    events          Event(case, monitor command, mark=None, delay=0) list:
                    a disk pulled or put back, a key typed, during a case.
    prompts         (regular expression, monitor commands): the answer to
                    a prompt the screen's last line shows, once a screen.

DosRun, a mapping {case name: DosResult}, and
    machine, files and folders (C: after the batch, paths with '/', the
    harness's own C:\\HARNESS and C:\\OUT left out), attempts (starts it
    took), seconds; on DOSBox-X also start_seconds and messages: every line
    of its log in that start, as (the name of the case that had begun, or
    None before the first, text); on QEMU boot_seconds, case_seconds {name:
    seconds} and watch (the monitor's log, and the screen of a run that did
    not end).

DosResult
    stdout      bytes of the redirected output (None when not redirected)
    exit_code   0..255
    rows, columns  the text screen's size as the machine's BIOS holds it
                (0040:004Ah and 0040:0084h; None without a screen)
    screen      its rows decoded as cp437, trailing blanks stripped (or None)
    screen_raw  its rows x columns character/attribute bytes (or None)
    cursor      (row, col) right after the command (or None)
    after       list of bytes, one per 'after' command
    screen_after(text) -> Screen(lines, cursor, raw): what this screen would
                hold, as screen, cursor and screen_raw give it, had text
                (bytes in code page 437, CR LF ended lines) been written to
                it once cleared: lines past the last row scroll the first
                ones away, a line longer than a row goes on in the next, BEL
                shows nothing.  Compare a whole screen with it, or the rows
                of an expected text with that text's own rows, never with a
                count of rows of one's own.

in_parallel({key: (function, keyword arguments)}) -> {key: return value}
    independent runs at the same time, one thread each; the first failure
    is raised once all have ended.

build_com(source, name, out_dir=None) -> path of out_dir/name, a .COM
    assembled from source (programs.py says how), rebuilt only when the
    source is newer; out_dir defaults to the tests' cache.

Errors (errors.py): MachineError (tool missing, bad arguments, a machine
that stopped early); MachineHang (a case that did not end in time: .machine,
.hung, .not_run and .results of the cases that finished); MachineDead
(DOSBox-X died in every start); MachineFault (a processor fault nothing
handled: .machine, .case, .fault, .results).  Every process gets a time limit
and a process group of its own (tests/bounded.py).  KEEP_DOSBOX_TMP=1 keeps
each start's scratch folder and names it.

What the DOS side sees
----------------------
C:\\BIN holds the programs, SCRDUMP.COM (scrdump.S) and NAMES.COM (names.S,
a folder's names as DOSBox's 'dir /b' lists them), C:\\HARNESS the
batch files and the harness's programs, C:\\OUT the results; every helper is
8086 code.  The environment is the machine's own with PATH=Z:\\;C:\\BIN plus
the case's variables.  Before every case a tiny program exits with 0, because
internal commands (ECHO, SET, an unknown command) leave ERRORLEVEL at the
last program's value and a case would otherwise inherit the exit code of the
one before.
"""

# Imported from tests/ as the package dosmachine, beside the tests' shared
# modules (bounded, clock_shim), which it imports as they are.
from .cases import DosCase, DosResult, DosRun
from .dosbox_x import CASE_MARKER, CPU_FAULT_PATTERN, ensure_emulators
from .errors import MachineDead, MachineError, MachineFault, MachineHang
from .disk_image import KernelMissing, blank_floppy, kernels_missing
from .machines import DOSBOX, MACHINES, PROCESSORS, REAL_KERNELS, in_parallel, run
from .qemu import Event
from .programs import CLEARSCR_SOURCE, NAMES_SOURCE, SCRDUMP_SOURCE, WRITETO_SOURCE, bin_files, build_com
from .screen import Screen

__all__ = [
    'CASE_MARKER', 'CLEARSCR_SOURCE', 'CPU_FAULT_PATTERN', 'DOSBOX', 'MACHINES', 'NAMES_SOURCE', 'PROCESSORS',
    'REAL_KERNELS', 'SCRDUMP_SOURCE', 'WRITETO_SOURCE', 'DosCase', 'DosResult', 'DosRun', 'Event', 'KernelMissing',
    'MachineDead', 'MachineError', 'MachineFault', 'MachineHang', 'Screen', 'bin_files', 'blank_floppy', 'build_com',
    'ensure_emulators', 'in_parallel', 'kernels_missing', 'run',
]
