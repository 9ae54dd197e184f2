#!/usr/bin/env python3
"""Writes the unit tests' expected texts as a C++ header, from the Python texts
modules (tests/*_texts.py) that the end-to-end tests of both builds import:
every layer compares against the same bytes, written once.

    make_texts_header.py OUTPUT.h MODULE.py...

Each module becomes a namespace of its own name, and what it defines at its top
level keeps its name there:
- a text (bytes, or str in code page 437) becomes an `inline const std::string`;
- a function whose parameters are all text becomes an inline function of
  std::string parameters (with the same text defaults; a parameter of another
  kind that has a default keeps it). Its body comes from calling the Python
  function once with a marker for each argument: the bytes around the markers
  are the fixed parts. A second call with other arguments must give what the
  C++ form gives, so a function that does more with an argument than place it
  stops the build rather than being copied wrongly.
What is neither (paths, patterns, tables of runs, functions of dates or
numbers) stays with the Python tests.
"""

import ast
import importlib
import inspect
import re
import sys
from pathlib import Path

CPP_KEYWORDS = {
    "and", "auto", "bool", "break", "case", "catch", "char", "class", "const", "continue", "default",
    "delete", "do", "double", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "not", "operator",
    "or", "private", "protected", "public", "register", "return", "short", "signed", "sizeof", "static",
    "struct", "switch", "template", "this", "throw", "true", "try", "typedef", "typeid", "typename",
    "union", "unsigned", "using", "virtual", "void", "volatile", "while", "xor",
}
ESCAPES = {"\\": "\\\\", '"': '\\"', "\r": "\\r", "\n": "\\n", "\t": "\\t", "\a": "\\a"}
MARKER = re.compile(rb"\x01(\d+)\x02")


def as_bytes(value) -> bytes:
    return value.encode("cp437") if isinstance(value, str) else value


def literal(data: bytes, indent: str) -> str:
    """`data` as adjacent C++ string literals, a line of text each; a std::string
    of the exact length when it holds a zero byte."""
    pieces, piece, after_hex = [], "", False
    for byte in data:
        char = chr(byte)
        if after_hex and char in "0123456789abcdefABCDEF":
            piece += '" "'  # a hexadecimal escape would take this digit too
        after_hex = False
        if char in ESCAPES:
            piece += ESCAPES[char]
        elif 0x20 <= byte < 0x7F:
            piece += char
        else:
            piece += f"\\x{byte:02X}"
            after_hex = True
        if char == "\n":
            pieces.append(piece)
            piece = ""
    if piece or not pieces:
        pieces.append(piece)
    joined = f"\n{indent}".join(f'"{piece}"' for piece in pieces)
    return f"std::string({joined}, {len(data)})" if 0 in data else joined


def top_level_names(path: Path) -> list:
    """The public names a module's own text defines, in their order."""
    names = []
    for node in ast.parse(path.read_text(encoding="utf-8")).body:
        if isinstance(node, ast.FunctionDef):
            names.append(node.name)
        elif isinstance(node, ast.Assign):
            names += [target.id for target in node.targets if isinstance(target, ast.Name)]
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            names.append(node.target.id)
    return [name for name in dict.fromkeys(names) if not name.startswith("_")]


def text_parameters(function):
    """The parameters a C++ form takes, or None when the function has one that
    is not text and has no default."""
    taken = []
    for parameter in inspect.signature(function).parameters.values():
        is_text = parameter.annotation in (str, "str")
        plain = parameter.kind in (parameter.POSITIONAL_OR_KEYWORD, parameter.KEYWORD_ONLY)
        if plain and is_text:
            taken.append(parameter)
        elif not (plain and parameter.default is not parameter.empty):
            return None
    return taken


def cpp_function(name: str, function, parameters: list, indent: str) -> str:
    markers = {p.name: f"\x01{i}\x02" for i, p in enumerate(parameters)}
    parts = MARKER.split(as_bytes(function(**markers)))
    fixed, order = parts[0::2], [int(index) for index in parts[1::2]]

    samples = {p.name: f"{p.name}-\u00e4{i}" for i, p in enumerate(parameters)}  # ä, 84h
    rebuilt = fixed[0] + b"".join(as_bytes(samples[parameters[i].name]) + part
                                  for i, part in zip(order, fixed[1:]))
    if rebuilt != as_bytes(function(**samples)):
        raise SystemExit(f"{function.__module__}.{name}: does more with its arguments than place them; "
                         "give it text parameters that appear as they are, or keep it in Python")

    def cpp_name(parameter):
        return parameter.name + "_" if parameter.name in CPP_KEYWORDS else parameter.name

    def declaration(parameter):
        default = "" if parameter.default is parameter.empty else " = " + literal(as_bytes(parameter.default), "")
        return f"const std::string& {cpp_name(parameter)}{default}"

    terms = [literal(fixed[0], indent + "       ")] if fixed[0] else []
    for index, part in zip(order, fixed[1:]):
        terms.append(cpp_name(parameters[index]))
        if part:
            terms.append(literal(part, indent + "       "))
    body = f" +\n{indent}       ".join(terms) if terms else '""'
    return (f"inline std::string {name}({', '.join(declaration(p) for p in parameters)}) {{\n"
            f"{indent}return {body};\n}}")


def namespace(path: Path) -> str:
    module = importlib.import_module(path.stem)
    entries = []
    for name in top_level_names(path):
        value = getattr(module, name)
        if isinstance(value, (bytes, str)):
            entries.append(f"inline const std::string {name} =\n    {literal(as_bytes(value), '    ')};")
        elif inspect.isfunction(value) and value.__module__ == module.__name__:
            parameters = text_parameters(value)
            if parameters is not None:
                entries.append(cpp_function(name, value, parameters, "    "))
    return f"namespace {path.stem} {{\n\n" + "\n\n".join(entries) + f"\n\n}}  // namespace {path.stem}\n"


def main(output: str, *modules: str) -> None:
    sys.dont_write_bytecode = True  # the build writes nothing into the source tree
    paths = sorted(Path(module).resolve() for module in modules)
    for folder in dict.fromkeys(path.parent for path in paths):
        sys.path.insert(0, str(folder))
    sources = ", ".join(path.name for path in paths)
    text = (f"// Written by tests/unit/make_texts_header.py from {sources}: change those, not this.\n"
            "#pragma once\n#include <string>\n\n"
            + "\n".join(namespace(path) for path in paths))
    Path(output).parent.mkdir(parents=True, exist_ok=True)
    Path(output).write_text(text, encoding="ascii")


if __name__ == "__main__":
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    main(*sys.argv[1:])
