// The page: loads the emulator and the programs, shows the PC's screen on the
// canvas and as text, and passes keys, example commands and typed lines on.
import { DosMachine } from "./machine.js";
import { keyOfCode, untypable } from "./keyboard.js";
import { datingScript } from "./file-dates.js";
import { fetchBytes, fetchWasm, keepForRestarts, loadScript, Progress } from "./loader.js";
import { newOutput } from "./screen-text.js";

const site = JSON.parse(document.getElementById("site").textContent);
const $ = (id) => document.getElementById(id);
const EMULATOR = "emulator/";

// For tests and the console: the machine, its starts and what the screen says.
const page = {
    machine: null,
    lines: () => page.machine?.lines ?? null,
    screenNow: () => page.machine?.screenNow() ?? null,
    starts: () => page.machine?.starts ?? [],
    readyAt: [],   // performance.now() of each start that reached the prompt
    announced: [], // what the screen reader was told of the screen, in order
    queue: () => ({ waiting: page.machine?.queue.map((item) => item.text) ?? [],
                    typing: page.machine?.typing?.text ?? null }),
    readFile: async (name) => {
        const bytes = await page.machine?.readFile(name);
        return bytes ? Array.from(bytes) : null;
    },
};
window.suitePage = page;

function status(text, kind = "") {
    $("status").textContent = text;
    $("status").dataset.kind = kind;
}

function megabytes(bytes) {
    return (bytes / 1e6).toFixed(1);
}

function showProgress(progress) {
    $("loading-bar").max = progress.total;
    $("loading-bar").value = progress.done;
    const pending = progress.pending;
    $("loading-what").textContent = pending.length === 0 ? "Starting the emulated PC…" :
        `Fetching ${pending.map((name) => name.split("/").pop()).join(", ")}: ` +
        `${megabytes(progress.done)} of ${megabytes(progress.total)} MB`;
}

// Everything the PC needs, fetched at once: the emulator's script and its
// WebAssembly (compiled as it arrives), its worker's script, the programs.
async function load() {
    const progress = new Progress(site.sizes, showProgress);
    showProgress(progress);
    const fetchOne = async (name) => {
        const bytes = await fetchBytes(name, progress.counter(name));
        progress.finished(name);
        return bytes;
    };
    const script = loadScript(EMULATOR + "emulators.js").then(() => progress.finished(EMULATOR + "emulators.js"));
    const wasm = fetchWasm(EMULATOR + "wdosbox-x.wasm", progress.counter(EMULATOR + "wdosbox-x.wasm"));
    // The package fetches its worker's script itself, at every start: fetched
    // here first, it is counted and kept, and every request of the package's
    // for it is answered from what the page holds, so that Restart needs no
    // network (the WebAssembly module stays compiled in window.compiled).
    // The page's dating of its files goes at its head (file-dates.js).
    const worker = fetchOne(EMULATOR + "wdosbox-x.js").then((bytes) => {
        keepForRestarts(EMULATOR + "wdosbox-x.js", [datingScript(site.files), bytes], "text/javascript");
        return bytes;
    });
    const files = {};
    const programs = site.files.map(async (name) => { files[name] = await fetchOne(name); });
    const [module] = await Promise.all([wasm, script, worker, ...programs]);
    progress.finished(EMULATOR + "wdosbox-x.wasm");
    const emulators = globalThis.emulators;
    emulators.pathPrefix = new URL(EMULATOR, location.href).href;
    // The package keeps each compiled backend in window.compiled by name and
    // takes one it finds there: the module compiled here while it arrived.
    // Its worker needs the module alone.
    window.compiled = window.compiled || {};
    window.compiled.WDOSBOXX = Promise.resolve({
        wasmModule: module,
        instantiate: () => Promise.reject(new Error("the page runs the emulator on a worker only")),
    });
    return files;
}

function drawer(canvas) {
    const context = canvas.getContext("2d", { alpha: false });
    let image = null;
    let pending = null;
    const draw = () => {
        const rgb = pending;
        pending = null;
        if (!image || !rgb) return;
        const rgba = image.data;
        for (let i = 0, j = 0; j < rgba.length && i < rgb.length; i += 3, j += 4) {
            rgba[j] = rgb[i];
            rgba[j + 1] = rgb[i + 1];
            rgba[j + 2] = rgb[i + 2];
        }
        context.putImageData(image, 0, 0);
    };
    return {
        size(width, height) {
            canvas.width = width;
            canvas.height = height;
            image = context.createImageData(width, height);
            image.data.fill(255);
        },
        frame(rgb) {
            if (pending === null) requestAnimationFrame(draw);
            pending = rgb;
        },
    };
}

// The text copy: a line element per screen row. It is no live region: what
// is new on the screen (the output scrolled in, not the rows it moved) goes
// to a log of its own, which a screen reader reads out as it grows.
const ANNOUNCEMENTS_KEPT = 40;
function textCopy(pre, log) {
    const rows = [];
    let before = null;
    return {
        show(lines) {
            const fresh = newOutput(before, lines);
            before = lines;
            if (fresh.length) {
                const text = fresh.join("\n");
                page.announced.push(text);
                const entry = document.createElement("p");
                entry.textContent = text;
                log.append(entry);
                while (log.childElementCount > ANNOUNCEMENTS_KEPT) log.firstElementChild.remove();
            }
            while (rows.length < lines.length) {
                const row = document.createElement("span");
                pre.append(row, "\n");
                rows.push(row);
            }
            lines.forEach((line, i) => {
                if (rows[i].textContent !== line) rows[i].textContent = line;
            });
        },
        clear() {
            pre.textContent = "";
            rows.length = 0;
            before = null;
        },
    };
}

function wireKeyboard(canvas, machine) {
    const held = new Set();
    canvas.addEventListener("keydown", (event) => {
        if (event.code === "Tab" && !event.ctrlKey && !event.altKey) return;  // Tab leaves the screen
        const key = keyOfCode(event.code);
        if (key === undefined) return;
        event.preventDefault();
        if (event.repeat) machine.sendKey(key, false);  // the emulator does not repeat a held key
        machine.sendKey(key, true);
        held.add(key);
    });
    canvas.addEventListener("keyup", (event) => {
        const key = keyOfCode(event.code);
        if (key === undefined || !held.has(key)) return;
        event.preventDefault();
        machine.sendKey(key, false);
        held.delete(key);
    });
    canvas.addEventListener("blur", () => {
        for (const key of held) machine.sendKey(key, false);
        held.clear();
    });
    canvas.addEventListener("pointerdown", () => canvas.focus());
}

async function copyText(text) {
    try {
        await navigator.clipboard.writeText(text);
        return true;
    } catch (error) {
        return false;
    }
}

async function main() {
    if (typeof WebAssembly !== "object" || typeof WebAssembly.compileStreaming !== "function") {
        $("no-emulator").hidden = false;
        return;
    }
    $("machine").hidden = false;
    const canvas = $("screen");
    const screen = drawer(canvas);
    const copy = textCopy($("screen-text"), $("announce"));
    // The machine takes commands at once: they wait in its queue until the
    // PC, once loaded and started, waits at its prompt.
    const machine = new DosMachine(null, {
        status,
        frameSize: (width, height) => screen.size(width, height),
        frame: (rgb) => {
            $("loading").hidden = true;
            screen.frame(rgb);
        },
        text: (lines) => copy.show(lines),
        ready: (record) => {
            page.readyAt.push(performance.now());
            status(record.number > 1 ?
                `Ready after ${record.number} starts (the emulator died or stalled while starting; ` +
                "it was started again by itself)." :
                record.afterDeath ? "Ready again: the emulator had died, and a new PC was started by itself." :
                    "Ready: the PC waits at its prompt.", "ready");
            machine.tellQueue();
        },
        queue: (waiting, typing) => {
            const ready = machine.ready;
            $("queue").textContent = waiting.length === 0 ? "" :
                (ready ? "Waiting to be typed, each once the command before it has ended: " :
                    "Waiting to be typed once the PC is ready: ") + waiting.join(", ");
        },
    });
    page.machine = machine;
    wireKeyboard(canvas, machine);

    for (const button of $("examples").querySelectorAll("button[data-command]")) {
        button.addEventListener("click", () => machine.type(button.dataset.command));
    }
    $("command-line").addEventListener("submit", (event) => {
        event.preventDefault();
        const text = $("command").value;
        const bad = untypable(text);
        if (bad.length) {
            $("command-note").textContent = `Not typed: the PC's US keyboard has no key for ${bad.join(" ")}.`;
            return;
        }
        $("command-note").textContent = "";
        machine.type(text);
    });
    $("restart").addEventListener("click", () => {
        if (!machine.files) {
            $("command-note").textContent = "Not restarted: the PC is still loading, and starts by itself once loaded.";
            return;
        }
        $("command-note").textContent = "";
        machine.clearQueue();
        copy.clear();
        machine.start();
    });
    $("copy").addEventListener("click", async () => {
        const text = (machine.lines ?? []).join("\n").replace(/\s+$/, "") + "\n";
        $("copy").textContent = (await copyText(text)) ? "Copied" : "Select the text to copy it";
        setTimeout(() => { $("copy").textContent = "Copy"; }, 1500);
    });
    try {
        machine.files = await load();
    } catch (error) {
        $("loading-what").textContent = `Loading failed: ${error.message}`;
        status(`Loading failed: ${error.message}. Reload the page to try again.`, "failed");
        machine.clearQueue();
        return;
    }
    machine.start();
}

main();
