// Drives the web page in a running Chromium over the DevTools protocol
// (puppeteer-core, connected to the browser the Python side started) and
// writes what it saw to a JSON file; the Python side judges it.
//
//   node page_driver.js JOB.json RESULT.json
//
// JOB.json: {
//   module:     the folder of the installed puppeteer-core
//   endpoint:   the browser's DevTools WebSocket URL
//   url:        the page, on the test's own server
//   mode:       "check": one visit that boots, types on the canvas, runs a
//                 scan to a file, clicks every example button and visits the
//                 page once more without WebAssembly;
//               "bench": `runs` first visits, each timing the prompt and the
//                 ZEMBRIX example button
//   keyboardCommand, fileCommand, fileName: the check's scan, typed on the
//                 canvas, then again to a file on C: that is read back
//   benchButton: the example the bench times
//   screenshot: where the check writes a picture of the page after the scan
//   runs:       the bench's visits
// }
// RESULT.json: {visits, requests, console, error, ...}: every start of the
// emulator each visit made (page.starts), every request, every console error
// and uncaught exception, and the mode's own findings.
"use strict";

const fs = require("fs");

const [jobPath, resultPath] = process.argv.slice(2);
const job = JSON.parse(fs.readFileSync(jobPath, "utf8"));
const puppeteer = require(job.module);

const BOOT_LIMIT_MS = 60000;    // the page starts the emulator up to four times itself
const STEP_LIMIT_MS = 20000;    // a command, from its key strokes to the prompt after it
const SETTLE_MS = 400;          // the screen unchanged at a prompt this long: the command is over
const STEP_TRIES = 3;           // a step the emulator died in is done again on its next start
const VIEWPORT = { width: 1280, height: 960 };

const result = { mode: job.mode, visits: [], requests: [], console: [], error: null };

function watch(page, visit) {
    page.on("request", (request) => result.requests.push({ visit, url: request.url() }));
    page.on("response", (response) => {
        const entry = result.requests.findLast((r) => r.url === response.url() && r.status === undefined);
        if (entry) {
            entry.status = response.status();
            entry.encoding = response.headers()["content-encoding"] || null;
        }
    });
    const note = (source) => (message) => {
        if (["error", "assert"].includes(message.type())) {
            result.console.push({ visit, source, at: Date.now(), text: message.text() });
        }
    };
    page.on("console", note("page"));
    page.on("pageerror", (error) => result.console.push({ visit, source: "exception", at: Date.now(),
                                                          text: String(error.message || error) }));
    page.on("workercreated", (worker) => worker.on?.("console", note("worker")));
}

// Waits in the page for the machine's first prompt (or its giving up).
async function booted(page) {
    await page.waitForFunction(() => {
        const p = window.suitePage;
        return p && (p.readyAt.length > 0 || document.querySelector('#status[data-kind="failed"]'));
    }, { timeout: BOOT_LIMIT_MS, polling: 50 });
    return page.evaluate(() => ({
        readyMs: window.suitePage.readyAt[0] ?? null,
        starts: window.suitePage.starts(),
        status: document.getElementById("status").textContent,
    }));
}

// Runs a command and waits until the screen has changed and then stood
// still at a prompt: its lines then, and the ms from the command's start to
// the first moment of that screen. The command is started in the page
// (action {click: command} clicks its example button, {form: command} types
// it on the page's command line) or, with action null, by trigger() from here (key
// strokes). A start of the emulator meanwhile (it died) is reported as died.
async function settled(page, action, trigger) {
    const handle = await page.evaluateHandle((action, limit, settle) => {
        const p = window.suitePage;
        const atPrompt = (lines) => {
            const shown = lines.filter((line) => line !== "");
            return shown.length > 0 && /^[A-Z]:\\[^>]*>$/.test(shown[shown.length - 1]);
        };
        const starts = p.starts().length;
        const before = JSON.stringify(p.screenNow());
        const began = performance.now();
        if (action?.click !== undefined) {
            [...document.querySelectorAll("#examples button")].find((b) => b.dataset.command === action.click).click();
        } else if (action?.form !== undefined) {
            document.getElementById("command").value = action.form;
            document.getElementById("command-line").requestSubmit();
        }
        let changed = false;
        let since = null;
        let last = null;
        const done = new Promise((resolve) => {
            const tick = () => {
                const now = performance.now();
                if (p.starts().length !== starts) return resolve({ died: true });
                if (now - began > limit) return resolve({ timedOut: true, lines: p.screenNow() });
                const lines = p.screenNow();
                const text = JSON.stringify(lines);
                if (text !== before) changed = true;
                if (text !== last) {
                    last = text;
                    since = changed && lines && atPrompt(lines) ? now : null;
                } else if (since !== null && now - since >= settle) {
                    return resolve({ lines, ms: Math.round(since - began) });
                }
                setTimeout(tick, 5);
            };
            tick();
        });
        return { done };
    }, action, STEP_LIMIT_MS, SETTLE_MS);
    if (trigger) await trigger();
    return handle.evaluate((watch) => watch.done);
}

// A step tried again when the emulator died in it, once the page's next
// start is at its prompt.
async function step(page, name, action, trigger = null) {
    const tries = [];
    for (let n = 1; n <= STEP_TRIES; n++) {
        const readyBefore = await page.evaluate(() => window.suitePage.readyAt.length);
        const outcome = await settled(page, action, trigger);
        tries.push(outcome.died ? "died" : outcome.timedOut ? "timed out" : "done");
        if (!outcome.died) return { name, ...outcome, tries };
        await page.waitForFunction((count) => window.suitePage.readyAt.length > count,
                                   { timeout: BOOT_LIMIT_MS, polling: 50 }, readyBefore)
            .catch(() => {});
    }
    return { name, died: true, tries };
}

// Key strokes on the focused canvas as a person types on a US keyboard:
// Shift held for capitals and shifted signs.
const SHIFTED = { ">": "Period", "<": "Comma", "$": "Digit4", "\"": "Quote", ":": "Semicolon" };
const PLAIN = { " ": "Space", "/": "Slash", "\\": "Backslash", ".": "Period", "-": "Minus", "+": "Equal" };
async function typeOnCanvas(page, text) {
    await page.focus("#screen");
    for (const ch of text) {
        let code = null;
        let shift = false;
        if (/[a-z]/.test(ch)) code = "Key" + ch.toUpperCase();
        else if (/[A-Z]/.test(ch)) [code, shift] = ["Key" + ch, true];
        else if (/[0-9]/.test(ch)) code = "Digit" + ch;
        else if (ch in SHIFTED) [code, shift] = [SHIFTED[ch], true];
        else if (ch in PLAIN) code = PLAIN[ch];
        else throw new Error(`the driver cannot type ${JSON.stringify(ch)}`);
        if (shift) await page.keyboard.down("Shift");
        await page.keyboard.press(code);
        if (shift) await page.keyboard.up("Shift");
    }
    await page.keyboard.press("Enter");
}

async function visit(browser, number, prepare) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport(VIEWPORT);
    watch(page, number);
    if (prepare) await prepare(page);
    await page.goto(job.url, { waitUntil: "domcontentloaded" });
    return { context, page };
}

async function check(browser) {
    const { page } = await visit(browser, 1);
    const boot = await booted(page);
    result.visits.push(boot);
    if (boot.readyMs === null) throw new Error(`the page never reached the prompt: ${boot.status}`);

    result.keyboard = await step(page, job.keyboardCommand, null,
                                 () => typeOnCanvas(page, job.keyboardCommand));
    await page.screenshot({ path: job.screenshot });
    // Tab leaves the screen for the next control.
    await page.focus("#screen");
    await page.keyboard.press("Tab");
    result.tabLeaves = await page.evaluate(() => document.activeElement !== document.getElementById("screen"));

    const toFile = await step(page, job.fileCommand, { form: job.fileCommand });
    result.file = { ...toFile, bytes: await page.evaluate((name) => window.suitePage.readFile(name), job.fileName) };

    // The examples build on each other (a directory made, entered, left,
    // removed; the date moved and back): when the emulator dies in one, all
    // of them run again on its next start.
    const commands = await page.evaluate(() => [...document.querySelectorAll("#examples button")]
        .map((b) => b.dataset.command));
    result.exampleRounds = 0;
    for (let round = 1; round <= STEP_TRIES; round++) {
        result.exampleRounds = round;
        result.examples = [];
        for (const command of commands) {
            const readyBefore = await page.evaluate(() => window.suitePage.readyAt.length);
            const outcome = await settled(page, { click: command }, null);
            outcome.copy = await page.evaluate(() => document.getElementById("screen-text").textContent);
            result.examples.push({ name: command, ...outcome });
            if (outcome.died) {
                await page.waitForFunction((count) => window.suitePage.readyAt.length > count,
                                           { timeout: BOOT_LIMIT_MS, polling: 50 }, readyBefore);
                break;
            }
        }
        if (!result.examples.some((e) => e.died)) break;
    }

    // Every start until here came of the page's own accord (deaths and stalls
    // of the emulator); those after it are the test's.
    result.ownStarts = await page.evaluate(() => window.suitePage.starts());
    result.table = await page.evaluate(() => [...document.querySelectorAll("#programs tbody tr")]
        .map((row) => [...row.cells].map((cell) => cell.textContent.trim())));

    // The copy button puts the text copy on the clipboard; Restart starts a
    // new PC, at its prompt on a clear screen.
    await page.browserContext().overridePermissions(new URL(job.url).origin,
                                                    ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
    result.copied = await page.evaluate(async () => {
        document.getElementById("copy").click();
        await new Promise((resolve) => setTimeout(resolve, 200));
        return { clipboard: await navigator.clipboard.readText(), label: document.getElementById("copy").textContent };
    });
    result.restarted = await page.evaluate(async (limit) => {
        const p = window.suitePage;
        const ready = p.readyAt.length;
        document.getElementById("restart").click();
        const began = performance.now();
        while (p.readyAt.length === ready && performance.now() - began < limit) {
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
        return { starts: p.starts(), lines: p.screenNow(), status: document.getElementById("status").textContent };
    }, BOOT_LIMIT_MS);

    // A death after the prompt: the page says so and starts a machine afresh
    // (with fresh copies of its files) that reaches the prompt again.
    result.afterDeath = await page.evaluate(async (limit) => {
        const p = window.suitePage;
        const ready = p.readyAt.length;
        window.dispatchEvent(new ErrorEvent("error", { message: "Uncaught RuntimeError: unreachable (the test's)" }));
        const status = document.getElementById("status").textContent;
        const began = performance.now();
        while (p.readyAt.length === ready && performance.now() - began < limit) {
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
        return { status, starts: p.starts(), lines: p.screenNow() };
    }, BOOT_LIMIT_MS);

    // A death while it starts: the next start is made by itself.
    const dying = await visit(browser, 3, (p) => p.evaluateOnNewDocument(() => {
        const timer = setInterval(() => {
            const p = window.suitePage;
            const first = p?.starts()[0];
            if (first && first.outcome === null && p.machine.attempt?.workers.length > 0) {
                clearInterval(timer);
                window.dispatchEvent(new ErrorEvent("error", { message: "Uncaught RuntimeError: unreachable (the test's)" }));
            }
        }, 2);
    }));
    result.bootDeath = await booted(dying.page);
    result.bootDeath.lines = await dying.page.evaluate(() => window.suitePage.screenNow());

    // Without WebAssembly: the message and the downloads, nothing started.
    const bare = await visit(browser, 2, (p) => p.evaluateOnNewDocument(() => { delete globalThis.WebAssembly; }));
    await bare.page.waitForSelector("#no-emulator:not([hidden])", { timeout: 10000 });
    result.noWasm = await bare.page.evaluate(async () => ({
        machineHidden: document.getElementById("machine").hidden,
        text: document.getElementById("no-emulator").textContent.replace(/\s+/g, " ").trim(),
        links: await Promise.all([...document.querySelectorAll("#no-emulator a")].map(async (a) => ({
            name: a.textContent, href: a.getAttribute("href"),
            status: (await fetch(a.href, { method: "HEAD" })).status,
        }))),
    }));
}

async function bench(browser) {
    result.runs = [];
    for (let n = 1; n <= job.runs; n++) {
        const { context, page } = await visit(browser, n);
        const boot = await booted(page);
        const run = { ...boot };
        if (boot.readyMs !== null) {
            const scan = await step(page, job.benchButton, { click: job.benchButton });
            run.buttonMs = scan.ms ?? null;
            run.buttonTries = scan.tries;
            run.starts = await page.evaluate(() => window.suitePage.starts());
            if (n === job.runs && job.screenshot) await page.screenshot({ path: job.screenshot });
        }
        result.runs.push(run);
        await context.close();
    }
}

async function main() {
    const browser = await puppeteer.connect({ browserWSEndpoint: job.endpoint, defaultViewport: VIEWPORT });
    try {
        await (job.mode === "bench" ? bench : check)(browser);
    } finally {
        await browser.disconnect();
    }
}

main()
    .catch((error) => { result.error = String(error.stack || error); })
    .finally(() => {
        fs.writeFileSync(resultPath, JSON.stringify(result, null, 1));
        process.exit(0);
    });
