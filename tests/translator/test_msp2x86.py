"""The translator (tools/msp2x86.py) on its own: what it does not know stops it
with an error that names the file and the line, and the translations whose
meaning rests on the flags or on a pattern it recognises are the ones meant."""

import re
import shutil
import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent))
sys.path.insert(0, str(HERE.parent.parent / 'tools'))
import bounded  # noqa: E402
import msp2x86  # noqa: E402


def source_file(body):
    """A .s file of one function f whose first instruction is on line 3."""
    f = tempfile.NamedTemporaryFile('w', suffix='.s', prefix='msp2x86-test-', delete=False)
    f.write('\t.text\nf:\n' + textwrap.dedent(body).strip('\n') + '\n')
    f.close()
    return Path(f.name)


def translate(body):
    path = source_file(body)
    try:
        return msp2x86.translate(str(path))
    finally:
        path.unlink()


def instructions(text):
    """The 8086 lines of a translation: no comments, directives or the header."""
    return [line.strip() for line in text.splitlines()
            if line.strip() and line != 'f:' and not line.strip().startswith(('#', '.code16', '.arch', '.text'))]


# (what, the function's body, the line the error names, what it says: a pattern)
REFUSED = [
    ('a mnemonic MSP430 does not have', 'frob r12', 3, 'unsupported instruction'),
    ('... with two operands', 'frob r12, r13', 3, 'unsupported instruction'),
    ('decimal addition', 'dadd r12, r13', 3, 'dadd'),
    ('an instruction of three operands', 'mov r12, r13, r14', 3, 'unsupported instruction'),
    ('a return from an interrupt', 'reti', 3, 'unsupported instruction'),
    ('a move into SR', 'cmp r12, r13\nmov r12, r2', 4, 'writes of SR'),
    ('bits set in SR (eint)', 'bis #8, sr', 3, 'writes of SR'),
    ('a pop into SR', 'pop r2', 3, 'pop into this destination'),
    ('SR rotated', 'rra r2', 3, 'unsupported operand'),
    ('SR incremented', 'inc r2', 3, 'SR'),
    ('SR read at a function\'s entry', 'mov r2, r12', 3, 'status register with flags of unknown meaning'),
    ('SR read after xor (V unknown)', 'xor r13, r12\nmov r2, r13', 4, 'status register with flags of unknown meaning'),
    ('SR read after rrc', 'clrc\nrrc r12\npush r2', 5, 'status register with flags of unknown meaning'),
    ('SR read after a call', 'cmp r12, r13\ncall #g\nand r2, r14', 5, 'status register with flags of unknown meaning'),
    ('a carry jump at the entry', 'jhs .L1\n.L1:\nret', 3, 'carry of unknown meaning'),
    ('jl after xor', 'xor r13, r12\njl .L1\n.L1:\nret', 4, 'N xor V of unknown meaning'),
    ('jeq after rrc', 'clrc\nrrc r12\njeq .L1\n.L1:\nret', 5, 'Z/N of unknown meaning'),
    ('flags of two kinds where paths meet', 'cmp r12, r13\njeq .L2\nadd r12, r13\n.L2:\njhs .L1\n.L1:\nret',
     7, 'carry of unknown meaning'),
    ('addc with no carry set', 'addc r12, r13', 3, 'carry of unknown meaning'),
    ('a conditional jump out of the file', 'cmp r12, r13\njeq g\nret', 4, 'out of the file'),
    ('CG as a source', 'mov r3, r12', 3, 'r3 as a source'),
    ('PC as a source', 'mov pc, r12', 3, 'r0 as a source'),
    ('a byte operation on SP', 'mov.b r12, sp', 3, 'byte operation on SP'),
    ('an autoincrement destination', 'mov r12, @r13+', 3, 'autoincrement destination'),
    ('a call through @Rn+', 'call @r12+', 3, 'call through @Rn+'),
    ('an immediate destination', 'mov r12, #3', 3, 'unsupported destination'),
    ('SP sign-extended', 'sxt sp', 3, 'byte operation on SP'),
    ('a register MSP430 does not have', 'nop\nmov r16, r12', 4, 'register r16'),
    ('CG as a base', 'mov 0(r3), r12', 3, 'base register r3'),
    ('SR as a base', 'mov 2(r2), r12', 3, 'base register r2'),
    ('an operand of no mode', 'nop\nmov @r12-, r13', 4, 'bad operand'),
]


class UnknownInputStops(unittest.TestCase):
    def test_each_is_refused_with_the_file_and_the_line(self):
        for what, body, line, says in REFUSED:
            with self.subTest(what):
                path = source_file(body)
                try:
                    with self.assertRaises(msp2x86.TranslateError) as caught:
                        msp2x86.translate(str(path))
                finally:
                    path.unlink()
                message = str(caught.exception)
                self.assertTrue(message.startswith(f'{path}:{line}: '), message)
                self.assertRegex(message, says)

    def test_the_command_fails_names_the_place_and_writes_nothing(self):
        path = source_file('nop\nmov r2, r12')
        out = path.with_suffix('.8086.s')
        try:
            done = bounded.run([sys.executable, str(HERE.parent.parent / 'tools' / 'msp2x86.py'), str(path),
                                '-o', str(out)], 60, capture_output=True, text=True)
            self.assertEqual(done.returncode, 1)
            self.assertRegex(done.stderr, rf'^msp2x86: {re.escape(str(path))}:4: mov r2, r12: ')
            self.assertFalse(out.exists())
        finally:
            path.unlink()
            out.unlink(missing_ok=True)


class FlagKinds(unittest.TestCase):
    """MSP430's C after sub/cmp is "no borrow", the 8086's CF "borrow"; after
    and/bit MSP430 sets C = not Z. The jumps and the reads of SR follow."""

    def test_carry_jumps_by_the_kind_of_the_last_flag_setter(self):
        # (setter, MSP430 jump, 8086 jump)
        cases = [('cmp r12, r13', 'jhs', 'jnc'), ('cmp r12, r13', 'jlo', 'jc'),
                 ('sub #3, r12', 'jc', 'jnc'), ('sub #3, r12', 'jnc', 'jc'),
                 ('add r12, r13', 'jhs', 'jc'), ('add r12, r13', 'jlo', 'jnc'),
                 ('and #1, r12', 'jhs', 'jne'), ('bit #4, r12', 'jlo', 'je'),
                 ('cmp r12, r13', 'jge', 'jge'), ('cmp r12, r13', 'jl', 'jl'), ('bit #4, r12', 'jeq', 'je')]
        for setter, jump, expected in cases:
            with self.subTest(setter=setter, jump=jump):
                lines = instructions(translate(f'{setter}\n{jump} .L1\nret\n.L1:\nret'))
                self.assertIn(f'{expected} .L1', lines)

    def test_sr_read_calls_the_routine_for_the_meaning_of_cf(self):
        # msp430_abi.S builds SR = C | Z<<1 | N<<2 | V<<8 in AX, the flags untouched
        # (tests/emulated/test_abi_routines.py runs each entry)
        cases = [('cmp r12, r13', '__msp_sr_inverted'), ('sub #3, r12', '__msp_sr_inverted'),
                 ('add r12, r13', '__msp_sr_direct'), ('clrc\nrlc r12', '__msp_sr_direct'),
                 ('and r12, r13', '__msp_sr_notz'), ('bit #4, r12', '__msp_sr_notz')]
        for setter, routine in cases:
            with self.subTest(setter):
                lines = instructions(translate(f'{setter}\nmov r2, r14\nret'))
                self.assertEqual(lines[-3:], [f'call {routine}', 'xchgw %ax, %dx', 'ret'])
        # the x(R1) base outlives it: the routine keeps BP
        lines = instructions(translate('mov 2(r1), r12\ncmp r12, r13\nmov r2, 4(r1)\nret'))
        self.assertEqual(lines[-3:], ['call __msp_sr_inverted', 'movw %ax, 4(%bp)', 'ret'])

    def test_the_borrow_as_a_value(self):
        # mov #1, X; bic r2, X: X = not C (after cmp, the borrow). Where the flags are read
        # after it, a jump over a move, which leaves them alone
        lines = instructions(translate('cmp r12, r13\nmov #1, r14\nbic r2, r14\njeq .L1\nret\n.L1:\nret'))
        self.assertEqual(lines[1:5], ['movw $0, %dx', 'jnc .Lm2x1', 'movw $1, %dx', '.Lm2x1:'])
        # else from SBB: -CF, then CF (the borrow, after cmp) or 1 - CF (not the carry, after add)
        cases = [('cmp r12, r13', 'r14', ['sbbw %dx, %dx', 'negw %dx']),
                 ('add r12, r13', 'r14', ['sbbw %dx, %dx', 'incw %dx']),
                 ('sub #4, r12', 'r8', ['sbbw %ax, %ax', 'negw %ax', 'movw %ax, __msp_r8']),
                 ('bit #4, r12', 'r14', ['movw $0, %dx', 'jne .Lm2x1', 'movw $1, %dx', '.Lm2x1:'])]
        for setter, x, expected in cases:
            with self.subTest(setter):
                self.assertEqual(instructions(translate(f'{setter}\nmov #1, {x}\nbic r2, {x}\nret'))[1:-1], expected)

    def test_bis_between_a_compare_and_its_jump_keeps_the_flags(self):
        lines = instructions(translate('cmp r12, r13\nbis #1, r14\njeq .L1\nret\n.L1:\nret'))
        # ... and where no jump follows, costs nothing
        self.assertEqual(instructions(translate('cmp r12, r13\nbis #1, r14\nret')), ['cmpw %bx, %cx', 'orw $1, %dx', 'ret'])
        self.assertEqual(lines[:5], ['cmpw %bx, %cx', 'pushf', 'orw $1, %dx', 'popf', 'je .L1'])


class StepsOfOneAndTwo(unittest.TestCase):
    """add/sub of 1 become INC/DEC, which leave CF: only where nothing reads the carry; of 2,
    two of them into a register, only where nothing reads any flag (V would be the second's)."""

    def test_each_by_what_reads_the_flags_after_it(self):
        # (body, the lines of the step)
        cases = [
            ('inc r12\nret', ['incw %bx']),
            ('dec r14\nret', ['decw %dx']),
            ('add #-1, r9\nret', ['decw %si']),
            ('sub #-1, r10\nret', ['incw %di']),
            ('incd r13\nret', ['incw %cx', 'incw %cx']),
            ('decd r12\nret', ['decw %bx', 'decw %bx']),
            ('add #2, r1\nret', ['incw %sp', 'incw %sp']),
            ('inc.b r12\nret', ['incb %bl', 'movb $0, %bh']),
            ('inc r8\nret', ['incw __msp_r8']),
            ('dec.b r15\nret', ['decb __msp_r15', 'movb $0, __msp_r15+1']),
            ('inc 4(r12)\nret', ['incw 4(%bx)']),
            # Z, N and V read: INC and DEC set them as ADD and SUB do
            ('dec r12\njne .L1\nret\n.L1:\nret', ['decw %bx']),
            ('inc r12\njge .L1\nret\n.L1:\nret', ['incw %bx']),
            # the carry read, at once or where paths meet: ADD and SUB
            ('inc r12\njhs .L1\nret\n.L1:\nret', ['addw $1, %bx']),
            ('dec r12\njeq .L1\naddc r13, r14\n.L1:\nret', ['subw $1, %bx']),
            ('inc r12\nmov r2, r13\nret', ['addw $1, %bx']),
            # any flag read after a step of 2, or one into memory
            ('incd r12\njeq .L1\nret\n.L1:\nret', ['addw $2, %bx']),
            ('incd r8\nret', ['addw $2, __msp_r8']),
            # the flags set again before anything reads them
            ('inc r12\ncmp r12, r13\njhs .L1\nret\n.L1:\nret', ['incw %bx']),
            ('inc r12\nclrc\nrrc r13\nret', ['incw %bx']),
        ]
        for body, expected in cases:
            with self.subTest(body):
                self.assertEqual(instructions(translate(body))[:len(expected)], expected)

    def test_the_x_r1_base_follows_sp_through_the_steps(self):
        lines = instructions(translate('mov 2(r1), r12\nincd r1\nmov 2(r1), r13\nret'))
        self.assertEqual(lines, ['movw %sp, %bp', 'movw 2(%bp), %bx', 'incw %sp', 'incw %sp',
                                 'movw 2+2(%bp), %cx', 'ret'])


class StackBase(unittest.TestCase):
    """x(R1) is x(BP) once BP holds SP: where paths meet, only when every path into the label
    leaves BP the same distance from SP."""

    def reloads(self, body):
        return instructions(translate(body)).count('movw %sp, %bp')

    def test_where_paths_meet(self):
        # (what, body, the loads of BP from SP)
        cases = [
            ('a label every path reaches with BP = SP', 'mov 2(r1), r12\ntst r12\njeq .L1\nmov 4(r1), r13\n'
             '.L1:\nmov 6(r1), r14\nret', 1),
            ('a loop whose body keeps BP', 'mov 2(r1), r12\n.L1:\nadd 4(r1), r12\ncmp r12, r13\njne .L1\nret', 1),
            ('a path that moves SP by a push', 'mov 2(r1), r12\ntst r12\njeq .L1\npush r13\n.L1:\n'
             'mov 6(r1), r14\nret', 2),
            ('a path with a call', 'mov 2(r1), r12\ntst r12\njeq .L1\ncall #g\n.L1:\nmov 6(r1), r14\nret', 2),
            ('a path that uses BP for another base', 'mov 2(r1), r12\ntst r12\njeq .L1\nmov 2(r13), r14\n'
             '.L1:\nmov 6(r1), r14\nret', 2),
            ('a loop whose body calls', 'mov 2(r1), r12\n.L1:\nadd 4(r1), r12\ncall #g\njmp .L1', 2),
            # a label that a table or an address names may be reached from anywhere
            ('a label in a jump table', 'mov 2(r1), r12\njmp .L1\n.L1:\nmov 6(r1), r14\nret\n'
             '.Ltab:\n.short .L1', 2),
            ('a label taken as a value', 'mov 2(r1), r12\nmov #.L1, r13\njmp .L1\n.L1:\nmov 6(r1), r14\nret', 2),
        ]
        for what, body, loads in cases:
            with self.subTest(what):
                self.assertEqual(self.reloads(body), loads)

    def test_the_distance_carries_over_the_label(self):
        lines = instructions(translate('mov 2(r1), r12\npush r13\ntst r12\njeq .L1\nmov 4(r1), r13\n'
                                       '.L1:\nmov 6(r1), r14\nret'))
        self.assertEqual(lines[-2:], ['movw 6+-2(%bp), %dx', 'ret'])

    def test_a_base_register_that_holds_an_address_on_the_stack_stands_for_sp(self):
        # (body, the read of 4(r1) at its end): SI and DI outlive calls, BX does not
        cases = [
            ('mov r1, r10\ncall #g', 'movw 4(%di), %bx'),
            ('mov r1, r9\nadd #6, r9\ncall #g', 'movw 4-6(%si), %bx'),
            ('mov r1, r10\npush r13\ncall #g', 'movw 4-2(%di), %bx'),     # 4(SP) is 2(DI) now
            ('mov r1, r10\nincd r1\ncall #g', 'movw 4+2(%di), %bx'),
            ('mov r1, r10\ninc r10\ncall #g', 'movw 4-1(%di), %bx'),
            ('mov r1, r12\ncall #g', 'movw %sp, %bp'),
            ('mov r1, r10\nmov @r10+, r13\ncall #g', 'movw %sp, %bp'),
            ('mov r1, r10\nmov r13, r10\ncall #g', 'movw %sp, %bp'),
            ('mov r1, r10\nmov r13, r1\ncall #g', 'movw %sp, %bp'),
            ('mov r1, r10\ntst r12\njeq .L1\nmov r13, r10\n.L1:\ncall #g', 'movw %sp, %bp'),
            ('mov r1, r10\ntst r12\njeq .L1\npush r13\n.L1:\ncall #g', 'movw %sp, %bp'),
            ('mov r1, r10\ntst r12\njeq .L1\nmov r13, r14\n.L1:\ncall #g', 'movw 4(%di), %bx'),
        ]
        for body, read in cases:
            with self.subTest(body):
                lines = instructions(translate(f'{body}\nmov 4(r1), r12\nret'))
                self.assertIn(read, lines[-3:])

    def test_an_address_on_the_stack_is_one_lea_where_the_add_leaves_no_flag_read(self):
        self.assertEqual(instructions(translate('mov r1, r12\nadd #20, r12\nmov 2(r1), r13\nret')),
                         ['movw %sp, %bp', 'leaw 20(%bp), %bx', 'movw 2(%bp), %cx', 'ret'])
        self.assertEqual(instructions(translate('mov r1, r8\nadd #6, r8\nret')),
                         ['movw %sp, %bp', 'leaw 6(%bp), %ax', 'movw %ax, __msp_r8', 'ret'])
        # the add's flags read, a label between, a byte add: a move and an add
        for body in ('mov r1, r12\nadd #20, r12\njeq .L1\n.L1:\nret', 'mov r1, r12\n.L2:\nadd #20, r12\nret',
                     'mov r1, r12\nadd.b #20, r12\nret', 'mov r1, r12\nadd #20, r13\nret'):
            with self.subTest(body):
                self.assertEqual(instructions(translate(body))[0], 'movw %sp, %bx')


class HeldInRegisters(unittest.TestCase):
    """A register kept in memory is read from the 8086 register that a word move left holding
    the same value, until either changes, a call may change it, or paths meet."""

    def test_what_a_later_read_of_r8_takes(self):
        cases = [
            ('mov r12, r8\nmov r8, r13', 'movw %bx, %cx'),
            ('mov r8, r12\nmov r8, r13', 'movw %bx, %cx'),
            ('mov r1, r7\nmov r7, r8\nmov r8, r12', 'movw %sp, %bx'),
            ('mov r9, r8\ncall #g\nmov r8, r12', 'movw %si, %bx'),      # SI and R8 outlive a call
            ('mov r9, r8\nmov.b 2(r8), r12', 'movb 2(%si), %bl'),
            ('mov r13, r8\nmov.b 2(r8), r12', 'movw %cx, %bp'),
            ('mov r9, r7\npush r7', 'pushw %si'),
            ('mov r12, r8\nadd r8, r13', 'addw %bx, %cx'),
            ('mov r12, r8\ncall #g\nmov r8, r13', 'movw __msp_r8, %cx'),
            ('mov r9, r15\ncall #g\nmov r15, r12', 'movw __msp_r15, %bx'),
            ('mov r12, r8\ninc r12\nmov r8, r13', 'movw __msp_r8, %cx'),
            ('mov r12, r8\nmov #3, r8\nmov r8, r13', 'movw __msp_r8, %cx'),
            ('mov r12, r8\nmov.b @r12+, r13\nmov r8, r14', 'movw __msp_r8, %dx'),
            ('mov r12, r8\npop r12\nmov r8, r13', 'movw __msp_r8, %cx'),
            ('mov r1, r7\npush r12\nmov r7, r12', 'movw __msp_r7, %bx'),
            ('mov r1, r7\nsub #2, r1\nmov r7, r12', 'movw __msp_r7, %bx'),
            ('mov r1, r7\nadd #4, r7\nmov r7, r12', 'xchgw %ax, %bx'),      # AX holds it (below)
            ('mov r12, r8\ntst r14\njeq .L1\nmov r14, r8\n.L1:\nmov r8, r13', 'movw __msp_r8, %cx'),
            ('mov r12, r8\ntst r14\njeq .L1\ninc r14\n.L1:\nmov r8, r13', 'movw %bx, %cx'),   # both paths
            ('mov.b r12, r8\nmov r8, r13', 'xchgw %ax, %cx'),
        ]
        for body, last in cases:
            with self.subTest(body):
                lines = instructions(translate(f'{body}\nret'))
                self.assertIn(last, lines[1:])

    def test_a_move_of_what_a_register_holds_already_is_none(self):
        self.assertEqual(instructions(translate('mov r8, r12\nmov r8, r12\nret')),
                         ['movw __msp_r8, %bx', 'ret'])


class AxFollowed(unittest.TestCase):
    """After the translation, a word __msp_rN that AX holds (loaded or stored through it) is read
    from AX, until AX or the word changes or paths meet."""

    def test_each_read_by_what_came_between(self):
        store = ['\tmovw %ax, __msp_r8']
        # (lines after the store, what they become)
        cases = [
            (['\tmovw __msp_r8, %ax'], []),
            (['\tmovb __msp_r8, %al'], []),
            (['\tmovw %ax, __msp_r8'], []),
            (['\tmovw __msp_r8, %bx'], ['\tmovw %ax, %bx']),
            (['\taddb __msp_r8, %cl'], ['\taddb %al, %cl']),
            (['\tcmpb $0, __msp_r8'], ['\ttestb %al, %al']),
            (['\tcmpw $0, __msp_r8'], ['\ttestw %ax, %ax']),
            (['\tcmpw $7, __msp_r8'], ['\tcmpw $7, %ax']),
            (['\tpushw __msp_r8'], ['\tpushw %ax']),
            (['\tmovw __msp_r8, %bp'], ['\tmovw %ax, %bp']),
            # AX or the word read, the word kept, a conditional jump: still held
            (['\tmovw %ax, __msp_r7', '\tje .L1', '\tcmpw $1, __msp_r8', '\tmovw __msp_r7, %bx'],
             ['\tmovw %ax, __msp_r7', '\tje .L1', '\tcmpw $1, %ax', '\tmovw %ax, %bx']),
            (['\tmovw %ax, %dx', '\tmovw __msp_r8, %bx'], ['\tmovw %ax, %dx', '\tmovw %ax, %bx']),
            (['\taddw %ax, __msp_r7', '\tmovw __msp_r8, %bx'], ['\taddw %ax, __msp_r7', '\tmovw %ax, %bx']),
            # AX changed: by name, or as a string or multiply instruction, a call or a label's paths
            (['\txorw %ax, %ax', '\tmovw __msp_r8, %bx'], None),
            (['\tmovb $0, %ah', '\tmovw __msp_r8, %bx'], None),
            (['\tsbbw %ax, %ax', '\tmovw __msp_r8, %bx'], None),
            (['\tleaw 2(%bp), %ax', '\tmovw __msp_r8, %bx'], None),
            (['\tcbw', '\tmovw __msp_r8, %bx'], None),
            (['\tcall f', '\tmovw __msp_r8, %bx'], None),
            (['\tmulw %cx', '\tmovw __msp_r8, %bx'], None),
            (['.L1:', '\tmovw __msp_r8, %bx'], None),
            # the word changed
            (['\tincw __msp_r8', '\tmovw __msp_r8, %bx'], None),
            (['\tmovb $0, __msp_r8+1', '\tmovw __msp_r8, %bx'], None),
            (['\tmovb %al, __msp_r8', '\tmovw __msp_r8, %bx'], None),
            (['\taddw %ax, __msp_r8', '\tmovw __msp_r8, %bx'], None),
            (['\tpopw __msp_r8', '\tmovw __msp_r8, %bx'], None),
            (['\tmovw %sp, __msp_r8', '\tmovw __msp_r8, %bx'], None),
        ]
        for after, expected in cases:
            with self.subTest(after):
                self.assertEqual(msp2x86.reuse_ax(store + after), store + (after if expected is None else expected))

    def test_a_move_from_ax_that_nothing_reads_after_is_an_exchange(self):
        # (the lines after 'movw %ax, %bx', whether it becomes xchgw %ax, %bx)
        cases = [(['\tret'], True), (['.L1:'], True), (['\tjmp .L2'], True), (['\tcall f'], True),
                 (['\tmovw __msp_r4, %ax'], True), (['\tleaw 2(%bp), %ax'], True), (['\txorw %ax, %ax'], True),
                 (['\tje .L1', '\tmovw $1, %cx', '\tsbbw %ax, %ax'], True), (['\tcall __msp_sr_direct'], True),
                 (['\tmovw %ax, %cx'], False), (['\tmovw %ax, __msp_r4'], False), (['\tmovb $0, %ah'], False),
                 (['\tje .L1', '\taddw %ax, %dx'], False), (['\tcbw'], False), (['\tcall __msp_copy_256'], False),
                 (['\tmovb 2(%bx), %al', '\tret'], False)]
        for after, exchanged in cases:
            with self.subTest(after):
                self.assertEqual(msp2x86.exchange_ax(['\tmovw %ax, %bx'] + after)[0],
                                 '\txchgw %ax, %bx' if exchanged else '\tmovw %ax, %bx')

    def test_a_load_starts_what_ax_holds(self):
        lines = ['\tmovw __msp_r5, %ax', '\tmovw %ax, __msp_r6', '\tmovw __msp_r5, %cx', '\tmovw __msp_r6, %dx']
        self.assertEqual(msp2x86.reuse_ax(lines), lines[:2] + ['\tmovw %ax, %cx', '\tmovw %ax, %dx'])


class UpperBytes(unittest.TestCase):
    """A byte written into a register clears its upper byte on MSP430; the translation clears
    it only where something after may read the register as a word."""

    def test_the_clear_by_what_follows(self):
        # (body after 'mov.b @r13, r12' or another byte write, whether the clear stays)
        cases = [
            ('mov.b @r13, r12\nret', True),                          # the return value
            ('mov.b @r13, r12\nmov.b r12, 0(r14)\nclr r12\nret', False),
            ('mov.b @r13, r12\ncmp.b #32, r12\nmov #1, r12\nret', False),
            ('mov.b @r13, r12\nadd r12, r14\nclr r12\nret', True),     # a word read
            ('mov.b @r13, r12\nmov @r12, r14\nclr r12\nret', True),    # a base
            ('mov.b @r13, r12\npush r12\nclr r12\nret', True),
            ('mov.b @r13, r12\nswpb r12\nclr r12\nret', True),
            ('mov.b @r13, r12\ncall #g\nret', True),                  # an argument
            ('mov.b @r13, r12\nsxt r12\nret', False),                 # sxt reads the byte
            ('mov.b @r13, r12\ninc.b r12\nmov.b r12, 0(r14)\nclr r12\nret', False),
            ('mov.b @r13, r12\ninc.b r12\nmov r12, 0(r14)\nclr r12\nret', True),   # past a byte write
            ('mov.b @r13, r12\ntst r13\njeq .L1\nclr r12\nret\n.L1:\nmov r12, r14\nclr r12\nret', True),
            ('mov.b @r13, r12\ntst r13\njeq .L1\nclr r12\nret\n.L1:\nmov #2, r12\nret', False),
            ('mov.b @r13, r12\nbr #h', True),                          # a jump out of the function
        ]
        for body, kept in cases:
            with self.subTest(body):
                lines = instructions(translate(body))
                self.assertEqual('movb $0, %bh' in lines, kept)

    def test_each_kind_of_register(self):
        # (a byte write, what it leaves without the clear, the clear)
        cases = [('mov.b @r13, r14', ['movw %cx, %bp', 'movb 0(%bp), %dl'], 'movb $0, %dh'),
                 ('inc.b r13', ['incb %cl'], 'movb $0, %ch'),
                 ('rra.b r14', ['sarb $1, %dl'], 'movb $0, %dh'),
                 ('mov.b @r12, r8', ['movb 0(%bx), %al', 'movb %al, __msp_r8'], None),
                 ('add.b #3, r8', ['addb $3, __msp_r8'], 'movb $0, __msp_r8+1'),
                 ('mov.b @r12, r9', ['movb 0(%bx), %al', 'xchgw %ax, %si'], 'movb $0, %ah')]
        for body, dead, clear in cases:
            reg = body.split(', ')[-1] if ', ' in body else body.split()[-1]
            with self.subTest(body):
                self.assertEqual(instructions(translate(f'{body}\nclr {reg}\nret'))[:len(dead)], dead)
                live = instructions(translate(f'{body}\nret'))
                if clear:
                    self.assertIn(clear, live)
                else:
                    self.assertEqual(live[-2:], ['movw %ax, __msp_r8', 'ret'])


class ByteOperationsOnSiAndDi(unittest.TestCase):
    """SI and DI have no byte halves: a byte operation goes through AL, unless nothing reads the
    upper byte or a flag after it, where the word's operation leaves the low byte right."""

    def test_by_what_follows(self):
        # (body, its first lines)
        cases = [
            ('inc.b r10\nmov.b r10, 0(r12)\nclr r10\nret', ['incw %di']),
            ('add.b #3, r9\nmov.b r9, 0(r12)\nclr r9\nret', ['addw $3, %si']),
            ('add.b r12, r9\nmov.b r9, 0(r12)\nclr r9\nret', ['addw %bx, %si']),
            ('xor.b r14, r10\nmov.b r10, 0(r12)\nclr r10\nret', ['xorw %dx, %di']),
            # the word read after it, a flag read, a source in memory: through AL
            ('inc.b r10\nret', ['movw %di, %ax', 'addb $1, %al', 'movb $0, %ah']),
            ('add.b #3, r9\njeq .L1\nclr r9\nret\n.L1:\nclr r9\nret', ['movw %si, %ax', 'addb $3, %al']),
            ('add.b 2(r12), r9\nmov.b r9, 0(r12)\nclr r9\nret', ['movw %si, %ax', 'addb 2(%bx), %al']),
        ]
        for body, first in cases:
            with self.subTest(body):
                self.assertEqual(instructions(translate(body))[:len(first)], first)


class Shorter(unittest.TestCase):
    def test_a_byte_into_a_word_in_memory_is_one_word_move(self):
        cases = [('mov.b r12, r8', ['movb %bl, %al', 'movb $0, %ah', 'movw %ax, __msp_r8']),
                 ('mov.b @r12, r15', ['movb 0(%bx), %al', 'movb $0, %ah', 'movw %ax, __msp_r15']),
                 ('mov.b #-1, r4', ['movw $((-1) & 255), __msp_r4']),
                 ('mov.b r5, r4', ['movb __msp_r5, %al', 'movb $0, %ah', 'movw %ax, __msp_r4']),
                 ('clr r6', ['xorw %ax, %ax', 'movw %ax, __msp_r6']),
                 ('add.b r12, r8', ['addb %bl, __msp_r8', 'movb $0, __msp_r8+1'])]
        for body, expected in cases:
            with self.subTest(body):
                self.assertEqual(instructions(translate(f'{body}\nret'))[:-1], expected)
        # the flags of a compare read after a clear: a move of 0
        self.assertEqual(instructions(translate('cmp r12, r13\nclr r6\njeq .L1\nret\n.L1:\nret'))[1],
                         'movw $0, __msp_r6')

    def test_a_run_of_shifts_is_one_shift_by_cl_where_no_flag_is_read_after_it(self):
        by_cl = lambda kind, n, x: ['pushw %cx', f'movb ${n}, %cl', f'{kind}w %cl, {x}', 'popw %cx']
        # (body, its lines but the return)
        cases = [
            ('rra r12\n' * 4, by_cl('sar', 4, '%bx')),
            ('rla r14\n' * 7, by_cl('shl', 7, '%dx')),
            ('add r9, r9\n' * 5, by_cl('shl', 5, '%si')),
            ('rra r8\n' * 3, by_cl('sar', 3, '__msp_r8')),
            ('rra r12\n' * 17, by_cl('sar', 15, '%bx') + ['sarw $1, %bx'] * 2),
            ('rra r12\n' * 3, ['sarw $1, %bx'] * 3),                     # shorter: no shorter
            ('rra r8\n' * 2, ['sarw $1, __msp_r8'] * 2),
            ('rra r13\n' * 5, ['sarw $1, %cx'] * 5),                    # CL is R13's
            ('rra.b r12\n' * 5, ['sarb $1, %bl'] * 5),
            ('rra r12\n' * 2 + 'rra r14\n' + 'rra r12\n' * 2, ['sarw $1, %bx'] * 2 + ['sarw $1, %dx']
             + ['sarw $1, %bx'] * 2),
        ]
        for body, expected in cases:
            with self.subTest(body):
                self.assertEqual(instructions(translate(body + 'clr r12\nclr r13\nclr r14\nclr r9\nret'))[:len(expected)],
                                 expected)
        # flags read after it (here the carry the last shift leaves): shifts by one
        lines = instructions(translate('rra r12\n' * 5 + 'jlo .L1\nret\n.L1:\nret'))
        self.assertEqual(lines[:5], ['sarw $1, %bx'] * 5)

    def test_a_words_sign_spread_over_it_is_shl_and_sbb(self):
        sign = lambda x: f'swpb {x}\nsxt {x}\n' + f'rra {x}\n' * 7
        cases = [
            (sign('r14'), ['shlw $1, %dx', 'sbbw %dx, %dx']),
            (sign('r13'), ['shlw $1, %cx', 'sbbw %cx, %cx']),            # no CL needed
            (sign('r9'), ['shlw $1, %si', 'sbbw %si, %si']),
            (sign('r8'), ['shlw $1, __msp_r8', 'sbbw %ax, %ax', 'movw %ax, __msp_r8']),
        ]
        for body, expected in cases:
            with self.subTest(body):
                self.assertEqual(instructions(translate(body + 'ret'))[:-1], expected)
        # not with a flag read after it, one shift less, another register or a label inside
        for body in (sign('r14') + 'jlo .L1\nret\n.L1:\nret',
                     sign('r14').replace('rra r14\n', '', 1) + 'ret',
                     sign('r14').replace('rra r14\n', 'rra r12\n', 1) + 'ret',
                     sign('r14').replace('sxt r14\n', 'sxt r14\n.L1:\n') + 'jmp .L1'):
            with self.subTest(body):
                self.assertNotIn('sbbw %dx, %dx', instructions(translate(body)))

    def test_the_sign_is_what_msp430_leaves_for_every_kind_of_word(self):
        from clock8088 import X, unicorn
        work = Path(tempfile.mkdtemp(prefix='msp2x86-test-'))
        try:
            (work / 'f.s').write_text(translate('swpb r14\nsxt r14\n' + 'rra r14\n' * 7 + 'ret'))
            for step in (['as', '--32', '--fatal-warnings', '-o', 'f.o', 'f.s'],
                         ['objcopy', '-O', 'binary', '-j', '.text', 'f.o', 'f.bin']):
                done = bounded.run(step, 60, cwd=work, capture_output=True, text=True)
                self.assertEqual(done.returncode, 0, done.stderr)
            code = (work / 'f.bin').read_bytes()
        finally:
            shutil.rmtree(work, ignore_errors=True)
        for word in (0x0000, 0x0001, 0x00FF, 0x0080, 0x7FFF, 0x8000, 0x80FF, 0xFF00, 0xFFFF, 0x1234):
            uc = unicorn.Uc(unicorn.UC_ARCH_X86, unicorn.UC_MODE_16)
            uc.mem_map(0, 0x20000)
            uc.mem_write(0x10000, code)
            uc.reg_write(X.UC_X86_REG_CS, 0x1000)
            uc.reg_write(X.UC_X86_REG_DX, word)
            uc.emu_start(0x10000, 0x10000 + len(code) - 1)     # to the RET
            # MSP430: the bytes swapped, the low one's sign extended, then shifted right 7 times
            swapped = (word >> 8 | word << 8) & 0xFFFF
            value = (swapped & 0xFF) - (0x100 if swapped & 0x80 else 0)
            self.assertEqual(uc.reg_read(X.UC_X86_REG_DX), (value >> 7) & 0xFFFF, hex(word))

    def test_a_conditional_jump_over_a_branch_is_the_inverted_jump(self):
        for jump, inverted in (('jeq', 'jne'), ('jhs', 'jc'), ('jl', 'jge'), ('jn', 'jns')):
            with self.subTest(jump):
                lines = instructions(translate(f'cmp r12, r13\n{jump} .L1\nbr #.L2\n.L1:\nret\n.L2:\nret'))
                self.assertEqual(lines, ['cmpw %bx, %cx', f'{inverted} .L2', '.L1:', 'ret', '.L2:', 'ret'])
        # not when the label after the branch is another one, or the branch leaves the function
        for body in ('tst r12\njeq .L1\nbr #.L2\n.L3:\nret\n.L1:\nret\n.L2:\nret',
                     'tst r12\njeq .L1\nbr #g\n.L1:\nret'):
            with self.subTest(body):
                self.assertIn('je .L1', instructions(translate(body)))

    def test_gnu_as_takes_an_inverted_jump_beyond_its_reach_over_a_near_jmp(self):
        body = 'tst r12\njeq .L1\nbr #.L2\n.L1:\n' + 'nop\n' * 300 + '.L2:\nret'
        work = Path(tempfile.mkdtemp(prefix='msp2x86-test-'))
        try:
            (work / 'f.s').write_text(translate(body))
            done = bounded.run(['as', '--32', '--fatal-warnings', '-o', str(work / 'f.o'), str(work / 'f.s')], 60,
                               capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            listing = bounded.run(['objdump', '-d', '-m', 'i8086', str(work / 'f.o')], 60,
                                  capture_output=True, text=True).stdout
            code = [line.split('\t')[-1].split()[0] for line in listing.splitlines() if re.match(r'\s+[0-9a-f]+:\t', line)]
            self.assertEqual(code[:3], ['test', 'je', 'jmp'])
        finally:
            shutil.rmtree(work, ignore_errors=True)

    def test_tst_of_a_register_is_test(self):
        cases = [('tst r12', 'testw %bx, %bx'), ('tst r9', 'testw %si, %si'), ('tst.b r14', 'testb %dl, %dl'),
                 ('cmp #0, r13', 'testw %cx, %cx'), ('tst.b r10', 'movw %di, %ax'), ('tst r8', 'cmpw $0, __msp_r8')]
        for body, first in cases:
            with self.subTest(body):
                lines = instructions(translate(f'{body}\njeq .L1\nret\n.L1:\nret'))
                self.assertEqual(lines[0], first)
                self.assertIn('je .L1', lines)

    def test_the_saves_from_r10_are_one_call(self):
        self.assertEqual(instructions(translate('push r10\npush r9\npush r8\npush r7\nret')),
                         ['call __msp_save_r10_to_r7', 'ret'])
        # not R10 and R9 just before: they stay pushes
        self.assertEqual(instructions(translate('push r9\npush r10\npush r8\nret')),
                         ['pushw %si', 'pushw %di', 'call __msp_save_r8_to_r8', 'ret'])
        self.assertEqual(instructions(translate('push r10\npush r9\n.L1:\npush r8\nret')),
                         ['pushw %di', 'pushw %si', '.L1:', 'call __msp_save_r8_to_r8', 'ret'])


class SavedRegistersRenamed(unittest.TestCase):
    """A function that saves R10, R9 and more: the saved registers its body uses most become R10
    and R9 (DI and SI), the saves and restores as they were."""

    PROLOGUE = 'push r10\npush r9\npush r8\n'
    EPILOGUE = 'pop r8\npop r9\npop r10\nret'

    def test_the_most_used_become_di_and_si(self):
        body = 'mov r12, r8\nadd r8, r8\nmov r8, 2(r12)\nmov r13, r9\nmov @r8, r14\n'
        lines = instructions(translate(self.PROLOGUE + body + self.EPILOGUE))
        self.assertEqual(lines, ['call __msp_save_r10_to_r8', 'movw %bx, %di', 'addw %di, %di', 'movw %di, 2(%bx)',
                                 'movw %cx, %si', 'movw 0(%di), %dx', 'jmp __msp_return_r8'])
        # ... and the same with a return where paths meet, and a tail call
        lines = instructions(translate(self.PROLOGUE + body + 'tst r14\njeq .L1\n' + self.EPILOGUE
                                       + '\n.L1:\npop r8\npop r9\npop r10\nbr #g'))
        self.assertEqual(lines[1], 'movw %bx, %di')
        self.assertEqual(lines[-4:], ['popw __msp_r8', 'popw %si', 'popw %di', 'jmp g'])

    def test_left_as_they_are(self):
        body = 'mov r12, r8\nadd r8, r8\nmov r8, 2(r13)\n'
        for what, source in [
                ('two saved registers only', 'push r10\npush r9\n' + body + 'pop r9\npop r10\nret'),
                ('a saved register pushed in the body', self.PROLOGUE + body + 'push r8\ncall #g\npop r13\n'
                 + self.EPILOGUE),
                ('a saved register popped elsewhere than before a return', self.PROLOGUE + body + 'pop r8\n'
                 + 'push r8\n' + self.EPILOGUE),
                ('R9 and R10 used most already', self.PROLOGUE + 'mov r12, r10\nmov r10, r9\nmov r9, r8\n'
                 + self.EPILOGUE)]:
            with self.subTest(what):
                self.assertNotIn('renamed', translate(source))


class Recognised(unittest.TestCase):
    def test_a_run_of_moves_that_copies_one_block_is_one_rep_movsb(self):
        # A Str255 passed by value is such a run: from 4(r9) on to 0(r12) on.
        moves = '\n'.join(f'mov {k + 4}(r9), {k}(r12)' for k in range(0, 18, 2)) + '\nmov.b 22(r9), 18(r12)'
        lines = instructions(translate(moves + '\nret'))
        self.assertEqual(lines, ['leaw 4(%si), %ax', 'leaw 0(%bx), %bp', 'pushw %si', 'pushw %di', 'pushw %cx',
                                 'movw %ax, %si', 'movw %bp, %di', 'movw $19, %cx', 'rep movsb',
                                 'popw %cx', 'popw %di', 'popw %si', 'ret'])

    def test_the_copy_of_a_str255_is_a_call(self):
        moves = '\n'.join(f'mov {k + 256}(r1), {k}(r1)' for k in range(0, 256, 2))
        lines = instructions(translate(moves + '\nret'))
        self.assertEqual(lines, ['movw %sp, %bp', 'leaw 256(%bp), %ax', 'leaw 0(%bp), %bp', 'call __msp_copy_256',
                                 'ret'])

    def test_runs_that_are_not_one_plain_copy_stay_moves(self):
        cases = {
            'too short': [f'mov {k}(r13), {k}(r12)' for k in range(0, 14, 2)],
            'a gap': [f'mov {k}(r13), {k}(r12)' for k in range(0, 20, 2) if k != 10],
            # the same block moved by two bytes: a forward byte copy would
            # read what it has just written
            'overlapping': [f'mov {k + 2}(r12), {k}(r12)' for k in range(0, 20, 2)],
        }
        for what, moves in cases.items():
            with self.subTest(what):
                lines = instructions(translate('\n'.join(moves) + '\nret'))
                self.assertNotIn('rep movsb', lines)
                self.assertEqual(sum(line.startswith('movw') and '(%' in line.split(',')[-1] for line in lines),
                                 len(moves))

    def test_a_semicolon_inside_a_string_literal_is_not_a_comment(self):
        text = translate('ret\n.Lstr:\n\t.asciz "a;b\\";c" ; the comment goes\n\t.ascii "x" ;')
        self.assertIn('\t.asciz "a;b\\";c"', text.splitlines())
        self.assertIn('\t.ascii "x"', text.splitlines())
        self.assertNotIn('comment', text)


if __name__ == '__main__':
    unittest.main()
