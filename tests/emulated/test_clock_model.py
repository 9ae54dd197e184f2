"""The 8088 clock model of tools/clock8088.py (make bench's PC/XT figures)
against short instruction sequences counted by hand, each from an empty
queue: bytes come at 4 clocks each, an instruction starts when its last byte
is in, its memory operands take the bus at the end of its EU clocks."""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools"))
import clock8088  # noqa: E402

# (what, machine code, registers, clocks to the last instruction's end)
CASES = [
    ("ten NOPs, fetch-bound: 4 a byte, the last one's 3 after its byte", "90" * 10, {}, 4 * 10 + 3),
    ("MOV AL,[BX]: bytes at 4 and 8, 8 + EA 5, its byte read in the last 4", "8a07", {}, 8 + 13),
    ("MOV AX,[BX]: a word on the 8-bit bus, 4 clocks more", "8b07", {}, 8 + 17),
    ("SS: MOV AL,[BX+SI+5]: 4 bytes, 8 + EA 11 + prefix 2", "368a4005", {}, 16 + 21),
    ("LODSW: 16 clocks, two bytes read, the queue fills meanwhile", "ad", {}, 4 + 16),
    ("MUL BX: 126 clocks fill the queue; four INC AX from it, 2 each", "f7e3" + "40" * 4, {}, 8 + 126 + 4 * 2),
    ("MOV CL,3; SHL AX,CL: 4, then 8 + 4 a bit, its bytes at 12 and 16", "b103d3e0", {}, 16 + 20),
    ("PUSH AX; POP BX: 15 and 12, two bus bytes each", "505b", {"SP": 0x1000}, 19 + 12),
    ("XOR AX,AX; JNZ not taken: 3, then 4 once its bytes are in", "31c07500", {}, 16 + 4),
    ("JMP SHORT taken (15) empties the queue: the fetch under way ends at 24, the NOP's byte at 28",
     "eb0090", {}, 28 + 3),
    ("MOV CX,3; REP STOSB: 4, then 9 and 10 a byte, each byte written in its last 4", "b90300f3aa",
     {"DI": 0x100}, 20 + 9 + 3 * 10),
]


class ClockModel(unittest.TestCase):
    def test_hand_counted_sequences(self):
        for what, code, registers, clocks in CASES:
            with self.subTest(what):
                self.assertEqual(clock8088.run_code(bytes.fromhex(code), registers), clocks)

    def test_only_8086_instructions(self):
        # PUSHA and an immediate PUSH are 186 instructions, a 0F opcode the 286's.
        for code in ("60", "6a01", "0f01"):
            with self.subTest(code), self.assertRaises(clock8088.NotAn8086Instruction):
                clock8088.decode(bytes.fromhex(code) + b"\0" * 8)


if __name__ == "__main__":
    unittest.main()
