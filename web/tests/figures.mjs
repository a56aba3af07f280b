// Measures what a player sees of the page in Chromium, for web/README.md: the
// time from navigation to the first prompt on a fast and on a slow connection,
// from the submit to the painted answer over 10,000 entries of bench/script.py's
// mix, a restart after them, and the page's size. Not a test: nothing is judged.
//     RESIST_WEB_DIR=build/web node web/tests/figures.mjs
import { statSync } from "node:fs";
import { join } from "node:path";

import { enterAll, launch, median, pageFiles, serve, scriptEntries, site, timeRestart } from "./harness.mjs";

const ms = (value) => `${value.toFixed(1)} ms`;
const spread = (values) => `median ${ms(median(values))}, slowest ${ms(Math.max(...values))}`;

const browser = await launch();
const server = await serve();

// Notes when the first prompt is on the page, from the start of the navigation.
async function firstPrompt(page) {
  await page.waitForFunction(() => document.getElementById("transcript")?.textContent.endsWith("수치:"), null,
                             { polling: 5, timeout: 60_000 });
  return page.evaluate(() => performance.now());
}

// A first visit each time (a new profile), fast and slow; then visits again
// in one page, whose worker has the files.
const starts = { fast: [], slow: [], again: [] };
for (const speed of ["fast", "slow"]) {
  for (let n = 0; n < (speed === "fast" ? 10 : 3); ++n) {
    const context = await browser.newContext();
    const page = await context.newPage();
    if (speed === "slow") {
      const cdp = await context.newCDPSession(page);
      await cdp.send("Network.enable");
      await cdp.send("Network.emulateNetworkConditions", {
        offline: false, latency: 400, downloadThroughput: 50 * 1024, uploadThroughput: 50 * 1024,
      });
    }
    await page.goto(server.origin + "/", { waitUntil: "commit" });
    starts[speed].push(await firstPrompt(page));
    await context.close();
  }
}

const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
const page = await context.newPage();
await page.goto(server.origin + "/");
await firstPrompt(page);
await page.evaluate(() => navigator.serviceWorker.ready);
for (let n = 0; n < 10; ++n) {
  await page.goto(server.origin + "/", { waitUntil: "commit" });
  starts.again.push(await firstPrompt(page));
}
const entries = scriptEntries(10_000);
const first = await enterAll(page, entries.slice(0, 100));
await enterAll(page, entries.slice(100, 9_900), false);
const last = await enterAll(page, entries.slice(9_900));
const restarts = [];
for (let n = 0; n < 5; ++n) {
  if (n > 0) await enterAll(page, entries.slice(0, 2_000), false);
  restarts.push(await timeRestart(page));
}

const bytes = pageFiles.map((name) => [name, statSync(join(site, name)).size]);
console.log(`first prompt after navigation, first visit, fast: ${spread(starts.fast)} (10 loads)`);
console.log(`first prompt after navigation, first visit, 50 KB/s and 400 ms: ${spread(starts.slow)} (3 loads)`);
console.log(`first prompt after navigation, visiting again: ${spread(starts.again)} (10 loads)`);
console.log(`submit to painted answer, entries 1-100: ${spread(first)}`);
console.log(`submit to painted answer, entries 9,901-10,000: ${spread(last)}`);
console.log(`restart to the painted first prompt, after 10,000 entries and then 2,000 more each time: ${spread(restarts)}`);
console.log(`page: ${bytes.map(([name, size]) => `${name} ${size}`).join(", ")}; ` +
            `${bytes.reduce((sum, [, size]) => sum + size, 0)} bytes in all`);
await browser.close();
server.close();
