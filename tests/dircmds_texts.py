"""FENDRAK's and MOSSIRK's expected output, for their unit tests on the fake
machine, the host end-to-end tests and the DOSBox tests alike (see suite_texts):
both builds must write exactly these bytes."""

from suite_texts import CONTACT, NT_NOTE, banner, lines

FENDRAK_BANNER = banner("FENDRAK", "1.1", "Thu 11-Dec-2003")
MOSSIRK_BANNER = banner("MOSSIRK", "1.1", "Thu 11-Dec-2003")

FENDRAK_HELP = lines(*[""] * 7) + FENDRAK_BANNER + lines(
    CONTACT,
    "",
    "Usage: FENDRAK [DirectoryName]",
    "",
    "FENDRAK is an enhanced rmdir command. It can remove also directories with",
    "blanks in the directory name. Double quotes can be used to delimit the",
    "directory name. For example",
    "",
    ' FENDRAK "My dir"',
    "",
    "It is highly advisable to check with dir what directory name was actually",
    "removed if you use special characters. MS-DOS can cause unexpected results",
    "in some cases. Besides no advance error checking is made for the directory",
    "name or syntax you use.",
)

MOSSIRK_HELP = lines(*[""] * 6) + MOSSIRK_BANNER + lines(
    CONTACT,
    "",
    "Usage: MOSSIRK [DirectoryName]",
    "",
    "MOSSIRK is an enhanced chdir command. It can also go to directories with",
    "blanks in the directory name. Double quotes can be used to delimit the",
    "directory name. For example",
    "",
    ' MOSSIRK "My dir"',
    "",
    "The name will be capitalized.",
    "",
    "Warning: Use this command with extra caution and at your own risk.",
    "Writing to an unconventionally named directory can confuse some",
    "programs, and you might even lose some data on your disk.",
)


def nt_note(program: str) -> bytes:
    return lines("", NT_NOTE, f"{program} is meant for MS-DOS only.")


FENDRAK_NT_HELP = FENDRAK_HELP + nt_note("FENDRAK")
MOSSIRK_NT_HELP = MOSSIRK_HELP + nt_note("MOSSIRK")
# A normal run stopped under Windows NT: the contact line comes first.
FENDRAK_NT_STOP = FENDRAK_BANNER + lines(CONTACT) + nt_note("FENDRAK")
MOSSIRK_NT_STOP = MOSSIRK_BANNER + lines(CONTACT) + nt_note("MOSSIRK")


def removed(mask: str) -> bytes:
    return FENDRAK_BANNER + lines("", "Removed directory using mask " + mask)


def not_removed(mask: str) -> bytes:
    return FENDRAK_BANNER + lines("", "Unable to remove directory " + mask)


def changed(mask: str) -> bytes:
    return MOSSIRK_BANNER + lines("", "Changed directory using mask " + mask)


def not_changed(mask: str) -> bytes:
    return MOSSIRK_BANNER + lines("", "Unable to go to directory " + mask)
