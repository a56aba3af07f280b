// What the page tests share: the built page served from a local folder as a host
// would serve it (compressed, and over a slow link when asked), what a terminal
// shows for the same typing, and the steps of a dialogue at the page, in any
// of the engines of engines.mjs.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join } from "node:path";
import zlib from "node:zlib";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";
import { runInThisContext } from "node:vm";

// The build folder: the programs compiled alongside the page, and the page's
// own folder, site/, as a host takes it. The web preset's, unless
// RESIST_WEB_DIR names another.
const build = process.env.RESIST_WEB_DIR ?? fileURLToPath(new URL("../../build/web", import.meta.url));
if (!existsSync(join(build, "site", "index.html"))) {
  throw new Error(`no built page in ${build}: cmake --workflow --preset web, or set RESIST_WEB_DIR to another build`);
}
export const site = join(build, "site");
// The page's settings, as the build takes them: the ground's colour in each
// theme, the most bytes a line holds, and the lines the view keeps.
export { settings } from "../build/settings.mjs";
// Where the tests leave their screenshots.
export const shots = join(build, "screenshots");
mkdirSync(shots, { recursive: true });

// The page's files: every file the worker keeps (each with its hash), and the
// worker itself.
export function workerFiles() {
  const worker = readFileSync(join(site, "sw.js"), "utf8");
  return Object.fromEntries([...worker.matchAll(/"([^"]+)":\s*"([0-9a-f]{64})"/g)].map(([, name, hash]) => [name, hash]));
}
export const pageFiles = [...Object.keys(workerFiles()), "sw.js"];

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
                ".css": "text/css; charset=utf-8", ".png": "image/png", ".svg": "image/svg+xml",
                ".webmanifest": "application/manifest+json", ".wasm": "application/wasm", ".txt": "text/plain" };

// A link of `bytesPerSecond`, shared by every response, each of which starts
// `latency` ms after its request: sends `body` on `response`, its first piece
// when `first` (then after the latency), ending it when `last`; `sent(bytes,
// time)` hears, after each piece, how many bytes of the body have gone, and
// when.
function link(latency, bytesPerSecond) {
  let free = 0;  // when the link has sent all that was given to it
  return async (response, body, { first = true, last = true, sent = () => {} } = {}) => {
    if (first) {
      await new Promise((resolve) => setTimeout(resolve, latency));
      response.flushHeaders();
    }
    const chunk = 1024;
    for (let at = 0; at < body.length; at += chunk) {
      const piece = body.subarray(at, at + chunk);
      free = Math.max(free, performance.now()) + (piece.length / bytesPerSecond) * 1000;
      await new Promise((resolve) => setTimeout(resolve, free - performance.now()));
      if (response.destroyed) return;
      response.write(piece);
      sent(at + piece.length, performance.now());
    }
    if (last) response.end();
  };
}

// How many bytes of `body`, sent with `coding` ("br", "gzip" or none), carry
// the first `plain` bytes of the page: a decoder given that many gives those.
function bytesCarrying(body, coding, plain) {
  const decoded = (bytes) => {
    const options = { finishFlush: coding === "br" ? zlib.constants.BROTLI_OPERATION_FLUSH : zlib.constants.Z_SYNC_FLUSH };
    return (coding === "br" ? zlib.brotliDecompressSync(bytes, options) : zlib.gunzipSync(bytes, options)).length;
  };
  if (!coding) return plain;
  for (let bytes = 1; bytes <= body.length; bytes += 64) {
    if (decoded(body.subarray(0, bytes)) >= plain) return bytes;
  }
  return body.length;
}

// index.html's `text` with `script` run before every script of the page's,
// admitted by its hash in the page's policy: as a browser's settings or an
// extension make the page find no WebAssembly, or storage refused.
export function withScriptFirst(text, script) {
  const hash = createHash("sha256").update(script).digest("base64");
  const policy = text.replace("script-src ", `script-src 'sha256-${hash}' `);
  return policy.replace('<meta name="viewport"', `<script>${script}</script><meta name="viewport"`);
}

// Sends `body` on `response` at once, ending it when `last`.
const fast = (response, body, { last = true } = {}) => (last ? response.end(body) : response.write(body));

// Serves the page's files from `folder` (or the folder that a function `folder`
// returns at each request) on a port of its own, at `/` or at each path of
// `copies` ({ "/a/": folder, ... }), compressed for clients that take it, as a
// host with brotli and gzip twins does. `refuse` names files it answers with
// 404, as if they were lost; `redirects` maps a path to where the host
// redirects it (308), or to { location, status, cache } (cache: what the
// redirect says of caching, none if null); `rewrite(name, text)` gives a file's text as a damaged
// host serves it; `cacheControl` is what each response says of caching, and
// `headers` holds more headers for a file by its name;
// `latency` and `bytesPerSecond` make the link slow. The files in `hold` (or
// those for which a function `hold` says so, when they are asked for) wait for
// release(), and so does index.html after the text `stallAfter`, as a link
// that stalls. /robots.txt allows every crawler. `requested` counts the
// requests for each file.
// frame.html?src=&width=&height= is the test's own: the page in a frame of that
// size, where an engine's window cannot be that small.
export async function serve({ folder = site, copies = null, refuse = [], redirects = {}, rewrite = null,
                              cacheControl = "no-cache", headers = {}, latency = 0, bytesPerSecond = 0, hold = [],
                              stallAfter = null, compress = true } = {}) {
  const send = bytesPerSecond ? link(latency, bytesPerSecond) : fast;
  // Of the last index.html sent: how long after its first piece the piece that
  // ends its first prompt went (on a slow link).
  const pageSent = { prompt: null };
  const requested = {};  // how many times each file was asked for
  // The longest path first: a copy may sit inside another's folder.
  const mounts = Object.entries(copies ?? { "/": folder }).sort(([a], [b]) => b.length - a.length);
  let release;
  const released = new Promise((resolve) => {
    release = resolve;
  });
  const server = createServer(async (request, response) => {
    const url = new URL(request.url, "http://localhost");
    if (url.pathname === "/frame.html") {
      const { src, width, height } = Object.fromEntries(url.searchParams);
      response.writeHead(200, { "content-type": types[".html"] });
      response.end(`<!doctype html><body style="margin:0"><iframe src="${encodeURI(src)}" width="${Number(width)}" ` +
                   `height="${Number(height)}" style="border:0;display:block"></iframe>`);
      return;
    }
    if (url.pathname === "/robots.txt") {
      response.writeHead(200, { "content-type": types[".txt"] });
      response.end("User-agent: *\nAllow: /\n");
      return;
    }
    if (Object.hasOwn(redirects, url.pathname)) {
      const to = redirects[url.pathname];
      const { location, status = 308, cache = cacheControl } = typeof to === "string" ? { location: to } : to;
      response.writeHead(status, { location, ...(cache ? { "cache-control": cache } : {}) }).end();
      return;
    }
    const mount = mounts.find(([path]) => url.pathname.startsWith(path));
    const name = mount && (url.pathname.slice(mount[0].length) || "index.html");
    if (!mount || !pageFiles.includes(name) || refuse.includes(name)) {
      response.writeHead(404).end();
      return;
    }
    requested[name] = (requested[name] ?? 0) + 1;
    if (typeof hold === "function" ? hold(name) : hold.includes(name)) await released;
    const from = typeof mount[1] === "function" ? mount[1]() : mount[1];
    // A file whose bytes are cut or changed goes as it is, not compressed.
    const whole = !compress || rewrite || (stallAfter && name === "index.html");
    const accepted = request.headers["accept-encoding"] ?? "";
    const twin = !whole && [["br", ".br"], ["gzip", ".gz"]].find(
      ([coding, suffix]) => new RegExp(`\\b${coding}\\b`).test(accepted) && existsSync(join(from, name + suffix)));
    let body = readFileSync(join(from, twin ? name + twin[1] : name));
    if (rewrite && !name.endsWith(".png")) body = Buffer.from(rewrite(name, body.toString("utf8")));
    response.writeHead(200, { "content-type": types[extname(name)], "cache-control": cacheControl,
                              ...(twin ? { "content-encoding": twin[0], vary: "accept-encoding" } : {}),
                              ...headers[name] });
    const at = stallAfter && name === "index.html" ? body.indexOf(stallAfter) : -1;
    if (at < 0) {
      if (name !== "index.html") {
        send(response, body);
        return;
      }
      // When the page's first prompt went, by the server's clock, from its first byte.
      const carrying = bytesCarrying(body, twin?.[0], bytesToFirstPrompt().plain);
      let firstSent = null;
      send(response, body, {
        sent(bytes, time) {
          firstSent ??= time;
          if (bytes >= carrying && pageSent.prompt === null) pageSent.prompt = time - firstSent;
        },
      });
      pageSent.prompt = null;
      return;
    }
    const stall = at + stallAfter.length;
    await send(response, body.subarray(0, stall), { last: false });
    await released;
    send(response, body.subarray(stall), { first: false });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    // Answers the requests for the files in `hold`, which wait until then.
    release,
    pageSent,
    requested,
    // Ends every connection too: a browser keeps them open for the next request.
    close() {
      server.close();
      server.closeAllConnections();
    },
  };
}

// A server of the built page for a file's tests, started before them and closed
// after them: `server.origin` once they run.
export function servedForTests() {
  const server = {};
  before(async () => Object.assign(server, await serve()));
  after(() => server.close?.());
  return server;
}

// Opens `url` in `browser` for test `t`, closed at the test's end, and waits
// for the first prompt unless `options.until` is "commit".
export async function openCalculator(t, browser, url, options = {}) {
  const page = await browser.open(url, options);
  t.after(() => page.close());
  if (options.until !== "commit") await ready(page);
  return page;
}

// The output of resist-utf8 when `lines` come through a pipe.
export function piped(lines) {
  return execFileSync(process.execPath, [join(build, "resist-utf8.js")],
                      { input: lines.map((line) => line + "\n").join(""), maxBuffer: 1 << 30 }).toString("utf8");
}

// The calculator's texts as the tests know them (tests/support/texts.json), and its
// two prompts, one of which ends the view whenever the dialogue waits.
export const texts = JSON.parse(readFileSync(fileURLToPath(new URL("../../tests/support/texts.json", import.meta.url)), "utf8"));
export const prompts = [texts.base_prompt, texts.additional_prompt];

// The page's core as the build made it, run under node.
const createCore = runInThisContext(`${readFileSync(join(build, "web", "core.js"), "utf8")}; createCore`);
const coreModule = readFileSync(join(build, "web", "core.wasm"));

// Runs the page's core under node. `hears.wrote(text)` hears what it writes,
// `hears.read(capacity)` answers each of its reads with at most capacity bytes
// (or a promise of them), or with null to leave it waiting, and `hears.accepted(value, level)` hears
// what it accepts. Resolves once a read is left waiting.
export function runCore(hears) {
  const decoder = new TextDecoder("utf-8");
  return new Promise((resolve, reject) => {
    createCore({
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(coreModule, imports).then(({ instance, module }) => receive(instance, module), reject);
        return {};
      },
      pageWrite: (bytes) => hears.wrote(decoder.decode(bytes, { stream: true })),
      // A terminal shows each prompt among the rest of the output.
      pagePrompt: (bytes) => hears.wrote(decoder.decode(bytes, { stream: true })),
      pageRead(capacity) {
        const bytes = hears.read(capacity);
        if (bytes !== null) return Promise.resolve(bytes);
        resolve();
        return new Promise(() => {});
      },
      pageAccepted: (value, level) => hears.accepted?.(value, level),
    }).catch(reject);
  });
}

// What a terminal shows for `lines` typed one by one, each once the program
// waits for it: what the program writes, each line echoed where the program
// reads it, at the read that takes its first byte. Resolves with the screen
// before any typing, then after each line.
export async function terminalSteps(lines) {
  const encoder = new TextEncoder();
  const steps = [];
  let shown = "";
  let typed = 0;
  let rest = new Uint8Array(0);
  await runCore({
    wrote(text) {
      shown += text;
    },
    read(capacity) {
      if (rest.length === 0) {
        steps.push(shown);
        if (typed === lines.length) return null;
        shown += lines[typed] + "\n";
        rest = encoder.encode(lines[typed++] + "\n");
      }
      const bytes = rest.subarray(0, capacity);
      rest = rest.subarray(bytes.length);
      return bytes;
    },
  });
  return steps;
}

// What a terminal shows once every one of `lines` has been typed and answered.
export const terminal = async (lines) => (await terminalSteps(lines)).at(-1);

// The worked dialogue, and what a terminal shows after each of its entries.
export const workedLines = ["100", "10", "-30", "0", "0"];

// Waits until a run of the program waits for its first entry.
export const ready = (page, timeout = 30_000) =>
  page.waitFor(() => document.getElementById("console")?.dataset.core === "ready", undefined, timeout);

// What the console view shows of the dialogue.
export const view = (page) => page.evaluate(() => document.getElementById("transcript").textContent);

// Waits until the view shows at least `length` characters, or the time is up;
// the caller then compares what is there.
export const answered = (page, length, timeout = 5000) =>
  page.waitFor((n) => document.getElementById("transcript").textContent.length >= n, length, timeout).catch(() => {});

// Waits until the view has followed the last line to its end, which it does in
// the frame after an answer.
export const scrolledToEnd = (page) => page.waitFor(() => {
  const view = document.getElementById("console");
  return view.scrollTop > 0 && view.scrollTop + view.clientHeight >= view.scrollHeight - 1;
}, undefined, 2000);

// Returns once the page has drawn two more frames: the second shows what was
// there at the first.
export const frames = (page) => page.evaluate(() => new Promise((resolve) => {
  requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)));
}));

// Types a line at the page as a person would and waits for the answer, which
// makes the view `expectedLength` characters long.
export async function typeLine(page, line, expectedLength) {
  await page.focus("#entry");
  if (line !== "") await page.type(line);
  await page.press("Enter");
  await answered(page, expectedLength);
}

// Types each of `lines` and checks the view against the terminal after each.
export async function typeAndCompare(assert, page, lines) {
  const steps = await terminalSteps(lines);
  assert.equal(await view(page), steps[0], "before typing");
  for (let k = 1; k <= lines.length; ++k) {
    await typeLine(page, lines[k - 1], steps[k].length);
    assert.equal(await view(page), steps[k], `after typing ${JSON.stringify(lines.slice(0, k))}`);
  }
}

// Enters `lines` at once, as fast as a script can submit them.
export const submitAll = (page, lines) => page.evaluate((all) => {
  const form = document.getElementById("entry-form");
  const entry = document.getElementById("entry");
  for (const line of all) {
    entry.value = line;
    form.requestSubmit();
  }
}, lines);

// Puts `text` on the system clipboard exactly, through a real copy: the copy
// that Control+C starts in the page hands the clipboard `text`.
export async function copyToClipboard(page, text) {
  await page.evaluate((value) => {
    document.addEventListener("copy", (event) => {
      event.clipboardData.setData("text/plain", value);
      event.preventDefault();
      event.stopImmediatePropagation();
    }, { capture: true, once: true });
  }, text);
  await page.press("Control+C");
}

// Pastes what the system clipboard holds into a text area of the test's own,
// and returns it.
export async function clipboardText(page) {
  await page.evaluate(() => {
    const sink = document.createElement("textarea");
    sink.id = "clipboard-sink";
    document.body.append(sink);
    sink.focus();
  });
  await page.press("Control+V");
  return page.evaluate(() => {
    const sink = document.getElementById("clipboard-sink");
    sink.remove();
    return sink.value;
  });
}

// The entries a script would send, as bench/script.py writes them.
export function scriptEntries(count) {
  const script = fileURLToPath(new URL("../../bench/script.py", import.meta.url));
  return execFileSync("python3", [script]).toString().split("\n").slice(0, count);
}

// The slow link the page must work on: 50 KB/s, 400 ms before each response.
export const slowLink = { latency: 400, bytesPerSecond: 50 * 1024 };

// The bytes of the page up to its first prompt, which it comes with: as it is,
// and as a host with brotli twins sends the whole page.
export function bytesToFirstPrompt() {
  const page = readFileSync(join(site, "index.html"));
  // The prompt that ends the view's first block, its first write.
  const prompt = Buffer.from(texts.base_prompt);
  const at = page.indexOf(Buffer.concat([prompt, Buffer.from("</span></div>")]));
  if (at < 0) throw new Error("index.html has no first block that ends with the first prompt");
  return { plain: at + prompt.length, brotli: readFileSync(join(site, "index.html.br")).length };
}

// Returns when the first prompt came onto `page`, from the start of its
// navigation, as the page itself saw it come: one there already came with the
// page, and was there when its input went live (a driver may let a script run
// only once the page has loaded).
export const firstPrompt = (page) => page.evaluate((prompts) => new Promise((resolve) => {
  const shown = () => prompts.some((prompt) => document.getElementById("transcript")?.textContent.endsWith(prompt));
  if (shown()) resolve(performance.getEntriesByName("resist-live")[0]?.startTime ?? performance.now());
  new MutationObserver((records, observer) => {
    if (!shown()) return;
    observer.disconnect();
    resolve(performance.now());
  }).observe(document, { childList: true, subtree: true, characterData: true });
}), prompts);

// Returns when `page` first painted anything, from the start of its navigation.
export const firstPaint = (page) => page.waitFor(() => {
  const [paint] = performance.getEntriesByName("first-contentful-paint");
  return paint ? paint.startTime : false;
}, undefined, 10_000);

// Opens the page that `server` serves in a new page of `browser` made with
// `options`, and returns when it first painted and when the first prompt came,
// from the start of the navigation. On a slow link, the prompt came when the
// piece of the page that ends it did, by the server's clock from the page's
// first piece, which came at responseStart; elsewhere, as the page saw it come.
export async function timeToFirstScreen(browser, server, options = {}) {
  const page = await browser.open(null, options);
  try {
    await page.goto(server.origin + "/", { until: "commit" });
    const seen = await firstPrompt(page);
    const paint = await firstPaint(page);
    const start = await page.evaluate(() => performance.getEntriesByType("navigation")[0].responseStart);
    const sent = server.pageSent.prompt;
    return { paint, prompt: sent === null ? seen : Math.min(seen, start + sent) };
  } finally {
    await page.close();
  }
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Restarts the page and returns the time from the click to the painted first
// prompt; fails where none comes within 10 s.
export const timeRestart = (page) => page.evaluate(async (prompts) => {
  const transcript = document.getElementById("transcript");
  const started = performance.now();
  document.getElementById("restart").click();
  while (!prompts.some((prompt) => transcript.textContent.endsWith(prompt))) {
    if (performance.now() - started > 10_000) throw new Error("no first prompt came within 10 s of the restart");
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  return performance.now() - started;
}, prompts);

// Returns the nodes of `page`'s accessibility tree that a screen reader is
// given, each as { role, name, description, controls }, the last the roles of
// the nodes it says it controls; in Chromium, whose DevTools protocol shows the
// tree.
export async function accessibilityTree(page) {
  const cdp = await page.context.newCDPSession(page.raw);
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  await cdp.detach();
  const roleOf = new Map(nodes.map((node) => [node.backendDOMNodeId, node.role?.value]));
  const controlled = (node) => (node.properties ?? []).find((property) => property.name === "controls")?.value
    .relatedNodes.map((related) => roleOf.get(related.backendDOMNodeId)) ?? [];
  return nodes.filter((node) => !node.ignored).map((node) => ({
    role: node.role?.value, name: node.name?.value ?? "", description: node.description?.value ?? "",
    controls: controlled(node),
  }));
}

// Enters each line in the page and returns, for each, the time from the submit
// to the second frame after the answer is on the page: the frame that shows it.
// With `paint` false it only waits for the answer. Fails where an answer does
// not come within 10 s.
export function enterAll(page, lines, paint = true) {
  return page.evaluate(async ({ lines, paint, prompts }) => {
    const form = document.getElementById("entry-form");
    const entry = document.getElementById("entry");
    const transcript = document.getElementById("transcript");
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    // A task's turn without the clamping of setTimeout.
    const channel = new MessageChannel();
    const tick = () => new Promise((resolve) => {
      channel.port1.onmessage = resolve;
      channel.port2.postMessage(null);
    });
    const times = [];
    for (const line of lines) {
      // The last write, which takes what comes until the next frame.
      const before = transcript.lastElementChild?.lastChild;
      const beforeLength = before?.textContent.length;
      const started = performance.now();
      entry.value = line;
      form.requestSubmit();
      // The answer is there once the last write has grown, or a new one has
      // come, and ends with a prompt; only that one is read, whatever the
      // history.
      for (;;) {
        const last = transcript.lastElementChild?.lastChild;
        const grown = last !== before || last?.textContent.length !== beforeLength;
        if (grown && last && prompts.some((prompt) => last.textContent.endsWith(prompt))) break;
        if (performance.now() - started > 10_000) throw new Error(`no answer to ${JSON.stringify(line)} within 10 s`);
        await tick();
      }
      if (paint) {
        await frame();
        await frame();
      }
      times.push(performance.now() - started);
    }
    return times;
  }, { lines, paint, prompts });
}
