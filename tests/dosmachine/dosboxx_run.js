// Runs one batch on DOSBox-X (the npm package emulators, WebAssembly, headless
// under Node) and writes what became of it to a JSON file.
//
//   node dosboxx_run.js JOB.json RESULT.json
//
// JOB.json: {
//   dist:      folder of the package's dist/ (emulators.js, wdosbox-x.*)
//   conf:      the dosbox.conf text, [autoexec] included
//   files:     [[path on C:, base64 contents], ...]
//   endMarker: the line the [autoexec] echoes when the batch is over
//   caseMarker: the start of the line the batch echoes as each case begins,
//              followed by the case's number
//   faultPattern: a regular expression of the log lines that tell of a
//              processor fault nothing handles
//   stallSeconds: longest time a case may run before it counts as hung
//   limitSeconds: longest time the whole run may take
//   endFile, endOffset, endText (optional): the batch is also over once the
//              file endFile holds endText (base64) at endOffset, for a
//              machine booted from a disk image, whose shell is not DOSBox-X's
//              and writes nothing to standard output
// }
//
// RESULT.json: {status, lastCase, seconds, startSeconds, files, folders, messages, error}
//   status "done": the end marker came; files holds every file on C: (path:
//     base64) and folders every folder (path), read after it.
//   status "hung": the emulator is alive but the marker did not come in time;
//     files holds what C: held by then, lastCase the case that did not end.
//   status "dead": the emulator stopped (an exception of its own, such as
//     "RuntimeError: null function or function signature mismatch", or its
//     end) before the marker. When Node itself goes down, no RESULT.json
//     is written at all: the caller counts that as dead too.
//   status "fault": the emulated processor raised an interrupt nothing
//     handles, a log line that faultPattern matches ("[LOG_CPU]Illegal
//     Unhandled Interrupt Called 0", a divide error; 6, an opcode it
//     lacks). DOSBox-X's own handler returns, so the program may carry on
//     or spin, and the log line is all that tells: the run stops there.
//     faultCase is the case that had begun, error the line; files holds
//     what C: held by then.
// messages: the last of DOSBox-X's log lines, for a report.
// logLines: every log line, as [the case begun last (0: none yet), text].
// Exit code: 0 done, 3 hung, 4 dead, 5 fault, 2 a bad job.
"use strict";

const fs = require("fs");

const [jobPath, resultPath] = process.argv.slice(2);
if (!jobPath || !resultPath) {
    process.stderr.write("usage: node dosboxx_run.js JOB.json RESULT.json\n");
    process.exit(2);
}
const job = JSON.parse(fs.readFileSync(jobPath, "utf8"));
const faultPattern = new RegExp(job.faultPattern);
const began = Date.now();
const seconds = () => (Date.now() - began) / 1000;
const KEPT_MESSAGES = 40;
const messages = [];
const logLines = [];
let ci = null;
let startSeconds = null;
let lastCase = 0;
let faultCase = null;
let fault = null;  // the first such log line
let caseBegan = Date.now();
let closing = false;  // the drive is being read for the result
let finished = false;

function note(text) {
    messages.push(text);
    if (messages.length > KEPT_MESSAGES) messages.shift();
}

function finish(status, drive, error) {
    if (finished) return;
    finished = true;
    const result = {status, lastCase, faultCase, seconds: seconds(), startSeconds, files: drive ? drive.files : {},
                    folders: drive ? drive.folders : [], messages, logLines, error: error || null};
    fs.writeFileSync(resultPath, JSON.stringify(result));
    process.exit({done: 0, hung: 3, dead: 4, fault: 5}[status]);
}

function died(error) {
    const text = error && error.stack ? error.stack : String(error);
    finish("dead", null, text);
}
process.on("uncaughtException", died);
process.on("unhandledRejection", died);

// Every file under C:, by its path with '/' between folders, and every folder.
async function readDrive() {
    const files = {};
    const folders = [];
    async function walk(node, prefix) {
        for (const child of node.nodes || []) {
            const path = prefix + child.name;
            if (child.nodes === null) {
                files[path] = Buffer.from(await ci.fsReadFile(path)).toString("base64");
            } else if (child.name !== ".jsdos") {
                folders.push(path);
                await walk(child, path + "/");
            }
        }
    }
    await walk(await ci.fsTree(), "");
    return {files, folders};
}

// Reading the drive of a hung machine goes on while the program spins; a
// machine that does not answer within a few seconds is reported without it.
async function readDriveWithin(limitMs) {
    let timer;
    const late = new Promise((resolve) => { timer = setTimeout(() => resolve(null), limitMs); });
    try {
        return await Promise.race([readDrive(), late]);
    } finally {
        clearTimeout(timer);
    }
}

async function ended() {
    if (closing) return;
    closing = true;
    let drive;
    try {
        drive = await readDriveWithin(30000);
    } catch (error) {
        return died(error);
    }
    if (drive === null) return died("the drive could not be read after the batch ended");
    // A fault may be reported while the drive is read.
    if (fault !== null) return finish("fault", drive, fault);
    finish("done", drive);
}

// A hung or faulted machine: what C: holds, read while it runs on.
async function stopped(status, why) {
    if (closing) return;
    closing = true;
    let drive = null;
    try {
        drive = await readDriveWithin(5000);
    } catch (error) {
        note(`reading the drive failed: ${error}`);
    }
    finish(status, drive, why);
}
const hung = (why) => stopped("hung", why);

let pending = "";
function onStdout(text) {
    pending += text;
    const lines = pending.split("\n");
    pending = lines.pop();
    for (const raw of lines) {
        const line = raw.replace(/\r$/, "");
        if (line === job.endMarker) {
            ended();
        } else if (line.startsWith(job.caseMarker)) {
            lastCase = Number(line.slice(job.caseMarker.length));
            caseBegan = Date.now();
            process.stderr.write(`case ${lastCase}\n`);
        }
    }
}

function onMessage(type, ...args) {
    const text = args.map((a) => (typeof a === "string" ? a : JSON.stringify(a))).join(" ");
    note(`${type}: ${text}`);
    logLines.push([lastCase, text]);
    // A fault of the emulated processor, which its default handler survives.
    if (faultPattern.test(text)) {
        if (fault === null) {
            fault = text;
            faultCase = lastCase;
        }
        return stopped("fault", fault);
    }
    // The emulator reports its own faults as messages when it catches them.
    if (/RuntimeError|Aborted\(|function signature mismatch/.test(text)) died(text);
}

// The guest's own mark in a disk image it writes, read every quarter second.
function watchEndFile() {
    const wanted = Buffer.from(job.endText, "base64");
    let reading = false;
    setInterval(async () => {
        if (reading || closing) return;
        reading = true;
        try {
            const data = Buffer.from(await ci.fsReadFile(job.endFile));
            if (data.subarray(job.endOffset, job.endOffset + wanted.length).equals(wanted)) ended();
        } catch (error) {
            note(`reading ${job.endFile} failed: ${error}`);
        } finally {
            reading = false;
        }
    }, 250);
}

async function main() {
    const dist = job.dist.replace(/\/$/, "");
    require(dist + "/emulators.js");
    const emulators = global.emulators;
    emulators.pathPrefix = dist + "/";
    const init = [job.conf];
    for (const [path, data] of job.files) {
        // A plain Uint8Array of its own: handed a Node Buffer, the emulator
        // put other bytes in the file (a 5-byte program run from it hung).
        init.push({path, contents: new Uint8Array(Buffer.from(data, "base64"))});
    }
    setInterval(() => {
        if (seconds() > job.limitSeconds) {
            hung(`the run took longer than ${job.limitSeconds} s`);
        } else if (lastCase > 0 && (Date.now() - caseBegan) / 1000 > job.stallSeconds) {
            hung(`case ${lastCase} ran longer than ${job.stallSeconds} s`);
        }
    }, 250);
    ci = await emulators.dosboxXNode(init);
    startSeconds = seconds();
    if (job.endFile) watchEndFile();
    const events = ci.events();
    events.onStdout(onStdout);
    events.onMessage(onMessage);
    events.onExit(() => died("the emulator ended before the batch did"));
}

main().catch(died);
