"""KALVORN's moves on a DOS machine, for every DOS machine alike: DOSBox 0.74
(tests/dosbox) and the real kernels (tests/realdos)."""

import datetime

D = datetime.date
ONE = datetime.timedelta(1)
NEW_YEARS_EVE = D(1999, 12, 31)
_Y = datetime.timedelta(365)
_M = datetime.timedelta(31)

# From New Year's Eve 1999, each move from the date the one before left:
# name, the arguments, the date before, the date MS-DOS then holds (None:
# refused, the date unchanged).
SEQUENCE = [
    ("forward", "1", NEW_YEARS_EVE, NEW_YEARS_EVE + ONE),
    ("back", "-1", NEW_YEARS_EVE + ONE, NEW_YEARS_EVE),
    ("zero", "0", NEW_YEARS_EVE, NEW_YEARS_EVE),
    ("far", "/q +365 7", NEW_YEARS_EVE, NEW_YEARS_EVE + _Y),
    ("hex", "$1F", NEW_YEARS_EVE + _Y, NEW_YEARS_EVE + _Y + _M),
    ("back_to_1892", "-32000", NEW_YEARS_EVE + _Y + _M, None),  # before 1980
]

# The ends of what MS-DOS holds, each from a day of its own: name, the
# arguments, the day, the date MS-DOS then holds (None: refused).
EDGES = [
    ("leap", "-1", D(2000, 3, 1), D(2000, 2, 29)),
    ("before_1980", "-1", D(1980, 1, 1), None),
    ("after_2099", "1", D(2099, 12, 31), None),
]
