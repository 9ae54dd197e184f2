#!/usr/bin/env python3
"""The differential run of the translator route: generated functions
(generate.py) and the run-time helpers' edges (differential_main.cpp) built
natively and through the route at several optimisation levels, the route's
programs run on DOSBox-X's 8086, and every line compared with native.

check(seeds, count, levels, explained=None) -> list of failures (empty when
all agree): a differing line names the seed, the level and the function (with
its source); a difference in a function where tools/msp430_faults.py finds a
known fault of clang's MSP430 backend (in its code or in a function it calls)
is that fault, not the translator's: it goes to `explained`, named with the
place, and does not fail;
a program that did not end with exit code 0 and "end", and any CPU fault in
DOSBox-X's log (which the harness stops at, naming the case: its self-test
shows that it sees one), fail too. One DOSBox-X start runs every program of a
call.

As a command, for make fuzz: differential.py [--seconds N] [--count K]
runs rounds of new seeds until N seconds (FUZZ_SECONDS, default 180) have
gone, and exits with 1 on the first round that fails, naming its seeds.
"""

import argparse
import os
import random
import re
import shutil
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent))
import generate  # noqa: E402
import route  # noqa: E402
from dosmachine import CPU_FAULT_PATTERN, DosCase, MachineFault, run  # noqa: E402

MAIN = HERE / 'differential_main.cpp'
# What DOSBox-X logs when the processor raised an exception no handler of the
# program took (INT 0, a division; INT 6, an unknown opcode), and any other
# word of its processor's.
CPU_FAULT = re.compile(rf'LOG_CPU|{CPU_FAULT_PATTERN}')


def cpu_faults(dos_run):
    """{case name or None: [log lines of CPU faults]}."""
    found = {}
    for case, text in dos_run.messages:
        if CPU_FAULT.search(text):
            found.setdefault(case, []).append(text)
    return found


def _with_known_fault(found):
    """{mangled function: the site} of the functions with a known fault's
    place in their own code or in what they call."""
    sites, calls = found
    flagged = {site.function: site for site in reversed(sites)}
    grown = True
    while grown:
        grown = False
        for caller, callees in calls.items():
            reached = [flagged[c] for c in callees if c in flagged]
            if caller not in flagged and reached:
                flagged[caller] = reached[0]
                grown = True
    return flagged


def _generated_symbol(name):
    """How the mangled name of a generated function (in an anonymous
    namespace) starts: its parameters' types follow."""
    return f'_ZN12_GLOBAL__N_1{len(name)}{name}E'


def check(seeds, count, levels, work=None, stall=60, limit=240, explained=None):
    own_work = work is None
    work = Path(work or tempfile.mkdtemp(prefix='translator-differential-'))
    failures = []
    try:
        programs = work / 'programs'
        programs.mkdir(parents=True, exist_ok=True)
        builds, names = [], {}
        for seed in seeds:
            generated = work / f'generated_{seed}.cpp'
            generate.write(seed, count, generated)
            sources = [MAIN, generated]
            builds.append((route.build_native, sources, work, f'seed{seed}'))
            for level in levels:
                builds.append((route.build_com, sources, level, work, f'seed{seed}'))
                builds.append((route.fault_sites, generated, level, work))
                names[(seed, level)] = f'G{len(names):03d}'
        try:
            built = route.in_parallel(builds)
        except route.RouteError as error:
            failures.append(f'a step of the route failed (seeds {", ".join(map(str, seeds))}): {error}')
            return failures
        natives, known = {}, {}
        for call, result in zip(builds, built):
            if call[0] is route.build_native:
                natives[int(call[3][4:])] = route.run_native(result)
            elif call[0] is route.fault_sites:
                known[(int(call[1].stem.split('_')[1]), call[2])] = _with_known_fault(result)
            else:
                shutil.copy(result, programs / f'{names[(int(call[4][4:]), call[2])]}.COM')
        cases = [DosCase(name, name) for name in names.values()]
        try:
            done = run('8086', cases, programs, stall=stall, timeout=limit)
        except MachineFault as fault:
            failures.append(f'{fault} (the cases are seed and level: {names})')
            return failures
        faults = cpu_faults(done)
        for (seed, level), name in names.items():
            where = f'seed {seed}, {level} ({name}.COM)'
            result, native = done[name], natives[seed]
            if faults.get(name):
                failures.append(f'{where}: a CPU fault: {faults[name]}')
            if result.exit_code != 0 or not result.stdout.endswith(b'end\n'):
                failures.append(f'{where}: ended with exit code {result.exit_code} and output {result.stdout[-200:]!r}')
            if result.stdout == native:
                continue
            functions = generate.sources(seed, count)
            got = dict(line.split(b' ', 1) for line in result.stdout.split(b'\n') if b' ' in line)
            for line in native.split(b'\n'):
                if b' ' not in line:
                    continue
                key, value = line.split(b' ', 1)
                if got.get(key) != value:
                    name_text = key.decode()
                    symbol = _generated_symbol(name_text)
                    site = next((found for function, found in known[(seed, level)].items()
                                 if function.startswith(symbol)), None)
                    if site is not None:
                        if explained is not None:
                            explained.append(f'{where}: {name_text}: the known fault {site.fault} in '
                                             f'{site.demangled or site.function}: {site.mir}')
                        continue
                    failures.append(f'{where}: {name_text}: native {value.decode()}, 8086 '
                                    f'{got.get(key, b"(missing)").decode(errors="replace")}\n'
                                    + functions.get(name_text, ''))
        return failures
    finally:
        if own_work and not failures:
            shutil.rmtree(work, ignore_errors=True)
        elif failures:
            failures.append(f'the programs and their sources are kept in {work}')


LEVELS = ['-Oz', '-Os', '-O1', '-O2', '-O3', '-O0']


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--seconds', type=int, default=int(os.environ.get('FUZZ_SECONDS', '180')))
    parser.add_argument('--count', type=int, default=60, help='functions a seed')
    parser.add_argument('--seeds', type=int, default=8, help='seeds a round (one DOSBox-X start)')
    args = parser.parse_args(argv)
    deadline = time.monotonic() + args.seconds
    rng = random.Random()
    rounds = functions = known = 0
    while True:
        seeds = [rng.randrange(1 << 30) for _ in range(args.seeds)]
        began = time.monotonic()
        explained = []
        failures = check(seeds, args.count, LEVELS, explained=explained)
        rounds += 1
        functions += len(seeds) * args.count
        known += len(explained)
        for line in explained:
            print(f'translator differential: explained by a known compiler fault: {line}')
        if failures:
            print(f'translator differential: round {rounds} (seeds {", ".join(map(str, seeds))}) FAILED:')
            print('\n'.join(failures))
            return 1
        print(f'translator differential: round {rounds} (seeds {", ".join(map(str, seeds))}) agrees at '
              f'{" ".join(LEVELS)} in {time.monotonic() - began:.0f} s'
              + (f', but for {len(explained)} differences of a known compiler fault' if explained else ''), flush=True)
        if time.monotonic() + (time.monotonic() - began) > deadline:
            break
    print(f'translator differential: {functions} functions at {len(LEVELS)} levels, {rounds} rounds: all agree'
          + (f' but for {known} differences, each where tools/msp430_faults.py finds a known fault of clang\'s '
             'MSP430 backend' if known else ''))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
