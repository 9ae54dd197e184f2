#!/usr/bin/env python3
"""Finds the places where clang's MSP430 backend (Debian 12's clang 14) is
known to miscompile, in the machine code it has just selected for one
translation unit: the MIR that clang prints with
    -g -mllvm -stop-after=finalize-isel
and the build's own flags (-g only gives each place its source line; the
code selected is the same).

Two faults are known:

byte-zext   `SUBREG_TO_REG 0, %v, subreg_8bit` claims that the 16-bit register
            holding the 8-bit %v has a zero upper byte. That holds when an
            8-bit instruction wrote %v (on MSP430 each clears the upper byte
            of a register it writes), but instruction selection also claims it
            where two paths meet (a PHI, from a ?:, a select or the loop of a
            byte shift) and one path brings the low byte of a 16-bit value
            unchanged: that COPY is coalesced away, and the upper byte is
            whatever the 16-bit value had. Taken as proof of a clear upper
            byte on a path: an 8-bit instruction, a zero extension, a 16-bit
            constant or AND mask below 100h, and a bool or 8-bit parameter
            the caller zero-extends by the ABI (every caller is C++ of the
            build, whose extension this check sees there); a claim only sxt
            or a byte copy reads is never relied on. A byte a call returns
            is not taken on trust: the callee may be assembly.
cmp-plus-1  `x > C` (and `x <= C`) is turned into `x >= C+1` (`x < C+1`)
            without asking whether C+1 overflows: for C the largest value of
            the type the compare becomes `cmp #0` read for carry (always or
            never) or `cmp #-32768` read for sign. Only -O0 keeps such a
            compare until then (the optimiser folds it first), but a compare
            of that form is wrong at any level, so it is looked for at all.

As a command, for the dos build, one object at a time:
    msp430_faults.py MIR --source FILE --accepted LIST [--root DIR]
exits with 1, naming the file, the function, the source line and the MIR
line of each place, unless LIST accepts it; an entry of LIST for FILE that
accepts no place also fails (the list must not outlive the code). LIST is
tools/msp430-faults-accepted.txt (its head says how an entry is written).

As a module: sites(mir_text) -> [Site], calls(mir_text) -> {function: callees}.
"""

import argparse
import re
import subprocess
import sys
from dataclasses import dataclass, field
from pathlib import Path


@dataclass
class Site:
    fault: str          # 'byte-zext' or 'cmp-plus-1'
    function: str       # the mangled name of the machine function
    mir: str            # the MIR line of the claim (or the compare)
    why: str            # what makes it wrong
    file: str = ''      # the source line of the place, from its debug location
    folder: str = ''    # the compile's folder, to which a relative file name may be relative
    line: int = 0
    demangled: str = field(default='', compare=False)


@dataclass
class Instr:
    defs: list
    opcode: str
    operands: list
    sets_flags: bool
    text: str
    block: str
    location: str


def _documents(text):
    """(IR module text, [function document text])."""
    parts = re.split(r'^---(?: \|)?\s*$', text, flags=re.M)
    ir = parts[1] if len(parts) > 1 else ''
    return ir, [p for p in parts[2:] if re.search(r'^name:', p, re.M)]


def _operands(rest):
    out, depth, cur = [], 0, ''
    for ch in rest:
        if ch in '([{':
            depth += 1
        elif ch in ')]}':
            depth -= 1
        if ch == ',' and depth == 0:
            out.append(cur.strip())
            cur = ''
        else:
            cur += ch
    if cur.strip():
        out.append(cur.strip())
    return out


INSTR = re.compile(r'^\s+(?:(?P<defs>[^=]+?)\s+=\s+)?(?P<rest>(?:[a-z-]+ )*[A-Z][A-Za-z0-9_]*\b.*)$')


def _body(doc):
    m = re.search(r'^body:\s*\|\s*\n(.*)', doc, re.S | re.M)
    instrs, block = [], ''
    for line in (m.group(1) if m else '').split('\n'):
        b = re.match(r'^\s*(bb\.\d+)', line)
        if b:
            block = b.group(1)
            continue
        if re.match(r'^\s*(successors|liveins):', line) or not line.strip():
            continue
        i = INSTR.match(line)
        if not i:
            continue
        rest = i.group('rest')
        location = ''
        loc = re.search(r',?\s*debug-location (!\d+)', rest)
        if loc:
            location = loc.group(1)
            rest = rest[:loc.start()] + rest[loc.end():]
        words = rest.split(' ', 1)
        while words[0].islower() or '-' in words[0]:     # flags: nsw, frame-setup, ...
            words = words[1].split(' ', 1)
        opcode = words[0]
        operands = _operands(words[1].split(' :: ')[0]) if len(words) > 1 else []
        sets_flags = 'implicit-def $sr' in operands or 'implicit-def dead $sr' in operands
        operands = [o for o in operands if not o.startswith('implicit')]
        defs = [d.strip().split(':')[0] for d in i.group('defs').split(',')] if i.group('defs') else []
        instrs.append(Instr(defs, opcode, operands, sets_flags, re.sub(r',? debug-location !\d+', '', line.strip()),
                            block, location))
    return instrs


def _vreg(operand):
    """'killed %15' -> ('%15', None); '%0.subreg_8bit' -> ('%0', 'subreg_8bit')."""
    m = re.search(r'(%\d+)(?:\.(\w+))?', operand)
    return (m.group(1), m.group(2)) if m else (None, None)


def _metadata(ir):
    return dict(re.findall(r'^\s*(!\d+) = (?:distinct )?(.*)$', ir, re.M))


def _source_of(location, meta):
    """The file and line of a debug location (its innermost one: an inlined
    routine's own line)."""
    text = meta.get(location, '')
    line = re.search(r'line: (\d+)', text)
    scope = re.search(r'scope: (!\d+)', text)
    seen = set()
    while scope and scope.group(1) not in seen:
        seen.add(scope.group(1))
        node = meta.get(scope.group(1), '')
        f = re.search(r'file: (!\d+)', node)
        if f:
            file_node = meta.get(f.group(1), '')
            name = re.search(r'filename: "([^"]*)"', file_node)
            folder = re.search(r'directory: "([^"]*)"', file_node)
            if name:
                return name.group(1), folder.group(1) if folder else '', int(line.group(1)) if line else 0
        scope = re.search(r'scope: (!\d+)', node)
    return '', '', int(line.group(1)) if line else 0


def _parameters(ir, name):
    """[(type, attributes)] of the IR function `name`, or None."""
    m = re.search(r'^\s*(?:define|declare) [^@\n]*@' + re.escape(name) + r'\((.*)\)[^()\n]*(?:\{|$)', ir, re.M)
    if not m:
        return None
    return [(p.split()[0], p) for p in _operands(m.group(1))] if m.group(1).strip() else []


def _zero_extended_argument_registers(ir, name):
    """The registers of the 8-bit and bool parameters the caller zero-extends
    (zeroext), by the MSP430 EABI as clang assigns them: R12-R15 in order, a
    32-bit value in two, split between R15 and the stack when one is left."""
    params = _parameters(ir, name)
    if params is None:
        return set()
    regs, left, used_stack, out = ['$r12', '$r13', '$r14', '$r15'], 4, False, set()
    for ty, text in params:
        if 'byval' in text:
            continue
        parts = {'i32': 2, 'i64': 4}.get(ty, 1)
        if ty not in ('i1', 'i8', 'i16', 'i32', 'i64', 'ptr') and not ty.endswith('*'):
            return out          # a type assigned otherwise: what follows is unknown
        if not used_stack and parts == 2 and left == 1:
            left, used_stack = 0, True
        elif parts <= left:
            reg = regs[4 - left]
            left -= parts
            if parts == 1 and ty in ('i1', 'i8') and re.search(r'\bzeroext\b', text):
                out.add(reg)
        else:
            used_stack = True
    return out


ZERO_UPPER_16 = {'SUBREG_TO_REG', 'MOVZX16rr8', 'MOVZX16rm8', 'ZEXT16r'}


def _byte_zext_sites(name, instrs, liveins, ir):
    defs = {d: i for i in instrs for d in i.defs if d.startswith('%')}
    safe_args = _zero_extended_argument_registers(ir, name)

    def bad_leaves(vreg, seen):
        if vreg in seen:
            return []
        seen.add(vreg)
        d = defs.get(vreg)
        if d is None:
            return [f'{vreg} has no definition here']
        if d.opcode == 'PHI':
            found = []
            for operand in d.operands[0::2]:
                found += bad_leaves(_vreg(operand)[0], seen)
            return found
        if d.opcode == 'COPY':
            source, sub = _vreg(d.operands[0])
            if source is None:
                return [f'{d.text} (a byte register, as a call or the caller left it)']
            if sub is None:
                return bad_leaves(source, seen)
            wide = defs.get(source)
            if wide is not None and (wide.opcode in ZERO_UPPER_16 or _small_constant(wide)):
                return []
            if wide is not None and wide.opcode == 'COPY' and wide.operands[0] in safe_args \
                    and liveins.get(wide.operands[0]) == source:
                return []
            made = wide.text if wide is not None else source
            return [f'{d.text} (the low byte of: {made})']
        if d.opcode == 'IMPLICIT_DEF' or re.match(r'^[A-Z]+8', d.opcode):
            return []           # an 8-bit instruction cleared the upper byte
        return [f'{d.text} (not an 8-bit instruction)']

    users = {}
    for i in instrs:
        for operand in i.operands:
            users.setdefault(_vreg(operand), []).append(i)

    def low_byte_only(vreg):
        # sxt and a byte copy read the low byte alone: the claim is then never relied on.
        wide, low = users.get((vreg, None), []), users.get((vreg, 'subreg_8bit'), [])
        return bool(wide or low) and all(u.opcode == 'SEXT16r' for u in wide)

    found = []
    for i in instrs:
        if i.opcode == 'SUBREG_TO_REG' and len(i.operands) >= 3 and i.operands[0] == '0' \
                and i.operands[2].endswith('subreg_8bit') and not low_byte_only(i.defs[0]):
            leaves = bad_leaves(_vreg(i.operands[1])[0], set())
            if leaves:
                found.append((i, 'the upper byte is not cleared on a path that brings ' + '; '.join(leaves)))
    return found


def _small_constant(instr):
    if instr.opcode in ('MOV16ri', 'MOV16rc') and re.fullmatch(r'-?\d+', instr.operands[0]):
        return 0 <= int(instr.operands[0]) <= 255
    if instr.opcode in ('AND16ri', 'AND16rc') and re.fullmatch(r'-?\d+', instr.operands[-1]):
        return 0 <= int(instr.operands[-1]) <= 255
    return False


# The MSP430 condition codes a JCC carries.
HS, LO, GE, L = '2', '3', '4', '5'
COMPARE = re.compile(r'^CMP(8|16)(?:rc|ri|mc|mi)$')


def _compare_sites(instrs):
    """A compare with #0 read for carry, or with the smallest signed value
    read for sign: what `x > MAX` becomes; no correct lowering makes either."""
    found = []
    users = {}
    for i in instrs:
        for operand in i.operands:
            v = _vreg(operand)[0]
            if v:
                users.setdefault(v, []).append(i)
    for k, i in enumerate(instrs):
        m = COMPARE.match(i.opcode)
        if not m or not re.fullmatch(r'-?\d+', i.operands[-1]):
            continue
        c = int(i.operands[-1])
        unsigned = c == 0
        signed = c == (-128 if m.group(1) == '8' else -32768)
        if not (unsigned or signed):
            continue
        for j in instrs[k + 1:]:
            if j.block != i.block:
                break
            if j.opcode == 'JCC' and len(j.operands) > 1:
                cond = j.operands[1]
                if (unsigned and cond in (HS, LO)) or (signed and cond in (GE, L)):
                    found.append((i, f'{"carry" if unsigned else "sign"} read by {j.text}: '
                                     'a compare with the largest value plus 1'))
                break
            if j.opcode == 'COPY' and j.operands and j.operands[0] == '$sr':
                readers = users.get(j.defs[0], [])
                if unsigned and any(r.opcode.startswith('AND16r') and r.operands[-1] == '1' for r in readers):
                    found.append((i, f'carry read by {j.text}: a compare with the largest value plus 1'))
                break
            if j.sets_flags and not j.opcode.startswith('ADJCALLSTACK'):
                break
    return found


def sites(mir_text):
    ir, docs = _documents(mir_text)
    meta = _metadata(ir)
    out = []
    for doc in docs:
        name = re.search(r'^name:\s+(\S+)', doc, re.M).group(1)
        liveins = dict(re.findall(r"- \{ reg: '(\$\w+)', virtual-reg: '(%\d+)' \}", doc))
        instrs = _body(doc)
        for fault, found in (('byte-zext', _byte_zext_sites(name, instrs, liveins, ir)),
                             ('cmp-plus-1', _compare_sites(instrs))):
            for instr, why in found:
                file, folder, line = _source_of(instr.location, meta)
                out.append(Site(fault, name, instr.text, why, file, folder, line))
    _demangle(out)
    return out


def calls(mir_text):
    """{function: {callees}} of the machine functions."""
    _, docs = _documents(mir_text)
    out = {}
    for doc in docs:
        name = re.search(r'^name:\s+(\S+)', doc, re.M).group(1)
        out[name] = set(re.findall(r'CALL\w* @([\w.$]+)', doc))
    return out


def _demangle(found):
    names = sorted({s.function for s in found})
    if not names:
        return
    try:
        done = subprocess.run(['c++filt'], input='\n'.join(names), capture_output=True, text=True, timeout=60)
        plain = dict(zip(names, done.stdout.split('\n')))
    except (OSError, subprocess.SubprocessError):
        plain = {}
    for s in found:
        s.demangled = plain.get(s.function, s.function)


# --- the accepted places -------------------------------------------------

def _normal(text):
    return ' '.join(text.split())


def read_accepted(path):
    """[{source, function, line, fault, reason, where}] from the list: blocks
    of `key: value` lines, a blank line between entries, # for comments."""
    entries, cur = [], {}
    lines = Path(path).read_text(encoding='utf-8').split('\n') + ['']
    for number, line in enumerate(lines, 1):
        if line.startswith('#'):
            continue
        if not line.strip():
            if cur:
                missing = {'source', 'function', 'line', 'fault', 'reason'} - set(cur)
                if missing:
                    raise ValueError(f'{path}:{cur["where"]}: the entry lacks {", ".join(sorted(missing))}')
                entries.append(cur)
            cur = {}
            continue
        key, sep, value = line.partition(':')
        if not sep:
            raise ValueError(f'{path}:{number}: not `key: value`: {line}')
        cur.setdefault('where', number)
        key = key.strip()
        cur[key] = (cur[key] + ' ' + value.strip()) if key in cur else value.strip()
    return entries


def source_path(site, root):
    # The build maps the tree's folder away (-ffile-prefix-map): a relative
    # name is the tree's, else the compile folder's.
    path = Path(site.file)
    if not path.is_absolute():
        path = Path(root) / site.file
        if not path.exists() and site.folder:
            path = Path(site.folder) / site.file
    return path


def source_text(site, root):
    path = source_path(site, root)
    try:
        return _normal(path.read_text(encoding='utf-8', errors='replace').split('\n')[site.line - 1])
    except (OSError, IndexError):
        return ''


def _matches(entry, site, source, text):
    return (entry['source'] == source and entry['fault'] == site.fault
            and entry['function'] in (site.demangled, site.function)
            and _normal(entry['line']) == text)


def judge(found, source, entries, root):
    """(refused sites with their source texts, stale entries) of one source."""
    refused, used = [], set()
    for site in found:
        text = source_text(site, root)
        hits = [k for k, e in enumerate(entries) if _matches(e, site, source, text)]
        used.update(hits)
        if not hits:
            refused.append((site, text))
    stale = [e for k, e in enumerate(entries) if e['source'] == source and k not in used]
    return refused, stale


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('mir')
    parser.add_argument('--source', required=True, help='the C++ file the MIR was compiled from')
    parser.add_argument('--accepted', required=True)
    parser.add_argument('--root', default=str(Path(__file__).resolve().parent.parent))
    args = parser.parse_args(argv)
    root = Path(args.root).resolve()
    source = Path(args.source).resolve()
    shown = str(source.relative_to(root)) if source.is_relative_to(root) else str(source)
    found = sites(Path(args.mir).read_text(encoding='utf-8', errors='replace'))
    entries = read_accepted(args.accepted)
    refused, stale = judge(found, shown, entries, root)
    for site, text in refused:
        place = source_path(site, root).resolve()
        place = str(place.relative_to(root)) if place.is_relative_to(root) else str(place)
        print(f'{shown}: in {site.demangled or site.function}: clang\'s MSP430 backend miscompiles here '
              f'({site.fault}): {place}:{site.line}: {text}\n'
              f'    MIR: {site.mir}\n    {site.why}\n'
              f'    rewrite the code, or accept the place in {args.accepted} with its reason:\n'
              f'      source: {shown}\n      function: {site.demangled or site.function}\n'
              f'      line: {text}\n      fault: {site.fault}\n      reason: ...', file=sys.stderr)
    for entry in stale:
        print(f'{args.accepted}:{entry["where"]}: no such place is left in {shown} '
              f'({entry["function"]}: {entry["line"]}): remove the entry', file=sys.stderr)
    return 1 if refused or stale else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
