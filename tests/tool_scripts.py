"""The tree's tools as Python modules, for the tests and the other tools that
use their routines: most files of tools/ are scripts without a .py ending,
which import cannot find by name."""

import sys
import types
from pathlib import Path

TOOLS = Path(__file__).resolve().parent.parent / "tools"


def load_tool(file_name, module_name):
    """tools/<file_name> run as the module `module_name` (not as a script)."""
    path = TOOLS / file_name
    module = types.ModuleType(module_name)
    module.__file__ = str(path)
    sys.modules[module_name] = module
    exec(compile(path.read_text(encoding="utf-8"), str(path), "exec"), module.__dict__)
    return module
