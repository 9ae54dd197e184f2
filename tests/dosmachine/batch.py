"""The batch that runs the cases, the same on both machines but for the few
lines a machine writes its own way (a Shell), and the results read back from
the files it leaves in C:\\OUT.

Each case N writes C:\\OUT\\CNNNN.*: .OUT its redirected output, .RC its exit
code, .SCR its screen (SCRDUMP), .Ann each after command's output and .END
last, so a case without .END did not finish. Exit codes come from a ladder of
'if errorlevel N set RC=N' (there is no %ERRORLEVEL%, and an IF line's own
redirection is opened even when the test fails), and a tiny program that
ends with 0 comes before every case, because internal commands leave
ERRORLEVEL at the last program's value."""

import re
from dataclasses import dataclass
from typing import Callable

from .cases import DosResult
from .errors import MachineError
from .screen import read_dump

# mov ax,4C00h / int 21h
ZERO_COM = bytes.fromhex('b8004ccd21')
DOS_PATH = r'Z:\;C:\BIN'
SCRDUMP = r'C:\BIN\SCRDUMP.COM'


@dataclass(frozen=True)
class Shell:
    """What one machine's batch does its own way."""
    base_env: dict                            # values it starts with, put back after a case that set one
    clear_screen: str                         # the line that clears the screen
    opening: Callable[[int, str], str]        # (case number, case name) -> the case's first line
    with_output: Callable[[str, str], str]    # (command, file) -> the line with its output on the file
    drives: tuple = ()                        # drives besides C: whose folder is reset before a case
    # (command, file for its exit code) -> the command run by RUNCASE.COM,
    # which writes the exit code itself, or None where the ladder must do
    run_keeping_exit_code: Callable[[str, str], str] = None


def dos_text(lines):
    return ('\r\n'.join(lines) + '\r\n').encode('cp437')


def harness_files():
    """C:\\HARNESS's files every batch calls."""
    ladder = ['@echo off'] + [f'if errorlevel {n} set RC={n}' for n in range(256)]
    return {'HARNESS/RC.BAT': dos_text(ladder), 'HARNESS/ZERO.COM': ZERO_COM}


def check_cases(cases):
    names = [c.name for c in cases]
    if len(set(names)) != len(names):
        raise MachineError(f'case names repeat: {names}')
    if len(cases) > 9999 or any(len(c.after) > 99 for c in cases):
        raise MachineError('too many cases or after commands for the file names')


def batch_line(text, what):
    if '\r' in text or '\n' in text:
        raise MachineError(f'{what} must be a single line: {text!r}')
    # A batch file expands %...%; a typed command line does not.
    return text.replace('%', '%%')


def case_lines(index, case, shell):
    stem = rf'C:\OUT\C{index:04d}'
    lines = [shell.opening(index, case.name)]
    if case.reset_location:
        lines += ['C:', 'cd \\'] + [f'cd {d}:\\' for d in shell.drives]
    # A before command with a redirection of its own keeps it (echo X>COM1).
    lines += [c if '>' in c else shell.with_output(c, 'NUL') for c in (batch_line(c, 'a before command') for c in case.before)]
    for key, value in case.env.items():
        if not key or '=' in key:
            raise MachineError(f'case {case.name!r}: bad variable name {key!r}')
        lines.append(f'set {batch_line(key, "a variable")}={batch_line(str(value), "a variable value")}')
    command = batch_line(case.command, 'a command')
    by_runner = shell.run_keeping_exit_code and shell.run_keeping_exit_code(command, f'{stem}.RC')
    if not by_runner:
        lines.append(r'C:\HARNESS\ZERO.COM')
    if case.capture_screen:
        lines.append(shell.clear_screen)
    command = by_runner or command
    lines.append(shell.with_output(command, f'{stem}.OUT') if case.stdout_to_file else command)
    # The ladder and SET write nothing to the screen, so the dump still shows
    # what the command left there; SCRDUMP's own exit code comes too late to
    # matter.
    if not by_runner:
        lines.append(r'call C:\HARNESS\RC.BAT')
    if case.capture_screen:
        lines.append(rf'{SCRDUMP} {stem}.SCR')
    if not by_runner:
        lines += [f'echo %RC%>{stem}.RC', 'set RC=']
    lines += [f'set {batch_line(key, "a variable")}={shell.base_env.get(key.upper(), "")}' for key in case.env]
    lines += [shell.with_output(batch_line(c, 'an after command'), f'{stem}.A{n:02d}')
              for n, c in enumerate(case.after, 1)]
    lines.append(f'echo done>{stem}.END')
    return lines


def bin_programs(files):
    """The names of the programs C:\\BIN holds, from C:'s files {path: bytes}."""
    return {path[4:-4].upper() for path in files if re.fullmatch(r'BIN/[^/]+\.COM', path, re.I)}


def bin_program(command, programs):
    """(NAME, the rest of the line) when command starts one of the programs on
    C:\\BIN and holds no redirection or pipe of its own, else None."""
    name = re.match(r'([A-Za-z0-9_$~!#&@^-]{1,8})(\.COM)?(?= |$)', command, re.I)
    if name and name.group(1).upper() in programs and not re.search(r'[<>|]', command):
        return name.group(1).upper(), command[name.end():]
    return None


def case_label(name):
    """A case's name as a line of the batch may hold it: the shell honours
    '>' even on a REM line."""
    return re.sub(r'[^A-Za-z0-9_.+-]', '_', name)


def collect(files, index, case):
    """The result of case number index from C:'s files {path: bytes}, or None
    when it did not finish."""
    stem = f'OUT/C{index:04d}'
    if f'{stem}.END' not in files:
        return None
    result = DosResult()
    if case.stdout_to_file:
        result.stdout = files.get(f'{stem}.OUT') or b''
    result.exit_code = int(files[f'{stem}.RC'].strip())
    if case.capture_screen:
        result.rows, result.columns, shown = read_dump(files.get(f'{stem}.SCR'), case.name)
        result.screen, result.cursor, result.screen_raw = shown.lines, shown.cursor, shown.raw
    result.after = [files.get(f'{stem}.A{n:02d}') or b'' for n in range(1, len(case.after) + 1)]
    return result


def collect_all(files, cases):
    """{name: result} of the cases that finished, up to the first that did not."""
    results = {}
    for index, case in enumerate(cases, 1):
        one = collect(files, index, case)
        if one is None:
            break
        results[case.name] = one
    return results


def stopped_at(files, cases, results, begun=None):
    """Where a batch stopped, in words: the first case without results, and
    whether it had begun (begun: the number of the last case seen to begin,
    when the machine tells)."""
    if len(results) == len(cases):
        return 'after the last case'
    stuck = cases[len(results)]
    if files.get(f'OUT/C{len(results) + 1:04d}.RC') is not None:
        return f'an after command of case {stuck.name!r}'
    if begun == len(results) + 1:
        return f'case {stuck.name!r}'
    return f'case {stuck.name!r} or before it'
