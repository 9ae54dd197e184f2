// The emulated PC: DOSBox-X (the package emulators) on a worker of its own,
// started, watched and started again.
//
// A start hands the emulator its dosbox.conf and drive C: (fresh copies of the
// files each time: the emulator takes the buffers it is given). Its boot
// ends with GLYPHS.COM showing every character of the font, which the screen
// reader learns before the shell's prompt comes. The emulator dies now and
// then while it boots ("RuntimeError: unreachable") and then never answers
// again; a start that dies, or shows no prompt in time, is ended (its worker
// terminated) and another one made, up to MAX_STARTS.
import { ScreenReader, WholeText, atPrompt } from "./screen-text.js";
import { KEY, keyOfChar } from "./keyboard.js";

export const MAX_STARTS = 4;
const BOOT_LIMIT_MS = 10000;   // from the start to the prompt
const TEXT_EVERY_MS = 100;     // how often a changed screen is read back as text
// The queue of commands to type: it looks for the prompt this often, types a
// command once the prompt has stood PROMPT_SETTLE_MS, and counts a command as
// over once the screen has changed after its Enter and shows a prompt again
// (or, a command that leaves the screen as it was, such as CLS on a clear
// screen, after UNCHANGED_MS).
const QUEUE_POLL_MS = 20;
const PROMPT_SETTLE_MS = 60;
const UNCHANGED_MS = 1500;
// What the emulator says when it has died.
const DEATH = /RuntimeError|Aborted\(|function signature mismatch|unreachable/;

// C: is the folder dos/ of the emulator's own file system, so that it shows
// the programs alone; the page's helper lives on Y:.
const CONF = `[dosbox]
machine=svga_s3
memsize=16
fastbioslogo=true
[cpu]
core=normal
cputype=auto
cycles=fixed 20000
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
@echo off
mount c dos
mount y page
set PATH=Z:\\;C:\\
c:
y:\\glyphs
echo on
`;

// The workers the emulator makes are not handed out; the machine ends its
// own through this record of them.
const NativeWorker = globalThis.Worker;
let workersMade = null;
if (NativeWorker) {
    globalThis.Worker = class extends NativeWorker {
        constructor(...args) {
            super(...args);
            if (workersMade) workersMade.push(this);
        }
    };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class DosMachine {
    // files: {path on the emulator's file system: ArrayBuffer}: dos/NAME.COM on
    // C:, page/GLYPHS.COM (null until they have been fetched: commands typed
    // meanwhile wait in the queue). hooks: status(text, kind), frameSize(w, h),
    // frame(rgb), text(lines), ready(record), queue(commands waiting, the one
    // typed now or null).
    constructor(files, hooks) {
        this.files = files;
        this.hooks = hooks;
        this.starts = [];       // one record per start: {number, began, outcome, reason, ms, afterDeath}
        this.attempt = null;
        this.queue = [];        // commands to type: {text, enter, done(typed)}
        this.typing = null;     // the one being typed or run now
        this.pumping = false;
        this.lines = null;
        window.addEventListener("error", (event) => this.died(String(event.message || event.error)));
    }

    get ci() {
        return this.attempt?.ci ?? null;
    }

    get ready() {
        return this.attempt?.ready === true;
    }

    // Starts the machine afresh, ending any start before it; tries up to
    // MAX_STARTS times.
    // note: what the status line says while the first start boots.
    async start(note = null) {
        for (let number = 1; number <= MAX_STARTS; number++) {
            const record = await this.startOnce(number, number === 1 ? note : null);
            if (record.outcome === "ready") return true;
            if (record.outcome === "replaced") return false;
            const again = number < MAX_STARTS;
            this.hooks.status(`The emulator ${record.reason}` +
                (again ? `; starting it again (start ${number + 1} of ${MAX_STARTS}).` :
                    `, ${MAX_STARTS} starts in a row. Press Restart to try again.`),
                again ? "retry" : "failed");
        }
        return false;
    }

    // One start: resolves with its record once it has reached the prompt, died
    // or run out of time.
    startOnce(number, note) {
        this.stop();
        const record = { number, began: performance.now(), outcome: null, reason: null, ms: null,
                         afterDeath: note !== null };
        this.starts.push(record);
        const attempt = {
            record, ci: null, workers: [], reader: new ScreenReader(), whole: new WholeText(), rgb: null,
            ready: false, textTimer: null, frameChanged: false,
            linesSince: 0,      // performance.now() when the text last changed
            command: null,      // the command typed last: {at, before (the text then), changed}
        };
        this.attempt = attempt;
        this.lines = null;
        return new Promise((resolve) => {
            attempt.finish = (outcome, reason) => {
                if (record.outcome !== null) return;
                record.outcome = outcome;
                record.reason = reason;
                record.ms = Math.round(performance.now() - record.began);
                clearTimeout(attempt.watchdog);
                resolve(record);
            };
            attempt.watchdog = setTimeout(() => {
                this.end(attempt);
                attempt.finish("hung", `showed no prompt within ${BOOT_LIMIT_MS / 1000} s`);
            }, BOOT_LIMIT_MS);
            if (note) this.hooks.status(note, "retry");
            else if (number === 1) this.hooks.status("Starting the emulated PC…", "busy");
            this.launch(attempt).catch((error) => {
                if (this.attempt !== attempt) return;
                this.end(attempt);
                attempt.finish("dead", `could not start (${String(error).split("\n")[0]})`);
            });
        });
    }

    async launch(attempt) {
        const init = [CONF];
        for (const [path, bytes] of Object.entries(this.files)) {
            init.push({ path, contents: new Uint8Array(bytes.slice(0)) });
        }
        // The package makes its worker soon after the call, before the
        // emulator runs: a start that dies (in that worker) has it recorded.
        workersMade = attempt.workers;
        let ci;
        try {
            ci = await globalThis.emulators.dosboxXWorker(init);
        } finally {
            if (workersMade === attempt.workers) workersMade = null;
        }
        if (this.attempt !== attempt) {
            this.end(attempt, ci);
            return;
        }
        attempt.ci = ci;
        const events = ci.events();
        events.onMessage((type, ...args) => {
            const text = args.map((a) => (typeof a === "string" ? a : JSON.stringify(a))).join(" ");
            if (type === "error" && DEATH.test(text)) this.died(text, attempt);
        });
        events.onExit(() => this.died("ended by itself", attempt));
        events.onFrameSize((width, height) => {
            attempt.reader.setSize(width, height);
            this.hooks.frameSize(width, height);
        });
        events.onFrame((rgb) => {
            if (this.attempt !== attempt || !rgb) return;
            attempt.rgb = rgb;
            attempt.frameChanged = true;
            this.hooks.frame(rgb);
            if (!attempt.reader.learnt) {
                // Once the font is known GLYPHS.COM may clear the screen and end.
                if (attempt.reader.learn(rgb)) this.pressKey(KEY.ENTER, ci);
            } else if (!attempt.ready) {
                this.readText(attempt);  // the prompt is looked for in every frame
            }
        });
        attempt.textTimer = setInterval(() => this.readText(attempt), TEXT_EVERY_MS);
    }

    // The text of the last frame, when it changed and is whole (a frame the
    // emulator sent while it drew the screen waits for the next).
    readText(attempt) {
        if (!attempt.frameChanged || !attempt.reader.learnt) return;
        const lines = attempt.reader.lines(attempt.rgb);
        if (!lines) return;
        const now = performance.now();
        if (!attempt.whole.accept(lines, now)) return;  // read again at the next tick
        attempt.frameChanged = false;
        const text = lines.join("\n");
        if (this.lines === null || text !== this.lines.join("\n")) {
            this.lines = lines;
            attempt.linesSince = now;
            if (attempt.command && text !== attempt.command.before) attempt.command.changed = true;
            this.hooks.text(lines);
        }
        if (!attempt.ready && atPrompt(lines)) {
            attempt.ready = true;
            attempt.finish("ready", null);
            this.hooks.ready(attempt.record);
        }
    }

    // A death: of the given start, or (a window error) of the current one.
    died(reason, attempt = this.attempt) {
        if (!attempt || attempt !== this.attempt || attempt.record.outcome === "dead") return;
        if (!DEATH.test(reason) && reason !== "ended by itself") return;
        const wasReady = attempt.ready;
        this.end(attempt);
        const record = attempt.record;
        if (!wasReady) {
            attempt.finish("dead", `died while starting (${reason.split("\n")[0]})`);
            return;
        }
        // A death after the prompt: say so, and start a machine afresh.
        record.outcome = "dead";
        record.reason = `died (${reason.split("\n")[0]})`;
        this.start(`The emulator ${record.reason}; starting it again by itself…`);
    }

    // Ends a start whatever state it is in: a dead emulator never answers an
    // exit, so its worker is terminated.
    end(attempt, ci = attempt.ci) {
        clearInterval(attempt.textTimer);
        clearTimeout(attempt.watchdog);
        try {
            ci?.transport?.exit?.();
        } catch (error) {
            // already gone
        }
        for (const worker of attempt.workers) worker.terminate();
        if (this.attempt === attempt) this.attempt = null;
    }

    stop() {
        const attempt = this.attempt;
        if (!attempt) return;
        this.end(attempt);
        attempt.finish?.("replaced", "was restarted");
    }

    // The screen's text this moment, read from the last frame (null before the
    // font is known).
    screenNow() {
        const attempt = this.attempt;
        return attempt?.rgb && attempt.reader.learnt ? attempt.reader.lines(attempt.rgb) : null;
    }

    sendKey(key, pressed) {
        if (this.ready) this.ci.sendKeyEvent(key, pressed);
    }

    // Whether the start waits at its prompt for a command: the prompt stands
    // and the command typed last is over.
    idle(attempt) {
        if (!attempt.ready || !this.lines || !atPrompt(this.lines)) return false;
        const now = performance.now();
        const command = attempt.command;
        if (command && !command.changed && now - command.at < UNCHANGED_MS) return false;
        return now - attempt.linesSince >= PROMPT_SETTLE_MS;
    }

    // The start at whose prompt the next command goes, once there is one.
    async prompt() {
        for (;;) {
            const attempt = this.attempt;
            if (attempt?.ready) {
                this.readText(attempt);
                if (this.idle(attempt)) return attempt;
            }
            await sleep(QUEUE_POLL_MS);
        }
    }

    tellQueue() {
        this.hooks.queue?.(this.queue.map((item) => item.text), this.typing?.text ?? null);
    }

    async pump() {
        if (this.pumping) return;
        this.pumping = true;
        try {
            while (this.queue.length > 0) {
                const attempt = await this.prompt();
                const item = this.queue.shift();
                if (!item) break;   // the queue was emptied meanwhile
                this.typing = item;
                this.tellQueue();
                attempt.command = { at: performance.now(), before: this.lines.join("\n"), changed: false };
                const ci = attempt.ci;
                for (const ch of item.text) {
                    const stroke = keyOfChar(ch);
                    if (!stroke) continue;
                    if (stroke.shift) ci.sendKeyEvent(KEY.LEFT_SHIFT, true);
                    this.pressKey(stroke.key, ci);
                    if (stroke.shift) ci.sendKeyEvent(KEY.LEFT_SHIFT, false);
                    await sleep(0);
                }
                if (item.enter) this.pressKey(KEY.ENTER, ci);
                attempt.command.at = performance.now();
                item.done(true);
                // Over once the PC waits at its prompt again: the next one waits for that.
                await this.prompt();
                this.typing = null;
                this.tellQueue();
            }
        } finally {
            this.pumping = false;
            this.typing = null;
            this.tellQueue();
        }
    }

    // Drops the commands not yet typed (Restart: they were meant for the PC before).
    clearQueue() {
        for (const item of this.queue.splice(0)) item.done(false);
        this.tellQueue();
    }

    pressKey(key, ci = this.ci) {
        ci.sendKeyEvent(key, true);
        ci.sendKeyEvent(key, false);
    }

    // Types text on the keyboard (Enter after it when asked) once the PC waits
    // at its prompt, one character after the other; texts given at once go one
    // after the other, each once the one before has run. Resolves true once it
    // is typed, false when it was dropped.
    type(text, enter = true) {
        const typed = new Promise((done) => this.queue.push({ text, enter, done }));
        this.tellQueue();
        this.pump();
        return typed;
    }

    // The bytes of a file on C: (C:\NAME or NAME), or null when there is none:
    // the emulator never answers a read of a file it lacks, so its tree is
    // asked first.
    async readFile(name) {
        const ci = this.ci;
        if (!ci) return null;
        const parts = ["dos", ...name.replace(/^[Cc]:\\?/, "").toUpperCase().split("\\").filter(Boolean)];
        let node = await ci.fsTree();
        const path = [];
        for (const part of parts) {
            node = (node.nodes ?? []).find((child) => child.name.toUpperCase() === part.toUpperCase());
            if (!node) return null;
            path.push(node.name);
        }
        if (node.nodes !== null) return null;
        return ci.fsReadFile(path.join("/"));
    }
}
