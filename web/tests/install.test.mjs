// The page as an installed app, in each engine: a worker that answers offline
// from the files of this build, heals a damaged cache, leaves nothing behind
// when it cannot install, and gives way to a new build on the next visit; and a
// manifest with its icons that Chromium finds installable.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { eachEngine, launchChromiumWithProfile } from "./engines.mjs";
import { openCalculator, ready, serve, site, terminal, typeLine, view, workerFiles } from "./harness.mjs";

// Waits until the page's worker has taken charge of it.
const controlled = (page) => page.evaluate(async () => {
  await navigator.serviceWorker.ready;
  if (!navigator.serviceWorker.controller) {
    await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
  }
  return true;
});

// A page served from `folder` (see serve) whose worker has taken charge of it.
async function installed(t, shared, folder = site) {
  const server = await serve({ folder });
  t.after(() => server.close());
  const page = await openCalculator(t, shared.browser, server.origin + "/");
  await controlled(page);
  return { page, server };
}

// A copy of the built page in a folder of its own, without the compressed twins,
// which would outlive a change to the files they were made from.
function copyOfSite(t) {
  const folder = mkdtempSync(join(tmpdir(), "resist-site-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  cpSync(site, folder, { recursive: true });
  for (const name of readdirSync(folder)) if (/\.(gz|br)$/.test(name)) rmSync(join(folder, name));
  return folder;
}

eachEngine((engine, shared) => {
  describe("offline", () => {
    test("a reload without a network still opens the page, and it answers", async (t) => {
      const { page, server } = await installed(t, shared);
      server.close();
      await page.reload();
      await ready(page);
      const expected = terminal(["100", "10"]);
      await typeLine(page, "100", 0);
      await typeLine(page, "10", expected.length);
      assert.equal(await view(page), expected);
    });

    test("a file damaged in the cache is fetched again, and the next load answers", async (t) => {
      const { page } = await installed(t, shared);
      // core.js cut short where the cache keeps it, as a full disk or an
      // interrupted write leaves it.
      await page.evaluate(async () => {
        const [name] = (await caches.keys()).filter((key) => key.startsWith("resist-"));
        const cache = await caches.open(name);
        const text = await (await cache.match("core.js")).text();
        await cache.put("core.js", new Response(text.slice(0, 1000), { headers: { "content-type": "text/javascript" } }));
      });
      await page.reload();
      await ready(page);
      await typeLine(page, "100", terminal(["100"]).length);
      assert.equal(await view(page), terminal(["100"]));
      const kept = await page.evaluate(async () => {
        const [name] = (await caches.keys()).filter((key) => key.startsWith("resist-"));
        return (await (await caches.open(name)).match("core.js")).text().then((text) => text.length);
      });
      assert.equal(kept, readFileSync(join(site, "core.js"), "utf8").length, "the cache holds the whole file again");
    });

    test("a worker that cannot install leaves no cache behind", async (t) => {
      const server = await serve({ refuse: ["icon-512.png"] });
      t.after(() => server.close());
      const page = await openCalculator(t, shared.browser, server.origin + "/");
      // The page's own registration, joined: its worker ends as redundant.
      const state = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.register("sw.js");
        const worker = registration.installing ?? registration.waiting ?? registration.active;
        const settled = () => worker.state === "redundant" || worker.state === "activated";
        if (!settled()) {
          await new Promise((resolve) => worker.addEventListener("statechange", () => settled() && resolve()));
        }
        return { worker: worker.state, caches: (await caches.keys()).filter((key) => key.startsWith("resist-")) };
      });
      assert.deepEqual(state, { worker: "redundant", caches: [] });
    });

    test("a new build replaces the old one on the next visit", async (t) => {
      // Two builds of the page that differ in their heading, each with its worker.
      const [old, next] = [copyOfSite(t), copyOfSite(t)];
      const index = join(next, "index.html");
      writeFileSync(index, readFileSync(index, "utf8").replace("<h1>상태이상내성 계산기</h1>", "<h1>새 빌드</h1>"));
      const source = fileURLToPath(new URL("..", import.meta.url));
      execFileSync(process.env.CMAKE_COMMAND ?? "cmake", [
        `-DTEMPLATE=${join(source, "sw.js")}`, `-DSITE=${next}`, `-DOUTPUT=${join(next, "sw.js")}`,
        `-DFILES=${Object.keys(workerFiles()).join(";")}`, "-P", join(source, "service_worker.cmake")]);

      // One host, whose files are the old build's until the new one is put there.
      let folder = old;
      const { page } = await installed(t, shared, () => folder);
      assert.equal(await page.evaluate(() => document.querySelector("h1").textContent), "상태이상내성 계산기");

      folder = next;
      await page.reload();
      // The visit finds the new worker, which takes the new files; the page, not
      // yet used, starts again with them.
      await page.waitFor(() => document.querySelector("h1")?.textContent === "새 빌드", undefined, 20_000);
      await ready(page);
      await page.reload();
      assert.equal(await page.evaluate(() => document.querySelector("h1").textContent), "새 빌드");
    });

    test("a page in use is not reloaded under the player when a new build arrives", async (t) => {
      const { page } = await installed(t, shared);
      const expected = terminal(["100"]);
      await typeLine(page, "100", expected.length);
      // What the page does when a new worker takes charge: nothing, once it has been used.
      await page.evaluate(() => navigator.serviceWorker.dispatchEvent(new Event("controllerchange")));
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(await view(page), expected);
    });
  });
});

// The width and height of a PNG image, from its header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString("latin1"), "PNG");
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

describe("installable", () => {
  test("the manifest is Korean, with an id, icons of 192 and 512 pixels, a maskable one, and the page's colours",
       () => {
    const manifest = JSON.parse(readFileSync(join(site, "manifest.webmanifest"), "utf8"));
    assert.deepEqual([manifest.lang, manifest.id, manifest.start_url], ["ko", "./", "./"]);
    const icons = manifest.icons.filter((icon) => icon.type === "image/png").map(
      (icon) => [icon.sizes, icon.purpose ?? "any", pngSize(readFileSync(join(site, icon.src))).join("x")]);
    assert.deepEqual(icons, [["192x192", "any", "192x192"], ["512x512", "any", "512x512"],
                             ["512x512", "maskable", "512x512"]]);
    // The installed app's colours are the light page's: its bar and its ground.
    const html = readFileSync(join(site, "index.html"), "utf8");
    const light = html.match(/<meta name="theme-color" content="([^"]+)" media="\(prefers-color-scheme: light\)">/)[1];
    const page = readFileSync(join(site, "style.css"), "utf8").match(/--page: ?(#[0-9a-f]+)/)[1];
    assert.deepEqual([manifest.theme_color, manifest.background_color], [light, page]);
  });

  // Only Chromium says whether a page can be installed (CDP).
  test("Chromium finds no installability error", async (t) => {
    const profile = mkdtempSync(join(tmpdir(), "resist-profile-"));
    t.after(() => rmSync(profile, { recursive: true, force: true }));
    // A browser with a profile, as a person's is: a private window cannot install.
    const context = await launchChromiumWithProfile(profile);
    t.after(() => context.close());
    const server = await serve();
    t.after(() => server.close());
    const page = await context.newPage();
    await page.goto(server.origin + "/");
    await page.waitForFunction(() => document.getElementById("console").dataset.core === "ready");
    await page.evaluate(() => navigator.serviceWorker.ready);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
  });
});
