// Keys for the emulator, which takes GLFW key codes: a DOM key event maps by
// the physical key (KeyboardEvent.code), so DOS always sees a US keyboard
// whatever the visitor's layout; text to type maps through the US layout.

export const KEY = {
    SPACE: 32, ESCAPE: 256, ENTER: 257, TAB: 258, BACKSPACE: 259,
    LEFT_SHIFT: 340, LEFT_CONTROL: 341, LEFT_ALT: 342,
    RIGHT_SHIFT: 344, RIGHT_CONTROL: 345, RIGHT_ALT: 346,
};

const NAMED = {
    Space: 32, Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47,
    Semicolon: 59, Equal: 61, BracketLeft: 91, Backslash: 92, BracketRight: 93,
    Backquote: 96, IntlBackslash: 162,
    Escape: 256, Enter: 257, Tab: 258, Backspace: 259, Insert: 260, Delete: 261,
    ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265,
    PageUp: 266, PageDown: 267, Home: 268, End: 269,
    CapsLock: 280, ScrollLock: 281, NumLock: 282, PrintScreen: 283, Pause: 284,
    NumpadDecimal: 330, NumpadDivide: 331, NumpadMultiply: 332, NumpadSubtract: 333,
    NumpadAdd: 334, NumpadEnter: 335, NumpadEqual: 336,
    ShiftLeft: 340, ControlLeft: 341, AltLeft: 342,
    ShiftRight: 344, ControlRight: 345, AltRight: 346, ContextMenu: 348,
};

// The GLFW code of a DOM KeyboardEvent.code, or undefined for a key DOS lacks.
export function keyOfCode(code) {
    if (code in NAMED) return NAMED[code];
    let m = /^Key([A-Z])$/.exec(code);
    if (m) return m[1].charCodeAt(0);
    m = /^Digit([0-9])$/.exec(code);
    if (m) return m[1].charCodeAt(0);
    m = /^Numpad([0-9])$/.exec(code);
    if (m) return 320 + Number(m[1]);
    m = /^F([1-9]|1[0-2])$/.exec(code);
    if (m) return 289 + Number(m[1]);
    return undefined;
}

// On a US keyboard: the unshifted character of each key with a shifted one.
const SHIFTED = {
    "!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7", "*": "8",
    "(": "9", ")": "0", "_": "-", "+": "=", "{": "[", "}": "]", "|": "\\",
    ":": ";", "\"": "'", "<": ",", ">": ".", "?": "/", "~": "`",
};
const PLAIN = " '`,-./0123456789;=[\\]";

// {key, shift} that types one character on a US keyboard, or null for a
// character none of its keys gives.
export function keyOfChar(ch) {
    if (ch >= "a" && ch <= "z") return { key: ch.toUpperCase().charCodeAt(0), shift: false };
    if (ch >= "A" && ch <= "Z") return { key: ch.charCodeAt(0), shift: true };
    if (ch in SHIFTED) return { key: SHIFTED[ch].charCodeAt(0), shift: true };
    if (ch.length === 1 && PLAIN.includes(ch)) return { key: ch.charCodeAt(0), shift: false };
    return null;
}

// The characters of text that no US key types, each once, in order.
export function untypable(text) {
    return [...new Set([...text].filter((ch) => keyOfChar(ch) === null))];
}
