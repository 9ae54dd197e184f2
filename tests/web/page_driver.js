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
//                 and visits it again for the queue (commands clicked while
//                 it loads and in a burst), a phone's viewport, both colour
//                 schemes under axe-core, and a Restart without the network;
//               "bench": `runs` first visits, each timing the prompt and the
//                 ZEMBRIX example button
//   keyboardCommand, fileCommand, fileName: the check's scan, typed on the
//                 canvas, then again to a file on C: that is read back
//   benchButton: the example the bench times
//   screenshot: where the check writes a picture of the page after the scan
//   runs:       the bench's visits
//   loadingBurst, burst: [["click" | "form", command], ...]: the queue's visit
//                 clicks or submits them while the page loads, and at once
//                 once it is ready (axe-core, installed beside
//                 puppeteer-core, judges that visit's page)
//   phoneCommand: submitted from the command field on a phone's viewport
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

    const toldBefore = await page.evaluate(() => window.suitePage.announced.length);
    result.keyboard = await step(page, job.keyboardCommand, null,
                                 () => typeOnCanvas(page, job.keyboardCommand));
    result.keyboard.announced = await page.evaluate((from) => window.suitePage.announced.slice(from), toldBefore);
    // The page's rule for whole frames, on readings made up here.
    result.wholeText = await page.evaluate(async () => {
        const { WholeText } = await import("./js/screen-text.js");
        const whole = new WholeText({ standMs: 40, tornMs: 300, busyMs: 400 });
        const torn = ["C:\\>DI\ufffd"];
        return [whole.accept(["C:\\>"], 0), whole.accept(["C:\\>"], 50),
                whole.accept(["C:\\>D", "half"], 60), whole.accept(["C:\\>DIR"], 70), whole.accept(["C:\\>DIR"], 120),
                whole.accept(torn, 130), whole.accept(torn, 200), whole.accept(torn, 430)];
    });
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

    result.queue = await queueVisit(browser);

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
    // The page has its answers; puppeteer's events of them may still be on
    // their way (a loaded machine), and the requests are checked whole.
    const answeredBy = Date.now() + 5000;
    while (result.requests.some((r) => r.url.startsWith("http") && r.status === undefined) && Date.now() < answeredBy) {
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
}

// Waits until the page's queue is empty and the PC waits at its prompt, the
// screen unchanged SETTLE_MS: the screen's lines then.
async function queueDone(page) {
    await page.waitForFunction((settle) => {
        const p = window.suitePage;
        const q = p.queue();
        const lines = p.screenNow();
        const shown = (lines ?? []).filter((line) => line !== "");
        const text = JSON.stringify(lines);
        const now = performance.now();
        const idle = q.waiting.length === 0 && q.typing === null && p.readyAt.length > 0 &&
            shown.length > 0 && /^[A-Z]:\\[^>]*>$/.test(shown[shown.length - 1]);
        if (!idle || window.lastScreen?.text !== text) {
            window.lastScreen = { text, since: now };
            return false;
        }
        return now - window.lastScreen.since >= settle;
    }, { timeout: BOOT_LIMIT_MS, polling: 20 }, SETTLE_MS);
    return page.evaluate(() => window.suitePage.screenNow());
}

// WCAG contrast of two CSS rgb() colours.
function contrast(a, b) {
    const lum = (css) => {
        const [r, g, bl] = css.match(/[\d.]+/g).slice(0, 3).map(Number).map((v) => {
            const c = v / 255;
            return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
        });
        return 0.2126 * r + 0.7152 * g + 0.0722 * bl;
    };
    const [x, y] = [lum(a), lum(b)].sort((p, q) => q - p);
    return Math.round(((x + 0.05) / (y + 0.05)) * 100) / 100;
}

// axe-core's WCAG 2 A and AA rules on the page as it is: the violations.
async function axeViolations(page) {
    return page.evaluate(async () => {
        const found = await window.axe.run(document, {
            runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"] },
        });
        return found.violations.map((v) => ({ id: v.id, nodes: v.nodes.map((n) => `${n.target.join(" ")}: ${n.failureSummary}`) }));
    });
}

// A visit of its own: commands clicked and submitted while the page loads and
// in a burst, each to run whole and in order; the layout at 1280x800 and on
// a phone; axe-core in both colour schemes; Restart with the network gone.
async function queueVisit(browser) {
    const found = {};
    const { page } = await visit(browser, 4, (p) => p.evaluateOnNewDocument(() => {
        // Every text the page reads off the screen, in order.
        window.readings = [];
        const timer = setInterval(() => {
            const hooks = window.suitePage?.machine?.hooks;
            if (!hooks) return;
            clearInterval(timer);
            const text = hooks.text;
            hooks.text = (lines) => { window.readings.push(lines); text(lines); };
        }, 1);
    }));
    const click = (command) => page.evaluate((command) => [...document.querySelectorAll("#examples button")]
        .find((b) => b.dataset.command === command).click(), command);
    const submit = (command) => page.evaluate((command) => {
        document.getElementById("command").value = command;
        document.getElementById("command-line").requestSubmit();
    }, command);
    await page.waitForSelector("#machine:not([hidden])");
    // While it loads: clicked and submitted, told they wait.
    for (const [how, command] of job.loadingBurst) await (how === "click" ? click : submit)(command);
    found.whileLoading = await page.evaluate(() => ({
        ready: window.suitePage.readyAt.length > 0,
        queue: document.getElementById("queue").textContent,
        status: document.getElementById("status").textContent,
    }));
    await queueDone(page);
    // A burst once it is ready, all in one go.
    await page.evaluate((burst) => {
        for (const [how, command] of burst) {
            if (how === "click") {
                [...document.querySelectorAll("#examples button")].find((b) => b.dataset.command === command).click();
            } else {
                document.getElementById("command").value = command;
                document.getElementById("command-line").requestSubmit();
            }
        }
    }, job.burst);
    found.burstQueue = await page.evaluate(() => document.getElementById("queue").textContent);
    found.afterBurst = await queueDone(page);
    found.readings = await page.evaluate(() => window.readings);
    found.starts = await page.evaluate(() => window.suitePage.starts());

    // 80 columns whole in the text copy at 1280x800.
    await page.setViewport({ width: 1280, height: 800 });
    found.wide = await page.evaluate(() => {
        const pre = document.getElementById("screen-text");
        const row = document.createElement("span");
        row.textContent = "\u2588".repeat(80);
        pre.append(row);
        const fits = { scrollWidth: pre.scrollWidth, clientWidth: pre.clientWidth,
                       fontPx: parseFloat(getComputedStyle(pre).fontSize) };
        row.remove();
        return fits;
    });
    // An error note on screen, for axe to judge its colours too.
    await submit("\u00e9");
    // The emulator's package leaves a global `module`, which axe's loader
    // takes for CommonJS: it is handed one of its own, and its export kept.
    const axeSource = fs.readFileSync(require("path").join(job.module, "..", "axe-core", "axe.min.js"), "utf8");
    await page.evaluate(`(function () { const module = { exports: {} }; const exports = module.exports;
        ${axeSource}
        window.axe = window.axe || module.exports; })();`);
    found.axe = {};
    found.contrast = {};
    for (const scheme of ["light", "dark"]) {
        await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
        found.axe[scheme] = await axeViolations(page);
        await page.focus("#command");
        await page.keyboard.press("Shift");  // a keyboard user: the focus ring shows
        const colours = await page.evaluate(() => {
            const style = (id) => getComputedStyle(document.getElementById(id));
            const page = getComputedStyle(document.documentElement).backgroundColor;
            return {
                page, status: style("status").color, note: style("command-note").color,
                outline: style("command").outlineColor, outlineStyle: style("command").outlineStyle,
                field: style("command").backgroundColor, box: style("screen-text").backgroundColor,
                boxBorder: style("screen-text").borderTopColor,
            };
        });
        found.contrast[scheme] = {
            status: contrast(colours.status, colours.page), note: contrast(colours.note, colours.page),
            outline: contrast(colours.outline, colours.page), outlineStyle: colours.outlineStyle,
            fieldIsPage: colours.field === colours.page,
            boxEdge: Math.max(contrast(colours.box, colours.page), contrast(colours.boxBorder, colours.page)),
        };
    }
    await page.emulateMediaFeatures([]);

    // A phone: the screen readable, the command field beside it, no page
    // wider than the phone; a command typed from the field.
    // (isMobile would make puppeteer reload the page: its width is what counts here.)
    await page.setViewport({ width: 390, height: 844 });
    await page.evaluate(() => window.scrollTo(0, 0));
    found.phone = await page.evaluate(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const canvas = box("screen");
        const field = box("command");
        return {
            pageWidth: document.documentElement.scrollWidth,
            columnPx: canvas.width / 80,
            screenTop: canvas.top, screenBottom: canvas.bottom,
            fieldTop: field.top, fieldBottom: field.bottom, fieldWidth: field.width,
            copyFontPx: parseFloat(getComputedStyle(document.getElementById("screen-text")).fontSize),
        };
    });
    found.axe.phone = await axeViolations(page);
    await submit(job.phoneCommand);
    found.phone.lines = await queueDone(page);
    await page.setViewport(VIEWPORT);

    // Restart with the network gone: everything it needs is in the page.
    await page.setOfflineMode(true);
    const offlineFrom = result.requests.length;
    found.offline = await page.evaluate(async (limit) => {
        const p = window.suitePage;
        const ready = p.readyAt.length;
        document.getElementById("restart").click();
        const began = performance.now();
        while (p.readyAt.length === ready && performance.now() - began < limit &&
               !document.querySelector('#status[data-kind="failed"]')) {
            await new Promise((resolve) => setTimeout(resolve, 20));
        }
        return { ready: p.readyAt.length > ready, status: document.getElementById("status").textContent,
                 lines: p.screenNow() };
    }, BOOT_LIMIT_MS);
    found.offline.requests = result.requests.slice(offlineFrom).filter((r) => r.url.startsWith("http")).map((r) => r.url);
    await page.setOfflineMode(false);
    return found;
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
