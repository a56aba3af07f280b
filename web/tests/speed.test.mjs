// What a player meets in time: the page painted and the first prompt soon on a
// slow link, in every engine; and in Chromium, whose driver times tasks, an
// answer that paints as soon after 10,000 entries as on a fresh page, a quick
// restart, and no input, however long, that holds the page for more than 100 ms.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { eachEngine } from "./engines.mjs";
import { bytesToFirstPrompt, copyToClipboard, enterAll, median, openCalculator, prompts, scriptEntries, serve,
         servedForTests, settings, slowLink, terminal, timeRestart, timeToFirstScreen, view } from "./harness.mjs";

const server = servedForTests();

const calculator = (t, shared) => openCalculator(t, shared.browser, server.origin + "/");

// Long tasks and frame timing are Chromium's: the tests run there.
// Notes every task longer than 50 ms from the start; read with longTasks().
async function watchLongTasks(page) {
  await page.evaluate(() => {
    window.longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longTasks.push(Math.round(entry.duration));
    }).observe({ type: "longtask", buffered: true });
  });
}
const longTasks = (page) => page.evaluate(() => window.longTasks.filter((duration) => duration > 100));

eachEngine((engine, shared) => {
  describe("a long session", () => {
    test("after 10,000 entries an answer paints within 1.5 times a fresh page's time, and a restart is quick",
         { timeout: 600_000 }, async (t) => {
      const page = await calculator(t, shared);
      await watchLongTasks(page);
      const entries = scriptEntries(10_000);
      const first = await enterAll(page, entries.slice(0, 100));
      await enterAll(page, entries.slice(100, 9_900), false);
      const last = await enterAll(page, entries.slice(9_900));
      const [fresh, late] = [median(first), median(last)];
      console.log(`submit to painted answer, median: entries 1-100 ${fresh.toFixed(1)} ms, ` +
                  `9,901-10,000 ${late.toFixed(1)} ms`);
      assert.ok(late <= 1.5 * fresh, `${late.toFixed(1)} ms against ${fresh.toFixed(1)} ms`);

      // The view holds the end of what a terminal shows, from a line's start.
      const shown = await view(page);
      const all = await terminal(entries);
      assert.ok(all.endsWith(shown) && all[all.length - shown.length - 1] === "\n",
                "the view is the end of the terminal's transcript, from a line's start");
      assert.ok(shown.split("\n").length > settings.RESIST_SCROLLBACK_LINES, `it keeps ${settings.RESIST_SCROLLBACK_LINES} lines`);
      assert.deepEqual(await longTasks(page), []);

      const restart = await timeRestart(page);
      console.log(`restart after 10,000 entries, to the painted first prompt: ${restart.toFixed(1)} ms`);
      assert.ok(restart < 100, `${restart.toFixed(1)} ms`);

      // Its undo brings the whole dialogue back at once, as it stood.
      const undo = await page.evaluate(async (prompts) => {
        const transcript = document.getElementById("transcript");
        const started = performance.now();
        document.querySelector("#status .status-note:last-child .status-action").click();
        while (!prompts.some((prompt) => transcript.textContent.endsWith(prompt)) ||
               transcript.textContent.length < 1000) {
          if (performance.now() - started > 10_000) throw new Error("the undo brought nothing back within 10 s");
          await new Promise((resolve) => setTimeout(resolve, 0));
        }
        await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        return performance.now() - started;
      }, prompts);
      console.log(`undo of a restart after 10,000 entries, to the painted dialogue: ${undo.toFixed(1)} ms`);
      assert.ok(undo < 100, `${undo.toFixed(1)} ms`);
      assert.equal(await view(page), shown);
    });
  });

  describe("many lines pasted", () => {
    // The browser hands a paste over in one task, in which the page asks for
    // the text (getData), which takes as long as the clipboard is large; from
    // then on the page takes the lines a slice at a time.
    test("ten megabytes of lines are taken a slice at a time: no task over 50 ms after the paste's own", async (t) => {
      const page = await calculator(t, shared);
      // Entries with no digit, each answered with a message: 2.5 million lines.
      await copyToClipboard(page, "abc\n".repeat(2_500_000));
      await page.focus("#entry");
      await page.evaluate(() => {
        window.tasks = [];
        new PerformanceObserver((list) => {
          for (const entry of list.getEntries()) window.tasks.push([entry.startTime, entry.duration]);
        }).observe({ type: "longtask" });
        const entry = document.getElementById("entry");
        entry.addEventListener("paste", () => {
          window.pasted = [performance.now()];
        }, { capture: true });
        entry.addEventListener("paste", () => window.pasted.push(performance.now()));
      });
      await page.press("Control+V");
      await new Promise((resolve) => setTimeout(resolve, 3000));
      const { tasks, pasted, shown } = await page.evaluate(() => ({
        tasks: window.tasks, pasted: window.pasted,
        shown: document.getElementById("transcript").textContent.length,
      }));
      const [start, end] = pasted;
      const after = tasks.filter(([at, duration]) => at + duration < start || at > end).map(([, duration]) => duration);
      console.log(`10 MB of lines pasted: the paste's own task ${(end - start).toFixed(0)} ms, the longest after it in ` +
                  `3 s ${Math.max(0, ...after).toFixed(0)} ms, ${shown} characters shown`);
      assert.ok(shown > 10_000, "the lines are being answered");
      assert.deepEqual(after.filter((duration) => duration > 50), []);
    });
  });

  describe("long input", () => {
    test("a megabyte pasted on one line is taken as a terminal takes it and never holds the page", async (t) => {
      const page = await calculator(t, shared);
      await watchLongTasks(page);
      // Zeros at base entry: a table for each, as many as the bounded line holds.
      const line = "0 ".repeat(500_000);
      await copyToClipboard(page, line + "\n");
      await page.focus("#entry");
      await page.press("Control+V");
      const bounded = await terminal([line.slice(0, settings.RESIST_LINE_BYTES)]);
      // The page keeps painting while it works through the line, for at most
      // half a minute. The ending spans at most the last two blocks of the view.
      const gaps = await page.evaluate(async (ending) => {
        const transcript = document.getElementById("transcript");
        const shownEnd = () => (transcript.lastElementChild?.previousElementSibling?.textContent ?? "") +
          (transcript.lastElementChild?.textContent ?? "");
        const gaps = [];
        const started = performance.now();
        let last = started;
        while (!shownEnd().endsWith(ending) && last - started < 30_000) {
          await new Promise((resolve) => requestAnimationFrame(resolve));
          const now = performance.now();
          gaps.push(now - last);
          last = now;
        }
        return gaps;
      }, bounded.slice(-300));
      const shown = await view(page);
      assert.ok(bounded.endsWith(shown), "the view is the end of what a terminal shows for the bounded line");
      assert.ok(Math.max(...gaps) < 150, `a frame waited ${Math.max(...gaps).toFixed(0)} ms`);
      assert.deepEqual(await longTasks(page), []);
    });
  });
}, { only: ["chromium"] });

// The slow link, from a host that compresses, as the test server's own, and
// from one that does not: the page comes with its first prompt, ahead of its
// scripts and its module. Compressed, the prompt (as the page saw it come, or
// as its bytes went, whichever was first) is there at the first paint, at most
// 0.5 s in Chromium and 0.55 s in Firefox and WebKit; uncompressed, within
// 0.7 s (its 8 KB take 0.17 s, and Chromium may paint the heading above it a
// frame before).
const promptTargets = { chromium: 500, firefox: 550, webkit: 550 };
const uncompressedTarget = 700;

eachEngine((engine, shared) => {
  test("on a slow link the first prompt comes with the first paint, compressed or not", async (t) => {
    for (const compress of [true, false]) {
      const slow = await serve({ ...slowLink, compress });
      t.after(() => slow.close());
      const times = [];
      for (let n = 0; n < 5; ++n) times.push(await timeToFirstScreen(shared.browser, slow));
      const [paint, prompt] = [median(times.map((time) => time.paint)), median(times.map((time) => time.prompt))];
      const bytes = bytesToFirstPrompt();
      console.log(`${engine.name} at 50 KB/s and 400 ms, ${compress ? "brotli" : "uncompressed"}: first paint ` +
                  `${paint.toFixed(0)} ms, first prompt ${prompt.toFixed(0)} ms (medians of ` +
                  `${times.map((time) => `${time.prompt.toFixed(0)}/${time.paint.toFixed(0)}`).join(", ")}); ` +
                  `${bytes.plain} bytes of the page up to the prompt, ${bytes.brotli} in all with brotli`);
      for (const { paint: painted, prompt: came } of compress ? times : []) {
        assert.ok(came <= painted, `the first prompt at ${came.toFixed(0)} ms, the first paint at ${painted.toFixed(0)} ms`);
      }
      const target = compress ? promptTargets[engine.name] : uncompressedTarget;
      assert.ok(prompt <= target, `first prompt at ${prompt.toFixed(0)} ms`);
    }
  });
});
