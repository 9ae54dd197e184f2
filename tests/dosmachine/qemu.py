"""The QEMU backend: a real DOS kernel (FreeDOS, MS-DOS 4.00) booted from its
floppy in Debian's qemu-system-i386, TCG, headless, the disks of real_dos.py.

Each case's first line echoes a marker to COM1, which QEMU hands to the host
as its standard output, stamped there as it comes: how a run follows the
batch and times it. The batch ends with BATCHEND.COM, which writes DOS's
buffers out and ends QEMU through its isa-debug-exit device. The start's
date and time are QEMU's clock (-rtc base=..., clock=vm). While the batch
runs, QEMU's monitor serves the faults a real machine meets: a floppy pulled
from B: ('eject -f floppy1'), keys typed ('sendkey ctrl-c'), and the screen
read for the prompts that then come ('pmemsave' of B800:0000); see `events`
and `prompts` of run()."""

import datetime
import re
import socket
import subprocess
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

import bounded

from .batch import check_cases, collect_all, stopped_at
from .cases import DosRun
from .errors import MachineError, MachineHang
from .host import need, scratch
from .real_dos import prepare, read_c_drive

MARK = '=== qemu harness: case '
TIMEOUT = 120
CPU = '486'
# Seconds between looks at the screen for a prompt, and at COM1 for a case
# whose event is due.
SCREEN_POLL = 0.1
EVENT_POLL = 0.005


@dataclass
class Event:
    """A monitor command sent during case `case`, `delay` seconds after the
    line `mark` came on COM1 (a before command of the case echoes it there,
    just ahead of the command), or without `mark` after the case's own
    marker; with `written`, (a disk image, bytes), only once the image
    holds the bytes too (the guest's kernel is then writing a file's data,
    however loaded the machine is)."""
    case: str
    command: str
    mark: str = None
    delay: float = 0.0
    written: tuple = None


@dataclass
class Watch:
    """What the monitor did during a run, for the test to check and report."""
    log: list = field(default_factory=list)  # (seconds since the start, case or None, what was done)
    error: str = None                        # why the watch stopped before the run ended
    screen: list = None                      # the screen's rows when the run did not end in time


class Monitor:
    """QEMU's human monitor on a Unix socket: one command, its answer."""

    def __init__(self, path, folder):
        self.path, self.folder = path, folder
        self.sock = None
        self.dumps = 0

    def connect(self, within=10):
        end = time.monotonic() + within
        while True:
            try:
                sock = socket.socket(socket.AF_UNIX)
                sock.connect(str(self.path))
                break
            except OSError:
                sock.close()
                if time.monotonic() > end:
                    raise MachineError(f'QEMU\'s monitor did not answer on {self.path}')
                time.sleep(0.02)
        self.sock = sock
        self.sock.settimeout(5)
        self._answer()

    def _answer(self):
        said = b''
        while not said.endswith(b'(qemu) '):
            chunk = self.sock.recv(65536)
            if not chunk:
                break
            said += chunk
        return said.decode(errors='replace')

    def command(self, line):
        self.sock.sendall(line.encode() + b'\n')
        return self._answer()

    def screen(self):
        """The 80 x 25 text screen at B800:0000 as rows of text."""
        self.dumps += 1
        name = f'screen{self.dumps % 2}.bin'
        dump = self.folder / name
        dump.unlink(missing_ok=True)
        # The monitor takes a name relative to QEMU's folder ('/' would divide).
        self.command(f'pmemsave 0xb8000 4000 "{name}"')
        for _ in range(100):
            if dump.exists() and dump.stat().st_size == 4000:
                break
            time.sleep(0.01)
        raw = dump.read_bytes()
        return [raw[row * 160:(row + 1) * 160:2].decode('cp437').rstrip() for row in range(25)]

    def close(self):
        if self.sock is not None:
            self.sock.close()


def _rtc(start_datetime):
    if start_datetime is None:
        return 'localtime'
    if isinstance(start_datetime, str):
        start_datetime = datetime.datetime.fromisoformat(start_datetime)
    return f'{start_datetime:%Y-%m-%dT%H:%M:%S}'


class _Serial:
    """COM1's lines as they come, each with the second it came."""

    def __init__(self, stream, began):
        self.lines = []
        self._thread = threading.Thread(target=self._read, args=(stream, began), daemon=True)
        self._thread.start()

    def _read(self, stream, began):
        pending = b''
        while True:
            chunk = stream.read1(4096)
            if not chunk:
                return
            pending += chunk
            while b'\n' in pending:
                line, pending = pending.split(b'\n', 1)
                self.lines.append((time.monotonic() - began, line.decode('cp437').rstrip('\r')))

    def begun(self):
        """{case number: the second it began}."""
        return {int(line[len(MARK):]): at for at, line in list(self.lines)
                if line.startswith(MARK) and line[len(MARK):].isdigit()}

    def came(self, text):
        """The second the line text came, or None."""
        return next((at for at, line in list(self.lines) if line == text), None)

    def join(self):
        self._thread.join(2)


def _watch(monitor, serial, began, cases, events, prompts, watch, stop):
    """Sends the events as their cases come and answers the prompts, until
    stop is set; a failure of its own ends QEMU, since the batch cannot be
    trusted to end without it."""
    try:
        _watch_until(monitor, serial, began, cases, events, prompts, watch, stop)
    except (OSError, MachineError) as failure:
        watch.error = f'the monitor failed: {failure!r}'
        watch.log.append((round(time.monotonic() - began, 2), None, watch.error))


def _watch_until(monitor, serial, began, cases, events, prompts, watch, stop):
    numbers = {case.name: index for index, case in enumerate(cases, 1)}
    pending = sorted(events, key=lambda event: numbers[event.case])
    answered_screen, looked_at = None, 0.0
    while not stop.is_set():
        now = time.monotonic() - began
        begun = serial.begun()
        current = max(begun, default=0)
        case_name = cases[current - 1].name if current else None
        while pending and numbers[pending[0].case] in begun:
            event = pending[0]
            since = begun[numbers[event.case]] if event.mark is None else serial.came(event.mark)
            if since is None or time.monotonic() - began < since + event.delay:
                break
            if event.written is not None and event.written[1] not in Path(event.written[0]).read_bytes():
                break
            monitor.command(event.command)
            watch.log.append((round(time.monotonic() - began, 2), event.case, event.command))
            pending.pop(0)
        if prompts and now - looked_at >= SCREEN_POLL:
            looked_at = now
            screen = monitor.screen()
            rows = [row for row in screen if row]
            last = rows[-1] if rows else ''
            for pattern, commands in prompts:
                # Once a screen: a key sent again while the screen stands
                # still would wait in the keyboard's buffer, and hide a
                # Ctrl-C typed later from DOS.
                if re.search(pattern, last) and screen != answered_screen:
                    answered_screen = screen
                    for command in [commands] if isinstance(commands, str) else commands:
                        monitor.command(command)
                    watch.log.append((round(now, 2), case_name, f'{last.strip()} -> {commands}'))
                    break
        stop.wait(EVENT_POLL)


def run(machine, cases, programs_dir=None, c_drive_files=None, start_datetime=None, timeout=None, cycles=None,
        d_drive_files=None, b_floppy=None, events=(), prompts=(), memory_mb=16, config_sys=None, b_empty=False):
    """cycles is not a setting of this machine. d_drive_files: D:'s files
    and folders as c_drive_files gives C:'s. b_floppy: an image file for B:,
    which an event may eject ('eject -f floppy1') and put back ('change
    floppy1 PATH raw'); with b_empty, B: starts with no disk in it, until
    such an event puts b_floppy there. events: Event list, timed by COM1's
    lines (a case's before command 'echo LINE>COM1' gives it one). prompts: (regular expression,
    monitor command or list of them) pairs: while the screen's last line
    matches one, its commands are sent ('sendkey r' types r), once a screen. The DosRun also has
    boot_seconds (from QEMU's start to the first case), case_seconds (by
    name) and watch (a Watch)."""
    cases = list(cases)
    check_cases(cases)
    if cycles is not None:
        raise MachineError(f'{machine.description}: runs at QEMU\'s own pace; cycles is not a setting of it')
    known = {case.name for case in cases}
    for event in events:
        if event.case not in known:
            raise MachineError(f'an event for {event.case!r}, which is not a case of the run')
    limit = TIMEOUT if timeout is None else timeout
    qemu = need('qemu-system-i386', "to boot a real DOS kernel (Debian's qemu-system-x86)")
    with scratch(f'qemu-{machine.key}-') as tmp:
        disks = prepare(machine.kernel, cases, programs_dir, c_drive_files, d_drive_files, tmp,
                        lambda index, name: f'echo {MARK}{index}>COM1', config_sys=config_sys)
        drives = ['-drive', f'file={disks.floppy},if=floppy,index=0,format=raw',
                  '-drive', f'file={disks.c_drive},if=ide,index=0,format=raw']
        if b_empty:
            drives += ['-drive', 'if=floppy,index=1']
        elif b_floppy is not None:
            drives += ['-drive', f'file={Path(b_floppy).resolve()},if=floppy,index=1,format=raw']
        if disks.d_drive is not None:
            drives += ['-drive', f'file={disks.d_drive},if=ide,index=1,format=raw']
        socket_path = tmp / 'monitor.sock'
        argv = [qemu, '-machine', 'pc', '-accel', 'tcg', '-cpu', CPU, '-m', str(memory_mb),
                '-display', 'none', '-vga', 'std', '-nic', 'none', '-no-reboot', '-boot', 'a',
                '-rtc', f'base={_rtc(start_datetime)},clock=vm', '-serial', 'stdio',
                '-monitor', f'unix:{socket_path},server,nowait',
                '-device', 'isa-debug-exit,iobase=0xf4,iosize=0x04', *drives]
        began = time.monotonic()
        with open(tmp / 'qemu.err', 'wb') as errors:
            process = bounded.start(argv, cwd=tmp, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=errors)
        serial = _Serial(process.stdout, began)
        watch, stop, watcher, monitor, timed_out = Watch(), threading.Event(), None, None, False
        try:
            if events or prompts:
                monitor = Monitor(socket_path, tmp)
                monitor.connect()
                watcher = threading.Thread(target=_watch, daemon=True,
                                           args=(monitor, serial, began, cases, list(events), prompts, watch, stop))
                watcher.start()
            try:
                process.wait(timeout=limit)
                timed_out = False
            except subprocess.TimeoutExpired:
                timed_out = True
        finally:
            stop.set()
            if watcher is not None:
                watcher.join(10)
            if monitor is not None:
                if timed_out:
                    try:
                        watch.screen = [row for row in monitor.screen() if row]
                    except (OSError, MachineError):
                        pass
                monitor.close()
            bounded.kill_group(process)
            process.wait()
        seconds = time.monotonic() - began
        serial.join()
        process.stdout.close()
        said = (tmp / 'qemu.err').read_text(errors='replace')
        files, _, inside, inside_folders = read_c_drive(disks, tmp, c_drive_files or ())

    results = collect_all(files, cases)
    begun = serial.begun()
    if len(results) < len(cases):
        where = stopped_at(files, cases, results, max(begun, default=None))
        not_run = [c.name for c in cases[len(results) + 1:]]
        rest = ', '.join(not_run) or 'none'
        if timed_out:
            raise MachineHang(f'{machine.description}: {where} did not end within {limit} s; not run: {rest}'
                              f'\nthe monitor: {watch.log}\nthe screen: {watch.screen}',
                              machine.key, cases[len(results)].name, not_run, results)
        raise MachineError(f'{machine.description}: QEMU stopped in {where} (exit code {process.returncode}); '
                           f'not run: {rest}\nQEMU said:\n{said[-1500:]}')
    run = DosRun(machine.key, results, inside, inside_folders, seconds=seconds)
    marks = sorted(begun.items())
    run.boot_seconds = marks[0][1] if marks else None
    ends = [at for _, at in marks[1:]] + [seconds]
    run.case_seconds = {cases[number - 1].name: end - at for (number, at), end in zip(marks, ends)}
    run.watch = watch
    return run
