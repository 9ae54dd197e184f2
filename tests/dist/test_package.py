"""The package and the floppy image as a DOS user gets them: the FreeDOS
package's layout and metadata, held to what FreeDOS's installers ask of a
package, the programs of the dos build, texts that TYPE | MORE shows as
written, the floppy as DOS reads it, and the same bytes from every build of
one commit."""

import datetime
import io
import re
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from dist_build import (DOCUMENTS, DOS_DIR, PACKAGE, PROGRAMS, ROOT, build_dist, commit_time, git,  # noqa: E402
                        read_floppy)
from clock_shim import clock_env  # noqa: E402
from doc_facts import fill_dos_text  # noqa: E402
from dosmachine.fat import fat_image_faults  # noqa: E402
from suite_programs import PROGRAMS as LISTED  # noqa: E402
from suite_texts import (CONTACT, MAKER_EMAIL, MAKER_HOME_PAGE, MAKER_NAME, SUITE_NAME, memory_needed,  # noqa: E402
                         memory_refusal)

FLOPPY_BYTES = 1440 * 1024
# A name DOS takes as it is: upper case, 8.3, no character DOS refuses in a name.
DOS_CHARACTER = r"[A-Z0-9!#$%&'()@^_`{}~-]"
DOS_NAME = re.compile(rf"{DOS_CHARACTER}{{1,8}}(\.{DOS_CHARACTER}{{1,3}})?")
# The fields of a FreeDOS LSM, between Begin3 and End.
LSM_FIELDS = ("Title", "Version", "Entered-date", "Description", "Summary", "Keywords", "Author",
              "Maintained-by", "Primary-site", "Copying-policy")
# Each shipped text and where it comes from.
TEXT_SOURCES = {**{name: ROOT / "doc" / f"{name}.TXT" for name in DOCUMENTS}, "LICENSE": ROOT / "LICENSE"}
# The makers as the programs' banners name them.
HOME_PAGE, TEAM = MAKER_HOME_PAGE.decode(), f"{MAKER_NAME.decode()} <{MAKER_EMAIL.decode()}>"
# Every program of programs.list by its DOS name, from its texts module's PROGRAM_TEXTS entry.
ENTRIES = {program.dos_name: program.texts_entry() for program in LISTED}
VERSIONS = {name: entry.version for name, entry in ENTRIES.items()}


def setUpModule():
    global WORK, ZIP_PATH, IMAGE_PATH, MEMBERS, FLOPPY
    WORK = tempfile.TemporaryDirectory()
    ZIP_PATH, IMAGE_PATH = build_dist(Path(WORK.name) / "first")
    with zipfile.ZipFile(ZIP_PATH) as archive:
        MEMBERS = {info.filename: (info, archive.read(info)) for info in archive.infolist()}
    FLOPPY = read_floppy(IMAGE_PATH.read_bytes())


def tearDownModule():
    WORK.cleanup()


def lsm_fields(text: bytes) -> dict:
    """{key: [its line, its continuation lines]} between Begin3 and End."""
    lines = text.decode("cp437").split("\r\n")
    assert lines[0] == "Begin3" and lines[-2:] == ["End", ""], lines
    fields = {}
    for line in lines[1:-2]:
        continued = re.fullmatch(r"\s+(\S.*)", line)
        if continued:
            fields[key].append(continued.group(1))
        else:
            key, value = re.fullmatch(r"([A-Za-z-]+):\s+(\S.*)", line).groups()
            fields[key] = [value]
    return fields


def dos_texts():
    """(where, bytes) of every text meant for DOS, in the zip and on the floppy."""
    for name, (_, data) in MEMBERS.items():
        if name.endswith((".TXT", ".LSM")):
            yield f"{ZIP_PATH.name} {name}", data
    for name, entry in FLOPPY.files.items():
        if name.endswith(".TXT"):
            yield f"{IMAGE_PATH.name} {name}", entry.data


class Package(unittest.TestCase):
    def test_layout_is_a_freedos_package(self):
        expected = ([f"APPINFO/{PACKAGE}.LSM"] + [f"BIN/{p}.COM" for p in PROGRAMS]
                    + sorted(f"DOC/{PACKAGE}/{d}.TXT" for d in TEXT_SOURCES)
                    + [f"SOURCE/{PACKAGE}/SOURCES.ZIP"])
        self.assertEqual(list(MEMBERS), expected)  # sorted, no folder entries

    def test_what_freedos_installers_ask_of_a_package(self):
        # FDINST and FDNPKG take the package's name from the zip's and read APPINFO\<name>.LSM.
        self.assertEqual(ZIP_PATH.name, f"{PACKAGE}.ZIP")
        self.assertEqual([name for name in MEMBERS if name.startswith("APPINFO/")], [f"APPINFO/{ZIP_PATH.stem}.LSM"])
        for name, (info, _) in MEMBERS.items():
            with self.subTest(name):
                for part in name.split("/"):
                    self.assertTrue(DOS_NAME.fullmatch(part), f"{part!r} is no 8.3 DOS name")
                self.assertIn(info.compress_type, (zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED))

    def test_programs_are_the_dos_build(self):
        for program in PROGRAMS:
            with self.subTest(program):
                self.assertEqual(MEMBERS[f"BIN/{program}.COM"][1], (DOS_DIR / f"{program}.COM").read_bytes())

    def test_lsm_describes_the_package(self):
        lines = lsm_fields(MEMBERS[f"APPINFO/{PACKAGE}.LSM"][1])
        for key in LSM_FIELDS:
            self.assertIn(key, lines)
        self.assertEqual(len(lines["Summary"]), 1)  # the suite in one line
        fields = {key: " ".join(value) for key, value in lines.items()}
        self.assertEqual(fields["Title"], SUITE_NAME.decode())
        self.assertEqual(fields["Entered-date"], f"{commit_time():%Y-%m-%d}")
        self.assertRegex(fields["Version"], r"^\d+\.\d+")
        for key in ("Author", "Maintained-by"):
            self.assertEqual(fields[key], TEAM)
        self.assertEqual(fields["Primary-site"], HOME_PAGE)
        self.assertIn(MAKER_HOME_PAGE, CONTACT)
        self.assertEqual(fields["Platforms"], "DOS")
        self.assertTrue(fields["Description"].startswith(", ".join(f"{p} {VERSIONS[p]}" for p in PROGRAMS)))
        self.assertEqual(fields["Copying-policy"], "MIT License")
        licence = (ROOT / "LICENSE").read_text(encoding="utf-8")
        self.assertTrue(licence.startswith(f"MIT License\n\nCopyright (c) 2026 {MAKER_NAME.decode()}\n"))

    def test_source_is_git_archive_of_head(self):
        with zipfile.ZipFile(io.BytesIO(MEMBERS[f"SOURCE/{PACKAGE}/SOURCES.ZIP"][1])) as sources:
            names = {n for n in sources.namelist() if not n.endswith("/")}
        tracked = {f"{PACKAGE.lower()}/{path}" for path in git("ls-tree", "-r", "--name-only", "HEAD").splitlines()}
        self.assertEqual(names, tracked)

    def test_every_entry_has_the_commit_date_and_one_mode(self):
        stamp = commit_time().timetuple()[:6]
        for name, (info, _) in MEMBERS.items():
            with self.subTest(name):
                self.assertEqual(info.date_time, stamp)
                self.assertEqual(info.external_attr >> 16, 0o100644)
                self.assertEqual(info.create_system, 3)


class DosTexts(unittest.TestCase):
    def test_code_page_437_with_cr_lf_and_79_columns(self):
        for where, data in dos_texts():
            with self.subTest(where):
                self.assertTrue(data.endswith(b"\r\n"))
                lines = data[:-2].split(b"\r\n")
                for number, line in enumerate(lines, 1):
                    self.assertNotIn(b"\n", line, f"line {number}: LF without CR")
                    self.assertNotIn(b"\r", line, f"line {number}: CR without LF")
                    self.assertFalse(re.search(rb"[\x00-\x1f\x7f]", line), f"line {number}: a control byte")
                    self.assertLessEqual(len(line), 79, f"line {number}")

    def test_documents_are_the_doc_folder_in_code_page_437(self):
        # Each with the facts it marks filled in: its own marks none left.
        version, = lsm_fields(MEMBERS[f"APPINFO/{PACKAGE}.LSM"][1])["Version"]
        for name, path in TEXT_SOURCES.items():
            with self.subTest(name):
                source = path.read_text(encoding="utf-8")
                shipped = MEMBERS[f"DOC/{PACKAGE}/{name}.TXT"][1]
                self.assertEqual(shipped.decode("cp437").replace("\r\n", "\n"),
                                 fill_dos_text(source.replace("@VERSION@", version), DOS_DIR))
                self.assertNotIn(b"<<fill", shipped)
                self.assertEqual(FLOPPY.files[f"{name}.TXT"].data, shipped)
        # The letters outside ASCII, as TYPE shows them.
        self.assertIn(b"\x84 \x86 \x94 \x8e \x8f \x99", MEMBERS[f"DOC/{PACKAGE}/ZEMBRIX.TXT"][1])
        self.assertIn(b"[\xf1numberOfDays]", MEMBERS[f"DOC/{PACKAGE}/KALVORN.TXT"][1])

    def test_the_memory_each_program_needs_is_the_build_s(self):
        # Its refusal in its own text, its figure in README.TXT's list and in
        # the package's description: what the linker script works out.
        readme = MEMBERS[f"DOC/{PACKAGE}/README.TXT"][1]
        description = " ".join(lsm_fields(MEMBERS[f"APPINFO/{PACKAGE}.LSM"][1])["Description"])
        for program in PROGRAMS:
            with self.subTest(program):
                kib = memory_needed(program)[1]
                self.assertIn(b"  " + memory_refusal(program), MEMBERS[f"DOC/{PACKAGE}/{program}.TXT"][1])
                self.assertIn(f"\r\n      {program}   {kib} KiB\r\n".encode(), readme)
                self.assertIn(f"{program} {kib} KiB", description)

    def test_what_the_documents_show_is_what_the_programs_write(self):
        # Its usage line and the texts its entry names.
        shown = {name: [entry.usage, *entry.documented] for name, entry in ENTRIES.items()}
        for program, texts in shown.items():
            document = MEMBERS[f"DOC/{PACKAGE}/{program}.TXT"][1]
            for text in texts:
                with self.subTest(program, text=text):
                    self.assertIn(text, document)


class Floppy(unittest.TestCase):
    def test_a_clean_labelled_1440_kb_disk(self):
        self.assertEqual(IMAGE_PATH.stat().st_size, FLOPPY_BYTES)
        self.assertEqual(fat_image_faults(IMAGE_PATH), "")
        self.assertEqual(FLOPPY.boot_label, PACKAGE.ljust(11).encode())
        self.assertEqual(FLOPPY.root_label, PACKAGE.ljust(11).encode())
        self.assertEqual(FLOPPY.serial, int(commit_time().replace(tzinfo=datetime.timezone.utc).timestamp()))

    def test_programs_documents_and_package_in_the_root(self):
        expected = sorted([f"{p}.COM" for p in PROGRAMS] + [f"{d}.TXT" for d in TEXT_SOURCES] + [ZIP_PATH.name])
        self.assertEqual(list(FLOPPY.files), expected)
        for program in PROGRAMS:
            self.assertEqual(FLOPPY.files[f"{program}.COM"].data, MEMBERS[f"BIN/{program}.COM"][1])
        self.assertEqual(FLOPPY.files[ZIP_PATH.name].data, ZIP_PATH.read_bytes())
        # and what README.TXT tells to type to install it names that file.
        readme = FLOPPY.files["README.TXT"].data.decode("cp437")
        self.assertEqual(re.findall(r"(?m)^ +FDINST INSTALL (\S+)\r$", readme), [ZIP_PATH.name])
        for name, entry in FLOPPY.files.items():
            with self.subTest(name):
                self.assertEqual(entry.stamp, commit_time())
                self.assertEqual(entry.attributes & 0x1F, 0)  # not read-only, hidden, system or a folder


class Reproducible(unittest.TestCase):
    def test_another_build_of_the_commit_gives_the_same_bytes(self):
        # Another day, another zone and another folder: none of them may show.
        env = clock_env(frozen="2001-02-03 04:05:06", tz="America/New_York")
        again = build_dist(Path(WORK.name) / "second" / "deeper", env=env)
        for first, second in zip((ZIP_PATH, IMAGE_PATH), again):
            with self.subTest(first.name):
                self.assertEqual(first.read_bytes(), second.read_bytes())


if __name__ == "__main__":
    unittest.main()
