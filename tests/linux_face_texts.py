"""What the Linux face (the default) makes of the DOS programs' bytes, for the
tests that hold the two faces to one text: UTF-8 with LF line ends, the help
beginning with its usage line and saying what holds on Linux (ZEMBRIX's
addresses, its memory and its messages, FENDRAK's and MOSSIRK's name as
given), and no banner: the Linux programs keep it for --version."""

import dircmds_texts
import kalvorn_texts
import zembrix_texts

# Longest first: a help holds a banner too.
_REPLACED = [
    (zembrix_texts.HEADER + zembrix_texts.HELP, zembrix_texts.LINUX_HELP),
    (dircmds_texts.FENDRAK_HELP, dircmds_texts.FENDRAK_LINUX_HELP),
    (dircmds_texts.MOSSIRK_HELP, dircmds_texts.MOSSIRK_LINUX_HELP),
    (kalvorn_texts.HELP, kalvorn_texts.LINUX_HELP),
    (zembrix_texts.HEADER, b""),
    (kalvorn_texts.HEADER, b""),
]


def linux_text(dos_bytes: bytes) -> bytes:
    for dos, linux in _REPLACED:
        dos_bytes = dos_bytes.replace(dos, linux)
    return dos_bytes.decode("cp437").replace("\r\n", "\n").encode("utf-8")
