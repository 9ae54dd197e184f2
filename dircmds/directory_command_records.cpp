// What FENDRAK and MOSSIRK are, as the flow they share reads it: the one
// place where the two programs differ.
#include "directory_command.h"
#include "dos.h"
#include "fendrak.h"
#include "mossirk.h"

const char* const FendrakHelpClosing[] = {
    "It is highly advisable to check with dir what directory name was actually",
    "removed if you use special characters. MS-DOS can cause unexpected results",
    "in some cases. Besides no advance error checking is made for the directory",
    "name or syntax you use.",
};

const char* const MossirkHelpClosing[] = {
    "The name will be capitalized.",
    "",
    "Warning: Use this command with extra caution and at your own risk.",
    "Writing to an unconventionally named directory can confuse some",
    "programs, and you might even lose some data on your disk.",
};

const DirectoryCommand FendrakCommand = {
    "FENDRAK", FendrakVersion, "Thu 11-Dec-2003", 7, "rmdir", "remove also",
    FendrakHelpClosing, sizeof FendrakHelpClosing / sizeof FendrakHelpClosing[0], nullptr,
    DosRemoveDirectory, "Removed directory using mask ", "Unable to remove directory ",
};

const DirectoryCommand MossirkCommand = {
    "MOSSIRK", MossirkVersion, "Thu 11-Dec-2003", 6, "chdir", "also go to",
    MossirkHelpClosing, sizeof MossirkHelpClosing / sizeof MossirkHelpClosing[0],
    // A name as given keeps its case (on MS-DOS there is none: no text).
    SystemTextExists ? "The name will not be capitalized." : nullptr,
    DosChangeDirectory, "Changed directory using mask ", "Unable to go to directory ",
};
