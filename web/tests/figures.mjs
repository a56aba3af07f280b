// Measures what a player sees of the page in Chromium, for web/README.md: the
// time from navigation to the first prompt on a fast and on a slow connection
// (from a host that compresses, 50 KB/s and 400 ms), from the Enter key to the painted answer as Event
// Timing reports it over 10,000 entries of bench/script.py's mix, a restart
// after them, and the page's size. Not a test: nothing is judged.
//     RESIST_WEB_DIR=build/web node web/tests/figures.mjs
import { readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

import { engines } from "./engines.mjs";
import { enterAll, firstPrompt, frames, median, pageFiles, ready, scriptEntries, serve, site, slowLink, timeRestart,
         timeToFirstScreen } from "./harness.mjs";

const ms = (value) => `${value.toFixed(1)} ms`;
const spread = (values) => `median ${ms(median(values))}, slowest ${ms(Math.max(...values))}`;

const browser = await engines.find((engine) => engine.name === "chromium").launch();
const server = await serve();
const slow = await serve({ ...slowLink });

// A first visit each time (a new profile), fast and slow; then visits again
// in one page, whose worker has the files.
const starts = { fast: [], slow: [], again: [] };
for (const [speed, host] of [["fast", server], ["slow", slow]]) {
  for (let n = 0; n < 10; ++n) starts[speed].push((await timeToFirstScreen(browser, host)).prompt);
}

const page = await browser.open(server.origin + "/");
await ready(page);
await page.evaluate(() => navigator.serviceWorker.ready);
for (let n = 0; n < 10; ++n) {
  await page.goto(server.origin + "/", { until: "commit" });
  starts.again.push(await firstPrompt(page));
}

// Event Timing: for each Enter, the time from the key to the next frame
// painted after its handlers, which shows the answer. It reports only what
// takes 16 ms or more, so the entries it leaves out painted sooner.
await page.evaluate(() => {
  window.painted = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (entry.name === "keydown") window.painted.push(entry.duration);
  }).observe({ type: "event", durationThreshold: 16 });
});
async function pressed(lines) {
  await page.evaluate(() => {
    window.painted = [];
  });
  for (const line of lines) {
    await page.evaluate((value) => {
      document.getElementById("entry").value = value;
    }, line);
    await page.press("Enter");
    // The next entry after the frame that showed this one.
    await frames(page);
  }
  await page.raw.waitForTimeout(200);
  const reported = await page.evaluate(() => window.painted);
  const all = [...reported, ...Array(lines.length - reported.length).fill(8)];
  return `${reported.length} of ${lines.length} at 16 ms or more; median ${median(all) < 16 ? "under 16" : median(all)} ms, ` +
         `slowest ${Math.max(...all)} ms`;
}
const entries = scriptEntries(10_000);
await page.focus("#entry");
const firstPainted = await pressed(entries.slice(0, 100));
await enterAll(page, entries.slice(100, 9_900), false);
const lastPainted = await pressed(entries.slice(9_900));
const restarts = [];
for (let n = 0; n < 5; ++n) {
  if (n > 0) await enterAll(page, entries.slice(0, 2_000), false);
  restarts.push(await timeRestart(page));
}

const bytes = pageFiles.map((name) => [name, statSync(join(site, name)).size]);
const gzipped = pageFiles.reduce((sum, name) => sum + gzipSync(readFileSync(join(site, name)), { level: 9 }).length, 0);
console.log(`first prompt after navigation, first visit, fast: ${spread(starts.fast)} (10 loads)`);
console.log(`first prompt after navigation, first visit, 50 KB/s and 400 ms: ${spread(starts.slow)} (10 loads)`);
console.log(`first prompt after navigation, visiting again: ${spread(starts.again)} (10 loads)`);
console.log(`Enter to painted answer, entries 1-100: ${firstPainted}`);
console.log(`Enter to painted answer, entries 9,901-10,000: ${lastPainted}`);
console.log(`restart to the painted first prompt, after 10,000 entries and then 2,000 more each time: ${spread(restarts)}`);
console.log(`page: ${bytes.map(([name, size]) => `${name} ${size}`).join(", ")}; ` +
            `${bytes.reduce((sum, [, size]) => sum + size, 0)} bytes in all, ${gzipped} gzipped`);
await page.close();
await browser.close();
server.close();
slow.close();
