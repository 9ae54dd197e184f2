"""The text screen, as both machines show it: SCRDUMP.COM's dump read in the
size the machine's BIOS records, and the screen a text would leave.

SCRDUMP FILE (scrdump.S) writes the columns (the word at 0040:004Ah), the
rows less one (the byte at 0040:0084h), the page 0 cursor (column, row) and
then the rows x columns character and attribute bytes of B800:0000."""

from typing import NamedTuple

from .errors import MachineError

HEADER_BYTES = 5
GREY_ON_BLACK = 0x07


class Screen(NamedTuple):
    lines: list    # the rows decoded as code page 437, trailing blanks stripped
    cursor: tuple  # (row, col)
    raw: bytes     # the rows x columns character/attribute bytes


def read_dump(dump, case_name):
    """(rows, columns, Screen) of a SCRDUMP dump."""
    if dump is None or len(dump) < HEADER_BYTES:
        raise MachineError(f'case {case_name!r}: no screen dump ({0 if dump is None else len(dump)} bytes)')
    columns, rows = int.from_bytes(dump[0:2], 'little'), dump[2] + 1
    if not columns or len(dump) != HEADER_BYTES + rows * columns * 2:
        raise MachineError(f'case {case_name!r}: a screen dump of {len(dump)} bytes '
                           f'for {columns} columns and {rows} rows')
    raw = dump[HEADER_BYTES:]
    text = raw[::2].decode('cp437')
    lines = [text[r * columns:(r + 1) * columns].rstrip(' \0') for r in range(rows)]
    return rows, columns, Screen(lines, (dump[4], dump[3]), raw)


def screen_after(text, rows, columns):
    """What a console of rows x columns shows after text, as the BIOS's
    teletype output writes it: CR to the row's start, LF a row down, BEL
    nothing, any other character into the cell under the cursor, which then
    moves on, to the next row after the last column; past the last row the
    screen scrolls up a row."""
    cells = [[' '] * columns for _ in range(rows)]
    row = column = 0
    for char in bytes(text).decode('cp437'):
        if char == '\r':
            column = 0
        elif char == '\n':
            row += 1
        elif char != '\a':
            cells[row][column] = char
            column += 1
            if column == columns:
                row, column = row + 1, 0
        if row == rows:
            cells = cells[1:] + [[' '] * columns]
            row -= 1
    lines = [''.join(line).rstrip(' ') for line in cells]
    characters = ''.join(''.join(line) for line in cells).encode('cp437')
    raw = bytes(byte for char in characters for byte in (char, GREY_ON_BLACK))
    return Screen(lines, (row, column), raw)
