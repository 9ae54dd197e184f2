// The date the page's files carry on the PC: the day its clock starts on.
//
// The emulator's file system stamps a file with the moment the package
// writes it there (the visitor's today), DIR shows that stamp, and DOS
// cannot change it (DOSBox-X ignores INT 21h 5701h on a folder it mounts
// from that file system). So the worker's script the page hands the package
// begins with datingScript's text: in the worker, once the package has
// written the page's files and before it starts DOSBox-X, it dates them,
// their folders and the working folder that holds them (DIR's ".." on C:).
// Files made during a session keep the emulator's stamps.

// Every start of the package's DOSBox-X sets its DOS clock to this day (the
// emulator's own choice: the page sets no date). Midnight: no shipped file
// is newer than the PC's clock.
export const PC_FIRST_DAY = { year: 1998, month: 7, day: 24 };

// The emulator's working folder, which holds the paths the page hands it.
const WORKING_FOLDER = "/home/web_user";

// paths: the page's files, as handed to the emulator (dos/NAME.COM).
export function datingScript(paths, day = PC_FIRST_DAY) {
    return `(${dateAtRun})(${JSON.stringify(paths)}, ${JSON.stringify(day)}, ` +
        `${JSON.stringify(WORKING_FOLDER)});\n`;
}

// Runs in the worker, from its text alone. Registered before the package's
// own handler, it sees the package's "wc-run" first: by then every file has
// arrived, and DOSBox-X starts right after. The package keeps its emulator
// in self.Module. A failure leaves today's stamps and says so.
function dateAtRun(paths, day, root) {
    addEventListener("message", (event) => {
        if (event.data?.name !== "wc-run") return;
        try {
            const fs = self.Module.FS;
            const moment = new Date(day.year, day.month - 1, day.day).getTime();
            const dated = new Set([root]);
            for (const path of paths) {
                const parts = path.split("/");
                for (let n = 1; n <= parts.length; n++) dated.add(`${root}/${parts.slice(0, n).join("/")}`);
            }
            for (const path of dated) fs.utime(path, moment, moment);
        } catch (error) {
            console.warn(`The page's files keep today's date: ${error}`);
        }
    });
}
