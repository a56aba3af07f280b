// Typing always lands: in the input wherever one clicks, before the core is
// ready, pasted as many lines, composed with a Korean input method, recalled
// with the arrow keys; and the page says so when it cannot work.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { answered, browserAndServer, open, serve, terminal, terminalSteps, typeLine, view } from "./harness.mjs";

const shared = browserAndServer();

async function calculator(t, options, extra) {
  const opened = await open(shared.browser, shared.server.origin + "/", options, extra);
  t.after(() => opened.close());
  return opened;
}

const focused = (page) => page.evaluate(() => document.activeElement.id);

// A connection of 50 KB/s each way with 400 ms of latency.
async function slowNetwork(context, page) {
  const cdp = await context.newCDPSession(page);
  await cdp.send("Network.enable");
  await cdp.send("Network.emulateNetworkConditions", {
    offline: false, latency: 400, downloadThroughput: 50 * 1024, uploadThroughput: 50 * 1024,
  });
}

describe("focus", () => {
  test("a click in the console view puts the focus in the input, a selection to copy stays", async (t) => {
    const { page } = await calculator(t);
    const [, after100] = terminalSteps(["100"]);
    await typeLine(page, "100", after100.length);
    await page.click("#restart");
    await page.click("#console", { position: { x: 40, y: 200 } });
    assert.equal(await focused(page), "entry");

    // Dragging across the start of the first line selects it; the focus stays
    // where the press put it.
    const line = await page.evaluate(() => {
      const range = document.createRange();
      const text = document.getElementById("transcript").firstElementChild.firstChild;
      range.setStart(text, 0);
      range.setEnd(text, 12);
      const box = range.getBoundingClientRect();
      return { x: box.left, y: box.top + box.height / 2, right: box.right };
    });
    await page.mouse.move(line.x + 1, line.y);
    await page.mouse.down();
    await page.mouse.move(line.right - 2, line.y, { steps: 5 });
    await page.mouse.up();
    const selected = await page.evaluate(() => window.getSelection().toString());
    assert.ok(selected.length > 10 && terminal([]).startsWith(selected), JSON.stringify(selected));
    assert.notEqual(await focused(page), "entry");
  });

  test("the input keeps the focus when 입력 is clicked or tapped", async (t) => {
    for (const options of [{}, { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true }]) {
      const { page } = await calculator(t, options);
      const [, after100] = terminalSteps(["100"]);
      await page.fill("#entry", "100");
      if (options.hasTouch) await page.tap("#submit");
      else await page.click("#submit");
      await answered(page, after100.length);
      assert.equal(await view(page), after100);
      assert.equal(await focused(page), "entry", options.hasTouch ? "tapped" : "clicked");
    }
  });
});

describe("before the core is ready", () => {
  test("lines typed while it loads are kept, shown as waiting, and answered in order", async (t) => {
    const { page, problems } = await calculator(t, {}, { setup: slowNetwork, waitUntilReady: false });
    // The input shows once the page's script runs, long before the core is there.
    await page.waitForFunction(() => document.documentElement.classList.contains("live"));
    assert.match(await page.locator("#status").textContent(), /불러오는/);
    assert.equal(await page.evaluate(() => document.getElementById("console").dataset.core), "loading");
    await page.type("#entry", "100");
    await page.press("#entry", "Enter");
    await page.type("#entry", "10");
    await page.press("#entry", "Enter");
    // The core takes seconds at this speed: the two lines wait, and the page says so.
    assert.match(await page.locator("#status").textContent(), /입력한 2줄/);
    const expected = terminal(["100", "10"]);
    await answered(page, expected.length, 30_000);
    assert.equal(await view(page), expected);
    assert.equal(await page.locator("#status").isVisible(), false);
    assert.deepEqual(problems, []);
  });

  test("a core that cannot be loaded is said so in the console", async (t) => {
    const broken = await serve(undefined, ["core.js"]);
    t.after(() => broken.close());
    const opened = await open(shared.browser, broken.origin + "/", {}, { waitUntilReady: false });
    t.after(() => opened.close());
    const { page } = opened;
    await page.waitForFunction(() => document.getElementById("console").dataset.core === "failed");
    const status = page.locator("#status");
    assert.match(await status.textContent(), /계산기를 불러오지 못했습니다/);
    assert.equal(await status.getAttribute("role"), "alert");
    assert.equal(await status.isVisible(), true);
  });

  test("without JavaScript the page says that it needs it", async (t) => {
    const context = await shared.browser.newContext({ javaScriptEnabled: false });
    t.after(() => context.close());
    const page = await context.newPage();
    await page.goto(shared.server.origin + "/");
    assert.match(await page.locator("noscript .noscript, .noscript").first().textContent(), /JavaScript/);
    assert.equal(await page.locator(".noscript").isVisible(), true);
    assert.equal(await page.locator("#status").isVisible(), false, "no loading line that never ends");
  });
});

describe("lines", () => {
  async function clipboardPage(t) {
    const opened = await calculator(t, {}, {
      setup: (context) => context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: shared.server.origin }),
    });
    return opened.page;
  }

  async function paste(page, text) {
    await page.evaluate((value) => navigator.clipboard.writeText(value), text);
    await page.focus("#entry");
    await page.keyboard.press("Control+V");
  }

  test("a pasted block is that many entries, the last piece staying in the input", async (t) => {
    const page = await clipboardPage(t);
    await paste(page, "100\n10\r\n-30");
    const expected = terminal(["100", "10"]);
    await answered(page, expected.length);
    assert.equal(await view(page), expected);
    assert.equal(await page.inputValue("#entry"), "-30");

    // Pasted into the middle of what is typed: the text before joins the first
    // line, the text after stays behind the last piece.
    await page.fill("#entry", "-3");
    await page.evaluate(() => document.getElementById("entry").setSelectionRange(1, 1));
    await paste(page, "7\n0\n4");
    const then = terminal(["100", "10", "-7", "0"]);
    await answered(page, then.length);
    assert.equal(await view(page), then);
    assert.equal(await page.inputValue("#entry"), "43");
  });

  test("lines entered faster than the answers come are each echoed after the prompt that reads them", async (t) => {
    const { page } = await calculator(t);
    const lines = ["100", "10 -30", "abc", "0", "0", "601", "5"];
    await page.evaluate((all) => {
      const form = document.getElementById("entry-form");
      const entry = document.getElementById("entry");
      for (const line of all) {
        entry.value = line;
        form.requestSubmit();
      }
    }, lines);
    const expected = terminal(lines);
    await answered(page, expected.length);
    assert.equal(await view(page), expected);
  });

  test("Enter while a syllable is composed commits it, and the line is entered once", async (t) => {
    const { context, page } = await calculator(t);
    const cdp = await context.newCDPSession(page);
    await page.focus("#entry");
    await page.keyboard.type("10");
    await cdp.send("Input.imeSetComposition", { text: "가", selectionStart: 1, selectionEnd: 1 });
    await page.keyboard.press("Enter");  // the input method's Enter: it commits
    await cdp.send("Input.insertText", { text: "가" });
    assert.equal(await page.inputValue("#entry"), "10가", "nothing was entered yet");
    await page.keyboard.press("Enter");
    const expected = terminal(["10가"]);
    await answered(page, expected.length);
    await page.waitForTimeout(200);  // a second entry would show by now
    assert.equal(await view(page), expected);
  });

  test("arrow up and down recall the lines entered before, and the line being typed", async (t) => {
    const { page } = await calculator(t);
    const steps = terminalSteps(["100", "10", "10"]);
    await typeLine(page, "100", steps[1].length);
    await typeLine(page, "10", steps[2].length);
    await typeLine(page, "10", steps[3].length);
    await page.type("#entry", "-5");
    const seen = [];
    for (const key of ["ArrowUp", "ArrowUp", "ArrowUp", "ArrowDown", "ArrowDown", "ArrowDown"]) {
      await page.press("#entry", key);
      seen.push(await page.inputValue("#entry"));
    }
    // Repeated lines are kept once; past the oldest nothing changes.
    assert.deepEqual(seen, ["10", "100", "100", "10", "-5", "-5"]);
    await page.press("#entry", "ArrowUp");
    await page.press("#entry", "Enter");
    await answered(page, terminal(["100", "10", "10", "10"]).length);
    assert.equal(await view(page), terminal(["100", "10", "10", "10"]));
  });
});
