// The text on the emulated PC's screen, read back from the pixels of its
// frames: the emulator hands out pictures only. In text mode every cell of the
// 80x25 grid is one glyph of the video font; a table from each glyph's pixels
// to its character, learnt at start from a screen that shows every character
// at a known place (GLYPHS.COM), turns a frame into text.
import { CP437 } from "./cp437.js";

export const COLUMNS = 80;
export const ROWS = 25;
const FULL_BLOCK = 0xdb;
const GLYPH_ROW = 2;  // GLYPHS.COM: code C at row 2 + C / 32, column 2 * (C % 32)
// The text cursor is an underline in the cell's lowest lines; a cell it blinks
// in is looked up again without them.
const CURSOR_LINES = 3;

// Two codes may share a glyph (00h, 20h and FFh are all blank): the first one
// here claims it, so text reads as ASCII wherever ASCII can say it.
const CLAIM_ORDER = [
    ...range(0x20, 0x7f), ...range(0x80, 0x100), ...range(0x01, 0x20), 0x7f, 0x00,
];

function range(from, to) {
    return Array.from({ length: to - from }, (_, i) => from + i);
}

// A pixel is lit when any channel is bright; the background of every cell the
// suite's programs write is black.
function lit(rgb, i) {
    return rgb[i] > 0x30 || rgb[i + 1] > 0x30 || rgb[i + 2] > 0x30;
}

export class ScreenReader {
    constructor() {
        this.glyphs = null;          // glyph key -> character
        this.glyphsNoCursor = null;  // the same without the cursor's lines
        this.width = 0;
        this.height = 0;
    }

    get learnt() {
        return this.glyphs !== null;
    }

    setSize(width, height) {
        this.width = width;
        this.height = height;
        this.cellWidth = Math.floor(width / COLUMNS);
        this.cellHeight = Math.floor(height / ROWS);
    }

    // The glyph of one cell as a string key, one character per pixel line
    // holding that line's lit pixels as bits; without the cursor's lines when
    // asked.
    cellKey(rgb, row, column, withoutCursor = false) {
        const lines = withoutCursor ? this.cellHeight - CURSOR_LINES : this.cellHeight;
        let key = "";
        for (let y = 0; y < lines; y++) {
            let i = ((row * this.cellHeight + y) * this.width + column * this.cellWidth) * 3;
            let bits = 0;
            for (let x = 0; x < this.cellWidth; x++, i += 3) {
                bits = (bits << 1) | (lit(rgb, i) ? 1 : 0);
            }
            key += String.fromCharCode(0x100 + bits);
        }
        return key;
    }

    // Whether the frame is GLYPHS.COM's: full blocks along rows 0 and 24.
    showsGlyphs(rgb) {
        if (!this.cellWidth || rgb.length < this.width * this.height * 3) return false;
        const full = String.fromCharCode(0x100 + (1 << this.cellWidth) - 1).repeat(this.cellHeight);
        for (const row of [ROWS - 1, 0]) {
            for (let column = 0; column < COLUMNS; column++) {
                if (this.cellKey(rgb, row, column) !== full) return false;
            }
        }
        return true;
    }

    // Learns the font from GLYPHS.COM's frame; false when this is not one.
    learn(rgb) {
        if (!this.showsGlyphs(rgb)) return false;
        const glyphs = new Map();
        const glyphsNoCursor = new Map();
        for (const code of CLAIM_ORDER) {
            const row = GLYPH_ROW + (code >> 5);
            const column = 2 * (code & 31);
            const key = this.cellKey(rgb, row, column);
            if (!glyphs.has(key)) glyphs.set(key, CP437[code]);
            const bare = this.cellKey(rgb, row, column, true);
            if (!glyphsNoCursor.has(bare)) glyphsNoCursor.set(bare, CP437[code]);
        }
        if (glyphs.get(this.cellKey(rgb, 0, 0)) !== CP437[FULL_BLOCK]) return false;
        this.glyphs = glyphs;
        this.glyphsNoCursor = glyphsNoCursor;
        return true;
    }

    // The screen as 25 lines of text, trailing blanks dropped; a cell whose
    // glyph is not in the table reads as U+FFFD.
    lines(rgb) {
        if (!this.learnt || rgb.length < this.width * this.height * 3) return null;
        const lines = [];
        for (let row = 0; row < ROWS; row++) {
            let line = "";
            for (let column = 0; column < COLUMNS; column++) {
                line += this.glyphs.get(this.cellKey(rgb, row, column))
                    ?? this.glyphsNoCursor.get(this.cellKey(rgb, row, column, true))
                    ?? "\ufffd";
            }
            lines.push(line.replace(/ +$/, ""));
        }
        return lines;
    }
}

// Whether a reading of the screen may stand as its text. The emulator draws
// its frame row after row while the program runs on: a frame may show the
// lower rows new and the upper ones still old, or a row half old, half new,
// whose cells no glyph matches (U+FFFD). A reading stands once the same text
// has been read for STAND_MS (the frame after a torn one mends it); one with
// cells no glyph matches only after TORN_MS (a screen that really holds cells
// of another font or colours). A screen that never stands still (a long
// scan scrolling) gives its reading every BUSY_MS, the torn ones left out.
export class WholeText {
    constructor({ standMs = 40, tornMs = 300, busyMs = 400 } = {}) {
        Object.assign(this, { standMs, tornMs, busyMs });
        this.seen = null;       // {text, since}: the reading, since when it stands
        this.waiting = null;    // since when no reading stood
    }

    accept(lines, now) {
        const text = lines.join("\n");
        const torn = text.includes("\ufffd");
        if (this.seen?.text !== text) this.seen = { text, since: now };
        if (this.waiting === null) this.waiting = now;
        const stands = now - this.seen.since >= (torn ? this.tornMs : this.standMs) ||
            (!torn && now - this.waiting >= this.busyMs);
        if (stands) this.waiting = null;
        return stands;
    }
}

// The lines of a screen that are new against the screen before it, for a
// screen reader to be told: the rows the output scrolled in, a row written
// where there was none, the end of a row that grew (the prompt as it is
// typed on). A screen no scroll explains (cleared, redrawn) gives its rows
// that changed.
export function newOutput(before, after) {
    if (!before) return [];
    const rows = after.length;
    for (let shift = 0; shift < rows; shift++) {
        const fresh = [];
        let explained = true;
        for (let i = 0; i < rows - shift && explained; i++) {
            const old = before[i + shift] ?? "";
            const now = after[i];
            if (old === now) continue;
            if (old === "" || now.startsWith(old)) fresh.push(now.slice(old.length));
            else explained = false;
        }
        if (!explained) continue;
        fresh.push(...after.slice(rows - shift));
        return trimBlank(fresh);
    }
    return trimBlank(after.filter((line, i) => line !== (before[i] ?? "")));
}

function trimBlank(lines) {
    const out = [...lines];
    while (out.length && out[out.length - 1] === "") out.pop();
    while (out.length && out[0] === "") out.shift();
    return out;
}

// The DOS prompt ends the last line that holds anything: the shell waits.
export function atPrompt(lines) {
    const shown = lines.filter((line) => line !== "");
    return shown.length > 0 && /^[A-Z]:\\[^>]*>$/.test(shown[shown.length - 1]);
}
