// The page in a real Chromium: its console view must show exactly what a terminal
// shows for the same typing, its plot the core's own curve, and it must work from
// a static host and as a local file, with the keyboard alone.
import assert from "node:assert/strict";
import { statSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { pathToFileURL } from "node:url";

import { answered, browserAndServer, open, pageFiles, ready, shots, site, terminal, terminalSteps, typeAndCompare,
         typeLine, view } from "./harness.mjs";

const shared = browserAndServer();

// The requests that went anywhere but `home`; the module inside core.js is read
// from a data: URL, which goes nowhere.
const offSite = (requests, home) => requests.filter((url) => !url.startsWith(home) && !url.startsWith("data:"));

// Opens the page from the local server; at the end of the test, no error may
// have been reported and no request may have left the server.
async function calculator(t, options) {
  const opened = await open(shared.browser, shared.server.origin + "/", options);
  t.after(async () => {
    assert.deepEqual(opened.problems, []);
    assert.deepEqual(offSite(opened.requests, shared.server.origin + "/"), []);
    await opened.close();
  });
  return opened.page;
}

describe("console view", () => {
  test("shows the worked dialogue as a terminal does, typed entry by entry", async (t) => {
    const page = await calculator(t, { viewport: { width: 1280, height: 900 } });
    assert.equal(await page.evaluate(() => document.activeElement.id), "entry", "the input has the focus");
    await typeAndCompare(assert, page, ["100", "10", "-30", "0", "0"]);
    await page.screenshot({ path: join(shots, "worked-dialogue.png"), fullPage: true });
  });

  test("answers bad entries, values and sums out of range, the table, two numbers on a line and a sum of 0",
       async (t) => {
    const page = await calculator(t);
    await typeAndCompare(assert, page, [
      "abc", "601", "-1", "", "가나다", "480", "30", "10", "-2147483648", "99999999999999999999",
      "0", "100 10", "+5", "-125", "-115", "7", "0", "0", "12abc", "x1F", "0",
    ]);
  });

  test("starts afresh with the introduction, by button and by reload", async (t) => {
    const page = await calculator(t);
    const [start, after100] = terminalSteps(["100"]);
    await typeLine(page, "100", after100.length);
    await page.click("#restart");
    await ready(page);
    assert.equal(await view(page), start);
    assert.equal(await page.evaluate(() => document.activeElement.id), "entry");
    // The new run knows nothing of the old one: 10 is a base value again.
    await typeAndCompare(assert, page, ["10", "5"]);

    await page.reload();
    await ready(page);
    assert.equal(await view(page), start);
  });

  test("works with the keyboard alone", async (t) => {
    const page = await calculator(t);
    const [start, after100] = terminalSteps(["100"]);
    await page.keyboard.type("100");
    await page.keyboard.press("Enter");
    await answered(page, after100.length);
    assert.equal(await view(page), after100);
    const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
    const order = [];
    for (const key of ["Tab", "Tab", "Shift+Tab", "Shift+Tab", "Shift+Tab"]) {
      await page.keyboard.press(key);
      order.push(await focused());
    }
    // The console view takes the focus too, so that the keys can scroll it.
    assert.deepEqual(order, ["submit", "restart", "submit", "entry", "console"]);
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "restart");
    await page.keyboard.press("Enter");
    await ready(page);
    assert.equal(await view(page), start);
  });

  test("is labelled, and announces each answer once, in one polite region", async (t) => {
    const page = await calculator(t);
    const facts = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      label: document.querySelector("label[for=entry]")?.textContent,
      live: [...document.querySelectorAll("[aria-live], [role=log], [role=status], [role=alert]")].map(
        (node) => [node.id, node.getAttribute("role"), node.getAttribute("aria-live")]),
      plot: document.getElementById("plot").getAttribute("role"),
    }));
    assert.deepEqual(facts, { lang: "ko", label: "수치 입력", live: [["transcript", "log", "polite"]], plot: "img" });
    // The log hears of each echo and each answer as one addition, the table too.
    const [start, after100, afterTable] = terminalSteps(["100", "0"]);
    await page.evaluate(() => {
      window.added = [];
      new MutationObserver((records) => {
        for (const record of records) for (const node of record.addedNodes) window.added.push(node.textContent);
      }).observe(document.getElementById("transcript"), { childList: true, subtree: true });
    });
    await typeLine(page, "100", after100.length);
    await typeLine(page, "0", afterTable.length);
    assert.deepEqual(await page.evaluate(() => window.added), [
      "100\n", after100.slice(start.length + 4), "0\n", afterTable.slice(after100.length + 2),
    ]);
  });
});

describe("plot", () => {
  // The change points and levels as the program's own table lists them.
  function tableRows() {
    const table = terminal(["0"]);
    return [...table.matchAll(/^(\d+) +(\d+)%$/gm)].map(([, value, level]) => [Number(value), Number(level)]);
  }

  test("draws the 500 levels of the core with the table's change points", async (t) => {
    const page = await calculator(t);
    const rows = tableRows();
    assert.equal(rows.length, 58);
    assert.deepEqual(rows.at(-1), [500, 76], "the table's closing row");
    const changePoints = rows.slice(0, -1);

    const drawn = await page.evaluate(() => ({
      levels: document.getElementById("curve").dataset.levels.split(" ").map(Number),
      points: [...document.querySelectorAll("#change-points circle")].map(
        (circle) => [Number(circle.dataset.value), Number(circle.dataset.level)]),
    }));
    assert.deepEqual(drawn.points, changePoints);
    // Every value from its change point to the next has that change point's level.
    const levels = [];
    for (const [k, [value, level]] of changePoints.entries()) {
      const end = k + 1 < changePoints.length ? changePoints[k + 1][0] : 501;
      for (let v = value; v < end; ++v) levels.push(level);
    }
    assert.equal(drawn.levels.length, 500);
    assert.deepEqual(drawn.levels, levels);
  });

  test("marks the value last accepted, with its level", async (t) => {
    const page = await calculator(t);
    const marker = () => page.evaluate(() => {
      const m = document.getElementById("marker");
      return m.getAttribute("visibility") === "visible" ? [Number(m.dataset.value), Number(m.dataset.level)] : null;
    });
    assert.equal(await marker(), null, "nothing accepted yet");
    const steps = [
      ["100", [100, 57]], ["10", [110, 58]], ["-30", [80, 54]], ["1000", [80, 54]], ["abc", [80, 54]],
      ["0", [80, 54]], ["0", [80, 54]], ["500", [500, 76]], ["-499", [1, 1]],
    ];
    const screens = terminalSteps(steps.map(([line]) => line));
    for (const [k, [line, expected]] of steps.entries()) {
      await typeLine(page, line, screens[k + 1].length);
      assert.deepEqual(await marker(), expected, `after ${JSON.stringify(line)}, entry ${k + 1}`);
    }
    assert.match(await page.locator("#plot-note").textContent(), /\b1\b.*\b1%/);
    await page.click("#restart");
    assert.equal(await marker(), null, "a fresh start has accepted nothing");
  });
});

describe("page", () => {
  test("works opened as a local file, with no worker and no manifest", async () => {
    const opened = await open(shared.browser, pathToFileURL(join(site, "index.html")).href);
    try {
      await typeAndCompare(assert, opened.page, ["100", "10"]);
      assert.deepEqual(await opened.page.evaluate(() => ({
        manifest: document.querySelector("link[rel=manifest]") !== null,
        worker: navigator.serviceWorker?.controller ?? null,
      })), { manifest: false, worker: null });
      assert.deepEqual(opened.problems, []);
      assert.deepEqual(offSite(opened.requests, "file:"), []);
    } finally {
      await opened.close();
    }
  });

  test("weighs at most 200 KB with its scripts, module, manifest, worker and icons", () => {
    const bytes = pageFiles.reduce((sum, name) => sum + statSync(join(site, name)).size, 0);
    assert.ok(bytes <= 200_000, `${bytes} bytes`);
  });
});
