"""The speed budgets of speed-budgets.list: {figure: the most it may be}."""

from pathlib import Path

FILE = Path(__file__).resolve().parent.parent / "speed-budgets.list"


def budgets():
    found = {}
    for line in FILE.read_text().splitlines():
        fields = line.split("#", 1)[0].split()
        if fields:
            name, limit = fields
            found[name] = float(limit)
    return found


def over_budget(measured):
    """The figures of {name: measured} over their budgets, one line each."""
    limits = budgets()
    return [f"{name}: {value:.3f}, over its budget of {limits[name]:g} ({FILE.name})"
            for name, value in measured.items() if value > limits[name]]
