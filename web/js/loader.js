// Fetches what the page runs, telling how far each file has come.
//
// The size of each file is known in advance (the build writes them into the
// page), so progress counts the bytes as they arrive, after any content
// encoding: the same measure whether or not the server compressed them.

// Counts the bytes of a response's body as they pass: onBytes(count) for each chunk.
function counted(response, onBytes) {
    if (!response.body) return response;
    const counter = new TransformStream({
        transform(chunk, controller) {
            onBytes(chunk.byteLength);
            controller.enqueue(chunk);
        },
    });
    return new Response(response.body.pipeThrough(counter), { headers: response.headers });
}

async function fetchOk(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
    return response;
}

// The bytes of url as an ArrayBuffer.
export async function fetchBytes(url, onBytes) {
    return (await counted(await fetchOk(url), onBytes)).arrayBuffer();
}

// The WebAssembly module at url, compiled while it arrives.
export async function fetchWasm(url, onBytes) {
    const response = counted(await fetchOk(url), onBytes);
    return WebAssembly.compileStreaming(new Response(response.body, {
        headers: { "Content-Type": "application/wasm" },
    }));
}

// From now on the page's fetch of url is answered with parts (strings and
// bytes, one after the other), which the page keeps: the emulator's package
// fetches its worker's script at every start, and a Restart after the
// network has gone must find it.
export function keepForRestarts(url, parts, type) {
    const kept = new URL(url, location.href).href;
    const blob = new Blob(parts, { type });
    const fromNetwork = globalThis.fetch.bind(globalThis);
    globalThis.fetch = (input, init) => {
        const asked = input instanceof Request ? input.url : new URL(String(input), location.href).href;
        if (asked === kept && (init?.method ?? "GET").toUpperCase() === "GET") {
            return Promise.resolve(new Response(blob, { status: 200, headers: { "Content-Type": type } }));
        }
        return fromNetwork(input, init);
    };
}

// A classic script (the emulator's, which defines a global), run once loaded.
export function loadScript(url) {
    return new Promise((resolve, reject) => {
        const script = document.createElement("script");
        script.src = url;
        script.onload = () => resolve();
        script.onerror = () => reject(new Error(`${url} could not be loaded`));
        document.head.append(script);
    });
}

// Progress of a set of downloads as one: bytes so far of a known total, and
// the files still on their way.
export class Progress {
    constructor(sizes, onChange) {
        this.sizes = sizes;  // {name: bytes}
        this.loaded = Object.fromEntries(Object.keys(sizes).map((name) => [name, 0]));
        this.onChange = onChange;
    }

    get total() {
        return Object.values(this.sizes).reduce((a, b) => a + b, 0);
    }

    get done() {
        return Object.values(this.loaded).reduce((a, b) => a + b, 0);
    }

    get pending() {
        return Object.keys(this.sizes).filter((name) => this.loaded[name] < this.sizes[name]);
    }

    counter(name) {
        return (bytes) => {
            this.loaded[name] += bytes;
            this.onChange(this);
        };
    }

    finished(name) {
        this.loaded[name] = this.sizes[name];
        this.onChange(this);
    }
}
