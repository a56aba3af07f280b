// The page as an installed app: a manifest with its icons that Chromium finds
// installable, a worker that answers offline from the files of this build, and
// a new build that replaces the old one on the next visit.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { fileURLToPath } from "node:url";

import { launch, launchWithProfile, open, pageFiles, ready, serve, site, terminal, typeLine, view } from "./harness.mjs";

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// A page served from `folder` (see serve) whose worker has taken charge of it,
// opened in `where` (see open).
async function installed(t, folder = site, where = browser) {
  const server = await serve(folder);
  t.after(() => server.close());
  const opened = await open(where, server.origin + "/");
  t.after(() => opened.close());
  await opened.page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
    }
  });
  return { ...opened, server };
}

// The width and height of a PNG image, from its header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(1, 4).toString("latin1"), "PNG");
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

describe("installable", () => {
  test("has a Korean manifest with 192 and 512 pixel icons, and Chromium finds no installability error", async (t) => {
    const profile = mkdtempSync(join(tmpdir(), "resist-profile-"));
    t.after(() => rmSync(profile, { recursive: true, force: true }));
    const { context, page, problems } = await installed(t, site, await launchWithProfile(profile));
    const manifest = JSON.parse(readFileSync(join(site, "manifest.webmanifest"), "utf8"));
    assert.equal(manifest.lang, "ko");
    assert.ok(manifest.name && manifest.short_name && manifest.theme_color && manifest.background_color);
    const sizes = manifest.icons.filter((icon) => icon.type === "image/png").map(
      (icon) => [icon.sizes, pngSize(readFileSync(join(site, icon.src))).join("x")]);
    assert.deepEqual(sizes, [["192x192", "192x192"], ["512x512", "512x512"]]);

    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    assert.deepEqual(problems, []);
  });
});

describe("offline", () => {
  test("a reload without a network still opens the page, and it answers", async (t) => {
    const { context, page } = await installed(t);
    await context.setOffline(true);
    await page.reload();
    await ready(page);
    const expected = terminal(["100", "10"]);
    await typeLine(page, "100", 0);
    await typeLine(page, "10", expected.length);
    assert.equal(await view(page), expected);
  });

  test("a new build replaces the old one on the next visit", async (t) => {
    // Two builds of the page that differ in their heading, each with its worker.
    const work = mkdtempSync(join(tmpdir(), "resist-builds-"));
    t.after(() => rmSync(work, { recursive: true, force: true }));
    const [old, next] = [join(work, "old"), join(work, "new")];
    cpSync(site, old, { recursive: true });
    cpSync(site, next, { recursive: true });
    const index = join(next, "index.html");
    writeFileSync(index, readFileSync(index, "utf8").replace("<h1>상태이상내성 계산기</h1>", "<h1>새 빌드</h1>"));
    const source = fileURLToPath(new URL("..", import.meta.url));
    execFileSync(process.env.CMAKE_COMMAND ?? "cmake", [
      `-DTEMPLATE=${join(source, "sw.js")}`, `-DSITE=${next}`, `-DOUTPUT=${join(next, "sw.js")}`,
      `-DFILES=${pageFiles.filter((name) => name !== "sw.js").join(";")}`,
      "-P", join(source, "service_worker.cmake")]);

    // One host, whose files are the old build's until the new one is put there.
    let folder = old;
    const { page } = await installed(t, () => folder);
    assert.equal(await page.locator("h1").textContent(), "상태이상내성 계산기");

    folder = next;
    await page.reload();
    // The visit finds the new worker, which takes the new files; the page, not
    // yet used, starts again with them.
    await page.waitForFunction(() => document.querySelector("h1").textContent === "새 빌드", null, { timeout: 20_000 });
    await ready(page);
    await page.reload();
    assert.equal(await page.locator("h1").textContent(), "새 빌드");
  });

  test("a page in use is not reloaded under the player when a new build arrives", async (t) => {
    const { page } = await installed(t);
    const expected = terminal(["100"]);
    await typeLine(page, "100", expected.length);
    // What the page does when a new worker takes charge: nothing, once it has been used.
    await page.evaluate(() => navigator.serviceWorker.dispatchEvent(new Event("controllerchange")));
    await page.waitForTimeout(300);
    assert.equal(await view(page), expected);
  });
});
