// What the page tests share: the built page served from a local folder as a host
// would serve it (compressed, and over a slow link when asked), what a terminal
// shows for the same typing, and the steps of a dialogue at the page, in any
// of the engines of engines.mjs.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { createServer } from "node:http";
import { extname, join } from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";

// The build folder: the programs compiled alongside the page, and the page's
// own folder, site/, as a host takes it.
export const build = process.env.RESIST_WEB_DIR;
if (!build || !existsSync(join(build, "site", "index.html"))) {
  throw new Error("RESIST_WEB_DIR must name the built page: cmake --workflow --preset web");
}
export const site = join(build, "site");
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
// when `first` (then after the latency), ending it when `last`.
function link(latency, bytesPerSecond) {
  let free = 0;  // when the link has sent all that was given to it
  return async (response, body, { first = true, last = true } = {}) => {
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
    }
    if (last) response.end();
  };
}

// Sends `body` on `response` at once, ending it when `last`.
const fast = (response, body, { last = true } = {}) => (last ? response.end(body) : response.write(body));

// Serves the page's files from `folder` (or the folder that a function `folder`
// returns at each request) on a port of its own, at `/` or at each path of
// `copies` ({ "/a/": folder, ... }), compressed for clients that take it, as a
// host with brotli and gzip twins does. `refuse` names files it answers with
// 404, as if they were lost; `redirects` maps a path to where the host
// redirects it (308); `rewrite(name, text)` gives a file's text as a damaged
// host serves it; `cacheControl` is what each response says of caching, and
// `headers` holds more headers for a file by its name;
// `latency` and `bytesPerSecond` make the link slow. The files in `hold` (or
// those for which a function `hold` says so, when they are asked for) wait for
// release(), and so does index.html after the text `stallAfter`, as a link
// that stalls. /robots.txt allows every crawler.
// frame.html?src=&width=&height= is the test's own: the page in a frame of that
// size, where an engine's window cannot be that small.
export async function serve({ folder = site, copies = null, refuse = [], redirects = {}, rewrite = null,
                              cacheControl = "no-cache", headers = {}, latency = 0, bytesPerSecond = 0, hold = [],
                              stallAfter = null } = {}) {
  const send = bytesPerSecond ? link(latency, bytesPerSecond) : fast;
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
      response.writeHead(308, { location: redirects[url.pathname], "cache-control": cacheControl }).end();
      return;
    }
    const mount = mounts.find(([path]) => url.pathname.startsWith(path));
    const name = mount && (url.pathname.slice(mount[0].length) || "index.html");
    if (!mount || !pageFiles.includes(name) || refuse.includes(name)) {
      response.writeHead(404).end();
      return;
    }
    if (typeof hold === "function" ? hold(name) : hold.includes(name)) await released;
    const from = typeof mount[1] === "function" ? mount[1]() : mount[1];
    // A file whose bytes are cut or changed goes as it is, not compressed.
    const whole = rewrite || (stallAfter && name === "index.html");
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
      send(response, body);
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

// What a terminal shows for `lines` typed one by one, after each: the program's
// output through a pipe, each typed line echoed after the prompt at which it was
// read. Fed the first k lines, the program writes up to the prompt that waits for
// line k + 1, so the echo of that line goes there. Returns the screen before any
// typing, then after each line.
export function terminalSteps(lines) {
  const steps = [];
  let shown = "";
  let before = "";
  for (let k = 0; k <= lines.length; ++k) {
    const output = piped(lines.slice(0, k));
    if (!output.startsWith(before)) throw new Error("the program's output is not a stream");
    if (k > 0) shown += lines[k - 1] + "\n";
    shown += output.slice(before.length);
    before = output;
    steps.push(shown);
  }
  return steps;
}

export const terminal = (lines) => terminalSteps(lines).at(-1);

// The same for many lines of one entry each, from one run of the program: each
// prompt, which begins a line, reads the next line, so its echo goes there.
export function terminalOfEntries(lines) {
  let k = 0;
  return piped(lines).replace(/^(?:추가 )?상태이상내성 수치:/gm,
                              (prompt) => (k < lines.length ? prompt + lines[k++] + "\n" : prompt));
}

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
  const steps = terminalSteps(lines);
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

// The bytes that come before the first prompt: the page, which holds its
// module, as a host with brotli twins sends it.
export const bytesToFirstPrompt = () => readFileSync(join(site, "index.html.br")).length;

// Returns when the first prompt came onto `page`, from the start of its
// navigation, as the page itself saw it come.
export const firstPrompt = (page) => page.evaluate(() => new Promise((resolve) => {
  const shown = () => document.getElementById("transcript")?.textContent.endsWith("수치:");
  if (shown()) resolve(performance.now());
  new MutationObserver((records, observer) => {
    if (!shown()) return;
    observer.disconnect();
    resolve(performance.now());
  }).observe(document, { childList: true, subtree: true, characterData: true });
}));

// Returns when `page` first painted anything, from the start of its navigation.
export const firstPaint = (page) => page.waitFor(() => {
  const [paint] = performance.getEntriesByName("first-contentful-paint");
  return paint ? paint.startTime : false;
}, undefined, 10_000);

// Opens `url` in a new page of `browser` made with `options`, and returns when
// it first painted and when the first prompt came, from the start of the
// navigation.
export async function timeToFirstScreen(browser, url, options = {}) {
  const page = await browser.open(null, options);
  try {
    await page.goto(url, { until: "commit" });
    const prompt = await firstPrompt(page);
    return { paint: await firstPaint(page), prompt };
  } finally {
    await page.close();
  }
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Restarts the page and returns the time from the click to the painted first prompt.
export const timeRestart = (page) => page.evaluate(async () => {
  const transcript = document.getElementById("transcript");
  const started = performance.now();
  document.getElementById("restart").click();
  while (!transcript.textContent.endsWith("수치:")) await new Promise((resolve) => setTimeout(resolve, 0));
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  return performance.now() - started;
});

// Enters each line in the page and returns, for each, the time from the submit
// to the second frame after the answer is on the page: the frame that shows it.
// With `paint` false it only waits for the answer.
export function enterAll(page, lines, paint = true) {
  return page.evaluate(async ({ lines, paint }) => {
    const form = document.getElementById("entry-form");
    const entry = document.getElementById("entry");
    const transcript = document.getElementById("transcript");
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    const prompt = /수치:$/;
    // A task's turn without the clamping of setTimeout.
    const channel = new MessageChannel();
    const tick = () => new Promise((resolve) => {
      channel.port1.onmessage = resolve;
      channel.port2.postMessage(null);
    });
    const times = [];
    for (const line of lines) {
      const before = transcript.lastElementChild?.lastChild;
      const started = performance.now();
      entry.value = line;
      form.requestSubmit();
      // The answer is there once a new piece of text ends with a prompt; only
      // the last one is read, whatever the history.
      for (;;) {
        const last = transcript.lastElementChild?.lastChild;
        if (last !== before && last?.data !== undefined && prompt.test(last.data)) break;
        await tick();
      }
      if (paint) {
        await frame();
        await frame();
      }
      times.push(performance.now() - started);
    }
    return times;
  }, { lines, paint });
}
