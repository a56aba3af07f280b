// What the page tests share: the built page served from a local folder, a real
// Chromium found on the PATH, and what a terminal shows for the same typing.
import { execFileSync } from "node:child_process";
import { createReadStream, existsSync, mkdirSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { delimiter, extname, join } from "node:path";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

// The build folder with the page and the programs compiled alongside it.
export const site = process.env.RESIST_WEB_DIR;
if (!site || !existsSync(join(site, "index.html"))) {
  throw new Error("RESIST_WEB_DIR must name the built page: cmake --workflow --preset web");
}
// Where the tests leave their screenshots.
export const shots = join(site, "screenshots");
mkdirSync(shots, { recursive: true });

export const pageFiles = ["index.html", "page.js", "style.css", "core.js", "manifest.webmanifest", "sw.js",
                          "icon.svg", "icon-192.png", "icon-512.png"];

// Chromium as a user has it: CHROMIUM if set, else the first on the PATH.
export function chromiumPath() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const folder of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
      const candidate = join(folder, name);
      if (existsSync(candidate) && statSync(candidate).isFile()) return candidate;
    }
  }
  throw new Error("no Chromium on the PATH (install Debian's chromium, or set CHROMIUM)");
}

// No background traffic: the page must need no network at all.
const quiet = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync"];

export function launch() {
  return chromium.launch({ executablePath: chromiumPath(), args: quiet });
}

// A browser and a local server for a file's tests, started before them and
// ended after them: `shared.browser`, `shared.server`.
export function browserAndServer() {
  const shared = {};
  before(async () => {
    shared.browser = await launch();
    shared.server = await serve();
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.close();
  });
  return shared;
}

// A browser with a profile in `folder`, as a person's is: unlike the contexts
// of launch(), which are private windows, it can install a page.
export function launchWithProfile(folder) {
  return chromium.launchPersistentContext(folder, { executablePath: chromiumPath(), args: quiet });
}

const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
                ".css": "text/css; charset=utf-8", ".png": "image/png", ".svg": "image/svg+xml",
                ".webmanifest": "application/manifest+json" };

// Serves the page's own files from `folder` (or the folder that a function
// `folder` returns at each request), as any static host would, on a port of its
// own; `refuse` names files it answers with 404, as if they were lost.
export async function serve(folder = site, refuse = []) {
  const server = createServer((request, response) => {
    const name = new URL(request.url, "http://localhost").pathname.slice(1) || "index.html";
    if (!pageFiles.includes(name) || refuse.includes(name)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": types[extname(name)] });
    createReadStream(join(typeof folder === "function" ? folder() : folder, name)).pipe(response);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

// The output of resist-utf8 when `lines` come through a pipe.
export function piped(lines) {
  return execFileSync(process.execPath, [join(site, "resist-utf8.js")],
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

// A page with the calculator loaded, noting every error and every request it
// makes: in a context of its own made with `options` when `where` is a browser,
// or in `where` itself when it is a context (a browser with a profile). `setup`
// runs before the page is opened; `waitUntilReady` false returns at once.
export async function open(where, url, options = {}, { setup, waitUntilReady = true } = {}) {
  const context = where.newContext ? await where.newContext(options) : where;
  const page = await context.newPage();
  const problems = [];
  const requests = [];
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  page.on("console", (message) => {
    if (message.type() === "error" || message.type() === "warning") problems.push(`console: ${message.text()}`);
  });
  page.on("request", (request) => requests.push(request.url()));
  await setup?.(context, page);
  await page.goto(url, { waitUntil: waitUntilReady ? "load" : "commit" });
  if (waitUntilReady) await ready(page);
  return { context, page, problems, requests, close: () => context.close() };
}

// Waits until a run of the program waits for its first entry.
export const ready = (page) => page.waitForFunction(() => document.getElementById("console").dataset.core === "ready");

// What the console view shows of the dialogue.
export const view = (page) => page.locator("#transcript").textContent();

// Waits until the view shows at least `length` characters, or the time is up;
// the caller then compares what is there.
export const answered = (page, length, timeout = 5000) =>
  page.waitForFunction((n) => document.getElementById("transcript").textContent.length >= n, length,
                       { timeout }).catch(() => {});

// Types a line at the page as a person would and waits for the answer, which
// makes the view `expectedLength` characters long.
export async function typeLine(page, line, expectedLength) {
  await page.fill("#entry", line);
  await page.press("#entry", "Enter");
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

// The entries a script would send, as bench/script.py writes them.
export function scriptEntries(count) {
  const script = fileURLToPath(new URL("../../bench/script.py", import.meta.url));
  return execFileSync("python3", [script]).toString().split("\n").slice(0, count);
}

// Restarts the page and returns the time from the click to the painted first prompt.
export const timeRestart = (page) => page.evaluate(async () => {
  const transcript = document.getElementById("transcript");
  const started = performance.now();
  document.getElementById("restart").click();
  while (!transcript.textContent.endsWith("수치:")) await new Promise((resolve) => setTimeout(resolve, 0));
  await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
  return performance.now() - started;
});

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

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
