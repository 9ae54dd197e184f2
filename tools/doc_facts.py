"""The facts the documents restate, from where each is held, and the marks
by which a document says where one goes.

A fact is named by a directive:

  {MODULE.NAME|a|b}     a text of tests/texts/MODULE.txt, in that file's own
                        reference syntax: what the program writes
  memory PROGRAM        the KiB of memory the dos build's PROGRAM.COM needs
                        (the linker script's ProgramKiB, read from its ELF file)
  refusal PROGRAM       its refusal in a block too small: ZEMBRIX needs 21 KiB
                        of memory (suite.needs_memory with that figure)
  count / Count         the number of programs in programs.list, as a word
  synopsis PROGRAM      its usage line without "Usage: " (the texts' SYNOPSIS)
  switches PROGRAM      each switch of the synopsis, from its texts entries
                        SWITCH_<LETTER> (the help's box line) and
                        SWITCH_<LETTER>_IN_FULL (the documents' words)
  programs KIND         a list of programs.list's programs (see PROGRAM_LISTS)

The marks, one kind for each format:

  Markdown   <!-- fill DIRECTIVE -->the fact<!-- /fill -->, in a line or
             across lines; the fact as a code span unless DIRECTIVE ends
             with " => TEMPLATE", whose % the fact takes
  roff       the lines between `.\\" fill DIRECTIVE [=> TEMPLATE]` and
             `.\\" /fill`, the fact written in roff
  DOS text   <<fill DIRECTIVE>>, a template mark that tools/dist fills as
             it ships the text; alone on its line, a list takes its indent

tools/fill-docs rewrites the Markdown and roff documents' facts in place and,
with --check, names each one that is not what the build says.
"""

import re
import sys
import textwrap
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tests"))
import texts_data  # noqa: E402
from suite_programs import PROGRAMS  # noqa: E402
from suite_texts import memory_needed  # noqa: E402

NUMBER_WORDS = ("no", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten",
                "eleven", "twelve")
# The documents' files, by the kind of their marks.
MARKED = {"markdown": ["README.md", "HACKING.md"],
          "roff": [f"man/{program.name}.1" for program in PROGRAMS]}
DOS_WIDTH = 74                  # the DOS texts' lines, wrapped as their prose is
DOS_SWITCH_COLUMN = 10          # where a switch's words start in a DOS text
# Code page 437's letters outside ASCII that the texts hold, in roff.
ROFF_GLYPHS = {"ä": r"\(:a", "å": r"\(oa", "ö": r"\(:o", "Ä": r"\(:A", "Å": r"\(oA", "Ö": r"\(:O",
               "±": r"\(+-"}


class FactError(ValueError):
    pass


def program(name):
    for listed in PROGRAMS:
        if name in (listed.name, listed.dos_name):
            return listed
    raise FactError(f"{name} is no program of programs.list")


def texts_of(listed):
    return texts_data.load(listed.texts.removesuffix("_texts"))


def text(expression):
    """A texts expression, {MODULE.NAME|a|b}, as str (code page 437, LF lines)."""
    module = texts_data._module("suite")
    form, at = texts_data._Parser(module, expression.encode("ascii"), f"the fact {expression}").text(0, b"")
    if at != len(expression) or len(texts_data._split(form)) > 1:
        raise FactError(f"{expression}: a text with every placeholder filled, and nothing after it")
    # A message's own line end is no part of what a document quotes.
    return form.replace(b"%%", b"%").decode("cp437").replace("\r\n", "\n").removesuffix("\n")


def entry(listed, name):
    value = texts_of(listed).get(name)
    if not isinstance(value, bytes):
        raise FactError(f"tests/texts/{listed.texts.removesuffix('_texts')}.txt has no text {name}")
    return value.decode("cp437").replace("\r\n", "\n")


def synopsis(listed):
    return entry(listed, "SYNOPSIS" if "SYNOPSIS" in texts_of(listed) else f"{listed.dos_name}_SYNOPSIS")


SWITCH = re.compile(r"\[(/([a-z])[^\]]*)\]")


def switches(listed):
    """[(the switch as the synopsis has it, its help line, its words in full)]."""
    return [(spelled, entry(listed, f"SWITCH_{letter.upper()}"), entry(listed, f"SWITCH_{letter.upper()}_IN_FULL"))
            for spelled, letter in SWITCH.findall(synopsis(listed))]


def memory(listed, dos_dir):
    try:
        return memory_needed(listed.dos_name, dos_dir)[1]
    except (OSError, KeyError, ValueError) as error:
        raise FactError(f"the memory {listed.dos_name} needs, from the dos build: {error}")


# The lists of the programs the documents hold, one line (or cell) each.
PROGRAM_LISTS = {
    "table": lambda p: f"| {p.dos_name} | {p.summary} |",             # README.md's table, under TABLE_HEAD
    "host": lambda p: f"`build/host/{p.name}`",                       # what make builds
    "dos": lambda p: f"`build/dos/{p.dos_name}.COM`",
    "installed": lambda p: f"`{p.name}`",                             # what make install copies
    "summaries": lambda p: f"{p.dos_name:<9} {p.summary}",            # README.TXT's
    "texts": lambda p: f"{p.dos_name}.TXT",
    "bin": lambda p: f"BIN\\{p.dos_name}.COM",
    "doc": lambda p: f"DOC\\DOSSUITE\\{p.dos_name}.TXT",
}
TABLE_HEAD = ["| program | what it does |", "|---|---|"]
# A list in running text joins its names; the others are a line each.
INLINE_LISTS = {"host", "dos", "installed", "texts"}


def joined(names):
    return names[0] if len(names) == 1 else ", ".join(names[:-1]) + " and " + names[-1]


def fact(directive, dos_dir):
    """(kind, value) of a directive: kind is "text", "word", "synopsis",
    "switches" or "lines"."""
    words = directive.split()
    if directive.startswith("{"):
        return "text", text(directive)
    if words[0] in ("count", "Count") and len(words) == 1:
        word = NUMBER_WORDS[len(PROGRAMS)]
        return "word", word.capitalize() if words[0] == "Count" else word
    if len(words) != 2:
        raise FactError(f"{directive!r}: no such fact")
    kind, name = words
    if kind == "programs":
        if name == "memory":  # README.TXT's: what each needs
            return "lines", [f"{listed.dos_name:<9} {memory(listed, dos_dir)} KiB" for listed in PROGRAMS]
        if name not in PROGRAM_LISTS:
            raise FactError(f"{directive!r}: no such list (memory, {', '.join(PROGRAM_LISTS)})")
        items = [PROGRAM_LISTS[name](listed) for listed in PROGRAMS]
        if name == "table":
            items = TABLE_HEAD + items
        return ("word", joined(items)) if name in INLINE_LISTS else ("lines", items)
    listed = program(name)
    if kind == "memory":
        return "word", str(memory(listed, dos_dir))
    if kind == "refusal":
        return "text", texts_data.load("suite")["needs_memory"](listed.dos_name, memory(listed, dos_dir)).decode("cp437")
    if kind == "synopsis":
        return "synopsis", synopsis(listed)
    if kind == "switches":
        return "switches", switches(listed)
    raise FactError(f"{directive!r}: no such fact")


# ---- Markdown

def markdown(kind, value, template):
    if kind == "synopsis":
        kind = "text"
    # A list stands on lines of its own, its marks on theirs.
    if kind == "lines":
        return "\n" + "\n".join(value) + "\n"
    if kind == "switches":
        return "\n" + "\n".join(f"- `{spelled}`: {short}" for spelled, short, _ in value) + "\n"
    if template is None:
        template = "`%`" if kind == "text" else "%"
    return template.replace("%", value)


# ---- roff

def roff_escape(text):
    text = text.replace("\\", r"\e").replace("-", r"\-")
    for glyph, escape in ROFF_GLYPHS.items():
        text = text.replace(glyph, escape)
    if any(ord(c) > 0x7E for c in text):
        raise FactError(f"{text!r}: a character the manual pages have no escape for here")
    return "\n".join(r"\&" + line if line[:1] in (".", "'") else line for line in text.split("\n"))


ROFF_WIDTH = 78                 # mandoc -T lint wants a text line within 80 bytes


def roff_lines(text):
    """Running roff text in lines that keep within ROFF_WIDTH bytes."""
    lines = textwrap.wrap(text, ROFF_WIDTH, break_long_words=False, break_on_hyphens=False)
    return [r"\&" + line if line[:1] in (".", "'") else line for line in lines]


def roff_words(text):
    """Running text with each switch in bold (/m5, /m$10)."""
    return roff_lines(re.sub(r"(?<![\w\\])(/[a-z][\w$#]*)", r"\\fB\1\\fR", roff_escape(text)))


def roff_synopsis(line, listed):
    """The usage line as the manual page's SYNOPSIS: the name and switches in
    bold, what the user gives in italics."""
    name, _, rest = line.partition(" ")
    out = [f".B {listed.name}"]
    operands = []
    for word in rest.split():
        found = re.fullmatch(r"\[(/[a-z])([^\]]*)\]", word)
        if found and not found.group(2):
            out.append(f".RB [ {found.group(1)} ]")
        elif found:
            out.append(f"[\\fB{found.group(1)}\\fI{roff_escape(found.group(2))}\\fR]")
        elif word.startswith("["):
            inner = word[1:-1]
            sign = re.match(r"[^\w]*", inner).group(0)
            out.append(f".RI [{roff_escape(sign)} {inner[len(sign):]} ]")
        else:
            operands.append(word)
            continue
    if operands:
        out.append(".I " + " ".join(operands))
    return "\n".join(out)


def roff_switch_head(spelled):
    letters = re.fullmatch(r"(/[a-z])(.*)", spelled)
    return f".B {spelled}" if not letters.group(2) else f".BI {letters.group(1)} {roff_escape(letters.group(2))}"


def roff(kind, value, template, listed):
    if kind == "synopsis":
        return roff_synopsis(value, listed)
    if kind == "switches":
        lines = []
        for spelled, _, full in value:
            lines += [".TP", roff_switch_head(spelled), *roff_words(full)]
        return "\n".join(lines)
    if kind == "lines":
        raise FactError("the manual pages hold no list of the programs")
    value = roff_escape(value)
    if template is None:  # a line of an example, as it stands
        return value
    return "\n".join(roff_lines(template.replace("%", value)))


# ---- DOS texts

def dos(kind, value, indent):
    if kind == "switches":
        lines = []
        for spelled, _, full in value:
            head = f"{indent}{spelled:<{DOS_SWITCH_COLUMN - len(indent) - 1}} "
            lines += textwrap.wrap(full, DOS_WIDTH, initial_indent=head,
                                   subsequent_indent=" " * len(head), break_long_words=False,
                                   break_on_hyphens=False)
        return "\n".join(lines)
    if kind == "lines":
        return "\n".join(indent + item for item in value)
    return indent + value if kind != "text" or "\n" not in value else \
        "\n".join(indent + line if line else line for line in value.split("\n"))


DOS_MARK = re.compile(r"^([ \t]*)<<fill ([^>]+)>>$|<<fill ([^>]+)>>", re.M)


def fill_dos_text(source, dos_dir):
    """A DOS text's source with every fact in place of its mark."""
    def one(found):
        indent, alone, inline = found.group(1), found.group(2), found.group(3)
        kind, value = fact(alone or inline, dos_dir)
        return dos(kind, value, indent if alone else "")
    return DOS_MARK.sub(one, source)


MARKDOWN_MARK = re.compile(r"<!-- fill ([^\n]+?)(?: => ([^\n]*?))? -->(.*?)<!-- /fill -->", re.S)
ROFF_MARK = re.compile(r'^\.\\" fill ([^\n]+?)(?: => ([^\n]*))?\n(.*?)^\.\\" /fill$', re.S | re.M)


def fill_marked(path, text, dos_dir):
    """The document's text with each marked fact as the build has it."""
    if path.endswith(".md"):
        def one(found):
            kind, value = fact(found.group(1), dos_dir)
            return f"<!-- fill {found.group(1)}{' => ' + found.group(2) if found.group(2) is not None else ''} -->" \
                   f"{markdown(kind, value, found.group(2))}<!-- /fill -->"
        return MARKDOWN_MARK.sub(one, text)
    listed = program(Path(path).stem)

    def one(found):
        kind, value = fact(found.group(1), dos_dir)
        head = f'.\\" fill {found.group(1)}{" => " + found.group(2) if found.group(2) is not None else ""}\n'
        return head + roff(kind, value, found.group(2), listed) + '\n.\\" /fill'
    return ROFF_MARK.sub(one, text)


def marked_documents():
    return [path for paths in MARKED.values() for path in paths]
