// The three browser engines, each driven by the client its driver speaks, behind
// one small page API, so that a test is written once and runs in each:
// - Chromium, with playwright-core (CDP);
// - Firefox ESR, with puppeteer-core (WebDriver BiDi);
// - WebKit, the engine of every iPhone browser: WebKitGTK's MiniBrowser through
//   WebKitWebDriver (classic WebDriver, with selenium-webdriver), under Xvfb.
// Each uses the browser installed on this machine and downloads none.
//
// A page has: goto(url, { until }), reload(), evaluate(fn, arg), waitFor(fn,
// arg, timeout), focus(selector), click(selector), type(text), press(keys),
// drag(from, to), back() and forward() (the browser's buttons, resolved once
// the document they lead to has committed), screenshot(path), pdf(), close(),
// tab(url) (another tab of
// the same browser, sharing its storage and workers; not in WebKit, whose
// driver drives one), and `problems` and
// `requests`, the errors and the requests the engine reported. `raw` is the
// client's own page, for what only one engine can do.
import { spawn } from "node:child_process";
import { existsSync, statSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { delimiter, join } from "node:path";
import { after, before, describe } from "node:test";

import { chromium } from "playwright-core";
import puppeteer from "puppeteer-core";
import { Builder, Key, Origin } from "selenium-webdriver";

// The first of `names` on the PATH, or what the variable `setting` names.
function installed(setting, names, what) {
  if (process.env[setting]) return process.env[setting];
  for (const folder of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of names) {
      const candidate = join(folder, name);
      if (existsSync(candidate) && statSync(candidate).isFile()) return candidate;
    }
  }
  throw new Error(`no ${what} on the PATH (install it, or set ${setting})`);
}

// WebKitGTK's MiniBrowser is not on the PATH: it lives in the library's folder.
function miniBrowser() {
  if (process.env.MINIBROWSER) return process.env.MINIBROWSER;
  for (const folder of ["/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64", "/usr/lib",
                        "/usr/libexec"]) {
    for (const version of ["webkit2gtk-4.1", "webkit2gtk-4.0", "webkitgtk-6.0"]) {
      const candidate = join(folder, version, "MiniBrowser");
      if (existsSync(candidate)) return candidate;
    }
  }
  throw new Error("no WebKitGTK MiniBrowser (install Debian's webkit2gtk-driver, or set MINIBROWSER)");
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Resolves as `promise` does, or fails once `ms` have passed waiting for `what`.
function within(ms, what, promise) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`waited ${ms} ms for ${what}`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Polls `fn(arg)` in the page until it is true, through navigations, which
// end a script that runs across them; returns its value.
async function poll(page, fn, arg, timeout = 10_000) {
  const until = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(fn, arg).catch(() => undefined);
    if (value) return value;
    if (Date.now() > until) throw new Error(`waited ${timeout} ms for ${fn.toString().slice(0, 120)}`);
    await sleep(20);
  }
}

// Waits until the document at `url` has begun to load: the navigation has
// committed, the document may still be parsing.
const committed = (page, url) => poll(page, (to) => location.href === to, new URL(url).href, 60_000);

// Key chords as "Control+A": the modifiers held down, in order, around the key.
function chord(keys) {
  const modifiers = keys.split("+");
  const key = modifiers.pop();
  return { modifiers, key };
}

// The viewport of a page whose options give no width or height: a desktop's.
const viewport = ({ width = 1280, height = 900 }) => ({ width, height });

// The page in Chromium as a person has it: no background traffic, which the
// page must not need.
const chromiumArgs = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                      "--disable-component-update", "--disable-sync"];

const chromiumPath = () => installed("CHROMIUM", ["chromium", "chromium-browser", "google-chrome"], "Chromium");

// Chromium with a profile in `folder`, as a person's is: unlike the contexts
// of a launched browser, which are private windows, it can install a page.
export const launchChromiumWithProfile = (folder) =>
  chromium.launchPersistentContext(folder, { executablePath: chromiumPath(), args: chromiumArgs });

const chromiumEngine = {
  name: "chromium",
  async launch() {
    const browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
    return {
      async open(url, options = {}) {
        const context = await browser.newContext({
          viewport: viewport(options),
          isMobile: options.mobile ?? false, hasTouch: options.mobile ?? false,
          deviceScaleFactor: options.mobile ? 2 : 1, colorScheme: options.colorScheme ?? "light",
          bypassCSP: options.bypassCSP ?? false, javaScriptEnabled: options.javaScript ?? true,
        });
        const raw = await context.newPage();
        return playwrightPage(raw, context, url, options, () => context.close());
      },
      close: () => browser.close(),
    };
  },
};

// The page API over a page of playwright's or of puppeteer's, whose calls are
// alike; `own` holds what differs. It notes every error the page reports and
// every request it makes.
function clientPage(raw, close, own) {
  const problems = [];
  const requests = [];
  raw.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  raw.on("console", (message) => {
    if (["error", "warning", "warn"].includes(message.type())) problems.push(`console: ${message.text()}`);
  });
  raw.on("request", (request) => requests.push(request.url()));
  return {
    raw, problems, requests, close,
    reload: () => raw.reload(),
    // A page the browser keeps whole (its back-forward cache) fires no load.
    back: () => raw.goBack({ waitUntil: "commit" }).catch(() => {}),
    forward: () => raw.goForward({ waitUntil: "commit" }).catch(() => {}),
    evaluate: (fn, arg) => raw.evaluate(fn, arg),
    focus: (selector) => raw.focus(selector),
    click: (selector) => raw.click(selector),
    type: (text) => raw.keyboard.type(text),
    async drag(from, to) {
      await raw.mouse.move(from.x, from.y);
      await raw.mouse.down();
      await raw.mouse.move(to.x, to.y, { steps: 5 });
      await raw.mouse.up();
    },
    screenshot: (path, { fullPage = true } = {}) => raw.screenshot({ path, fullPage }),
    pdf: () => raw.pdf({ format: "A4" }),
    ...own,
  };
}

async function playwrightPage(raw, context, url, options, close) {
  const page = clientPage(raw, close, {
    context,
    async tab(to) {
      const other = await context.newPage();
      return playwrightPage(other, context, to, options, () => other.close());
    },
    goto: (to, { until = "load" } = {}) => raw.goto(to, { waitUntil: until }),
    waitFor: (fn, arg, timeout = 10_000) => raw.waitForFunction(fn, arg, { timeout }).then((handle) => handle.jsonValue()),
    click: (selector) => (options.mobile ? raw.tap(selector) : raw.click(selector)),
    press: (keys) => raw.keyboard.press(keys),
  });
  await options.setup?.(context, raw);
  if (url) await page.goto(url, { until: options.until });
  return page;
}

const firefoxEngine = {
  name: "firefox",
  async launch() {
    const launch = (prefs = {}) => puppeteer.launch({
      browser: "firefox", headless: true, executablePath: installed("FIREFOX", ["firefox-esr", "firefox"], "Firefox"),
      extraPrefsFirefox: prefs,
    });
    const browser = await launch();
    return {
      async open(url, options = {}, context = null) {
        // JavaScript is off for a whole browser, which its page's close ends.
        if (options.javaScript === false && context === null) {
          const without = await launch({ "javascript.enabled": false });
          const page = await this.open(url, { ...options, javaScript: true }, await without.createBrowserContext());
          const close = page.close;
          page.close = () => close().finally(() => without.close());
          return page;
        }
        const own = context === null;
        context ??= await browser.createBrowserContext();
        const raw = await context.newPage();
        await raw.setViewport({ ...viewport(options), deviceScaleFactor: options.mobile ? 2 : 1 });
        const page = clientPage(raw, () => (own ? context.close() : raw.close()), {
          tab: (to) => this.open(to, options, context),
          async goto(to, { until = "load" } = {}) {
            if (until !== "commit") return raw.goto(to, { waitUntil: until });
            raw.goto(to).catch(() => {});
            return committed(page, to);
          },
          waitFor: (fn, arg, timeout = 10_000) => poll(page, fn, arg, timeout),
          // puppeteer takes one key at a time.
          async press(keys) {
            const { modifiers, key } = chord(keys);
            for (const modifier of modifiers) await raw.keyboard.down(modifier);
            await raw.keyboard.press(key.length === 1 ? key.toLowerCase() : key);
            for (const modifier of modifiers.reverse()) await raw.keyboard.up(modifier);
          },
        });
        if (url) await page.goto(url, { until: options.until });
        return page;
      },
      close: () => browser.close(),
    };
  },
};

// A free port on the loopback, for a driver to listen on.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A program of the test's own, ended with the tests: its whole process group.
// Stopping resolves once it has exited, so that an X server has removed its
// socket and lock before the next one looks for a free display.
function start(command, args, env = process.env) {
  const child = spawn(command, args, { env, detached: true, stdio: ["ignore", "ignore", "inherit", "pipe"] });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  return {
    child,
    stop() {
      if (child.exitCode === null && child.signalCode === null) {
        try { process.kill(-child.pid, "SIGTERM"); } catch { /* gone already */ }
      }
      return exited;
    },
  };
}

const webkitKeys = { Enter: Key.ENTER, Tab: Key.TAB, Shift: Key.SHIFT, Control: Key.CONTROL, Meta: Key.META,
                     ArrowUp: Key.ARROW_UP, ArrowDown: Key.ARROW_DOWN, Backspace: Key.BACK_SPACE,
                     Escape: Key.ESCAPE };

// MiniBrowser's window cannot be narrower than its toolbar (about 450 pixels):
// a phone's width is a frame of that size, whose document has the viewport,
// the media queries and the scrolling of a phone's screen.
const narrowest = 480;

// A MiniBrowser starts in about a second; a loaded machine may take many.
const sessionStart = 60_000;

const webkitEngine = {
  name: "webkit",
  async launch() {
    const binary = miniBrowser();
    const driverPath = installed("WEBKIT_WEBDRIVER", ["WebKitWebDriver"], "WebKitWebDriver");
    // A display of its own, whose number Xvfb picks and writes to fd 3. By
    // default an X server resets when its last client leaves, and drops a
    // client that connects meanwhile: the next MiniBrowser, as one closes.
    const xvfb = start(installed("XVFB", ["Xvfb"], "Xvfb"), ["-displayfd", "3", "-screen", "0", "1600x1200x24",
                                                            "-nolisten", "tcp", "-noreset"]);
    const display = await new Promise((resolve, reject) => {
      let text = "";
      xvfb.child.stdio[3].on("data", (data) => {
        text += data;
        if (text.includes("\n")) resolve(`:${text.trim()}`);
      });
      xvfb.child.on("exit", () => reject(new Error("Xvfb did not start")));
    });
    const port = await freePort();
    const driver = start(driverPath, [`--port=${port}`], { ...process.env, DISPLAY: display });
    const server = `http://127.0.0.1:${port}`;
    for (let tries = 0; ; ++tries) {
      const up = await fetch(`${server}/status`).then((response) => response.ok, () => false);
      if (up) break;
      if (tries > 100) throw new Error("WebKitWebDriver did not start");
      await sleep(50);
    }
    return {
      // Each page is a session of its own: a new MiniBrowser with nothing stored.
      async open(url, options = {}) {
        const args = ["--automation", ...(options.colorScheme === "dark" ? ["--dark-mode"] : []),
                      ...(options.javaScript === false ? ["--enable-javascript=false"] : [])];
        // WebKitWebDriver waits for good for a browser that never comes up.
        const session = await within(sessionStart, "MiniBrowser to start", new Builder().usingServer(server)
          .withCapabilities({
            browserName: "MiniBrowser", "webkitgtk:browserOptions": { binary, args },
            pageLoadStrategy: options.until === "commit" ? "none" : "normal",
          }).build());
        return webkitPage(session, url, options);
      },
      async close() {
        await driver.stop();
        await xvfb.stop();
      },
    };
  },
};

async function webkitPage(session, url, options) {
  const { width, height } = viewport(options);
  const framed = width < narrowest;
  const window = session.manage().window();
  // The window's bars take what the viewport lacks of its outer size.
  await window.setRect({ width: Math.max(width, narrowest) + 40, height: height + 200 });
  const [innerWidth, innerHeight, outerWidth, outerHeight] = await session.executeScript(
    "return [innerWidth, innerHeight, outerWidth, outerHeight]");
  await window.setRect({ width: framed ? outerWidth : width + outerWidth - innerWidth,
                         height: (framed ? height + 40 : height) + outerHeight - innerHeight });
  const run = (fn, arg) => session.executeScript(`return (${fn})(arguments[0]);`, arg);
  const actions = () => session.actions();
  const page = {
    // WebKitWebDriver reports no errors of a page, nor its requests.
    raw: session, problems: [], requests: [],
    async goto(to) {
      if (!framed) {
        await session.get(to);
        if (options.until === "commit") await committed(page, to);
        return;
      }
      // The frame is the server's own (see serve), of the page's origin, so
      // that the page may take the focus inside it.
      await session.switchTo().defaultContent();
      const { origin } = new URL(to);
      await session.get(`${origin}/frame.html?${new URLSearchParams({ src: to.slice(origin.length), width, height })}`);
      await session.switchTo().frame(0);
      if (options.until === "commit") await committed(page, to);
      else await poll(page, () => document.readyState === "complete", undefined, 60_000);
    },
    async reload() {
      if (!framed) return session.navigate().refresh();
      await run(() => {
        window.reloading = true;
        setTimeout(() => location.reload());
      });
      await poll(page, () => !window.reloading && document.readyState === "complete", undefined, 60_000);
    },
    back: () => session.navigate().back(),
    forward: () => session.navigate().forward(),
    evaluate: run,
    waitFor: (fn, arg, timeout = 10_000) => poll(page, fn, arg, timeout),
    focus: (selector) => run((s) => document.querySelector(s).focus(), selector),
    click: (selector) => session.findElement({ css: selector }).click(),
    type: (text) => actions().sendKeys(text).perform(),
    async press(keys) {
      const { modifiers, key } = chord(keys);
      const named = (name) => webkitKeys[name] ?? name.toLowerCase();
      let sequence = actions();
      for (const modifier of modifiers) sequence = sequence.keyDown(named(modifier));
      sequence = sequence.sendKeys(named(key));
      for (const modifier of modifiers.reverse()) sequence = sequence.keyUp(named(modifier));
      await sequence.perform();
    },
    async drag(from, to) {
      const at = ({ x, y }) => ({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT });
      await actions().move(at(from)).press().move({ ...at(to), duration: 100 }).release().perform();
    },
    // The window's viewport (a frame's screenshot of its own comes out shifted
    // by the window's bars), with the frame at its top left.
    async screenshot(path) {
      if (framed) await session.switchTo().defaultContent();
      writeFileSync(path, Buffer.from(await session.takeScreenshot(), "base64"));
      if (framed) await session.switchTo().frame(0);
    },
    pdf: null,  // WebKitWebDriver has no Print command
    close: () => session.quit(),
  };
  if (url) await page.goto(url);
  return page;
}

export const engines = [chromiumEngine, firefoxEngine, webkitEngine];

// A page that may be closed early in a test and again at its end.
function closedOnce(page) {
  let closing = null;
  const close = page.close;
  page.close = () => (closing ??= close());
  return page;
}

// The engines RESIST_ENGINES names (as "chromium,webkit"), or all of them: a
// quick run in one engine while changing the page.
const chosen = process.env.RESIST_ENGINES?.split(",");

// Runs `body(engine, shared)` in a suite for each engine (or those `only`
// names), with `shared.browser` launched before its tests and closed after.
export function eachEngine(body, { only } = {}) {
  for (const engine of engines.filter((e) => (!only || only.includes(e.name)) && (!chosen || chosen.includes(e.name)))) {
    describe(engine.name, () => {
      const shared = { engine: engine.name };
      before(async () => {
        const browser = await engine.launch();
        shared.browser = { ...browser, open: async (...args) => closedOnce(await browser.open(...args)) };
      });
      after(async () => {
        await shared.browser?.close();
      });
      body(engine, shared);
    });
  }
}
