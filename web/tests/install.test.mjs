// The page as an installed app, in each engine: a worker that answers offline
// from the files of this build, whatever the host redirects, beside another
// copy of the page on the same host; that heals a damaged cache, leaves nothing
// behind when it cannot install, and gives way to a new build without a reload
// under the player; and a manifest with its icons that Chromium finds
// installable.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";

import { serviceWorker } from "../build/worker.mjs";
import { eachEngine, launchChromiumWithProfile } from "./engines.mjs";
import { answered, openCalculator, ready, serve, site, terminal, typeLine, view, workerFiles } from "./harness.mjs";

// Waits until the page's worker has taken charge of it; fails within 15 s
// where it does not (a worker that cannot install, say), saying how far the
// page's workers got.
const controlled = (page) => page.evaluate(async () => {
  const inCharge = (async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((resolve) => navigator.serviceWorker.addEventListener("controllerchange", resolve));
    }
    return true;
  })();
  if (await Promise.race([inCharge, new Promise((resolve) => setTimeout(resolve, 15_000, false))])) return true;
  const registration = await navigator.serviceWorker.getRegistration();
  const workers = registration
    ? ["installing", "waiting", "active"].map((kind) => `${kind}: ${registration[kind]?.state ?? "none"}`).join(", ")
    : "not even registered";
  throw new Error(`no worker took charge of the page within 15 s (${workers}); ` +
                  "one that cannot keep every file of this build does not install");
});

// A page served as `options` say (see serve) whose worker has taken charge of it.
async function installed(t, shared, options = {}, path = "/") {
  const server = await serve(options);
  t.after(() => server.close());
  const page = await openCalculator(t, shared.browser, server.origin + path);
  await controlled(page);
  return { page, server };
}

// A copy of the built page in a folder of its own, without the compressed twins,
// which would outlive a change to the files they were made from; `heading`, if
// given, makes it another build, with its own worker, and so does
// `updateSeconds`, how often the page left open asks for a new build.
function copyOfSite(t, heading = null, updateSeconds = null) {
  const folder = mkdtempSync(join(tmpdir(), "resist-site-"));
  t.after(() => rmSync(folder, { recursive: true, force: true }));
  cpSync(site, folder, { recursive: true });
  for (const name of readdirSync(folder)) if (/\.(gz|br)$/.test(name)) rmSync(join(folder, name));
  if (heading || updateSeconds) {
    const index = join(folder, "index.html");
    let text = readFileSync(index, "utf8");
    if (heading) text = text.replace("<h1>상태이상내성 계산기</h1>", `<h1>${heading}</h1>`);
    if (updateSeconds) text = text.replace(/data-update-seconds="\d+"/, `data-update-seconds="${updateSeconds}"`);
    writeFileSync(index, text);
    writeFileSync(join(folder, "sw.js"), serviceWorker(folder, Object.keys(workerFiles())));
  }
  return folder;
}

const heading = (page) => page.evaluate(() => document.querySelector("h1")?.textContent);

// Damages the page where its cache keeps it: cut short, as a full disk or an
// interrupted write leaves it; or, `lost`, takes it out, as a browser clearing
// storage does.
const damage = (page, lost = false) => page.evaluate(async (lost) => {
  const [cacheName] = (await caches.keys()).filter((key) => key.startsWith("resist "));
  const cache = await caches.open(cacheName);
  if (lost) {
    await cache.delete("index.html");
    return;
  }
  const text = await (await cache.match("index.html")).text();
  await cache.put("index.html", new Response(text.slice(0, 1000), { headers: { "content-type": "text/html" } }));
}, lost);

eachEngine((engine, shared) => {
  describe("offline", () => {
    test("a reload without a network still opens the page, and it answers", async (t) => {
      const { page, server } = await installed(t, shared);
      server.close();
      await page.reload();
      await ready(page);
      const expected = await terminal(["100", "10"]);
      await typeLine(page, "100", 0);
      await typeLine(page, "10", expected.length);
      assert.equal(await view(page), expected);
    });

    // Hosts that serve the page at its folder's address redirect index.html
    // there, and others the reverse; a navigation refuses a redirected response.
    for (const [host, redirects] of [["/index.html to /", { "/index.html": "/" }],
                                     ["/ to /index.html", { "/": "/index.html" }]]) {
      test(`from a host that redirects ${host}, a return visit opens the page, online and offline`, async (t) => {
        const { page, server } = await installed(t, shared, { redirects });
        await page.reload();
        await ready(page);
        server.close();
        await page.reload();
        await ready(page);
        await typeLine(page, "100", (await terminal(["100"])).length);
        assert.equal(await view(page), await terminal(["100"]));
      });
    }

    test("a first visit says when the page opens offline, until the next line; a return visit does not", async (t) => {
      const { page } = await installed(t, shared);
      const status = () => page.evaluate(() => document.getElementById("status").textContent);
      await page.waitFor(() => /인터넷에 연결되지 않아도/.test(document.getElementById("status").textContent));
      await typeLine(page, "100", (await terminal(["100"])).length);
      assert.equal(await status(), "");
      await page.reload();
      await ready(page);
      await new Promise((resolve) => setTimeout(resolve, 1000));
      assert.equal(await status(), "");
    });

    // WebKit's worker has an HTTP cache apart from its page's, and fetches again.
    const cacheApart = engine.name === "webkit" && "WebKit's worker does not reach its page's HTTP cache";
    test("a first visit fetches each file once: the worker keeps what the page fetched", { skip: cacheApart },
         async (t) => {
      const { server } = await installed(t, shared);
      const twice = Object.entries(server.requested).filter(([, times]) => times > 1);
      assert.deepEqual(twice, [], "files asked for more than once");
    });

    // The folder's address without its slash is outside the worker's reach:
    // offline, only the browser's HTTP cache can hold the host's redirect,
    // which Firefox keeps only where the host says for how long (nginx's own
    // says nothing), and WebKit does not follow offline.
    const keptRedirects = engine.name === "webkit" && "WebKit follows no kept redirect offline";
    test("at the folder's address without its slash, a redirect kept for a day, the page opens offline",
         { skip: keptRedirects }, async (t) => {
      const redirects = { "/a": { location: "/a/", status: 301, cache: "max-age=86400" } };
      const { page, server } = await installed(t, shared, { copies: { "/a/": site }, redirects }, "/a");
      server.close();
      await page.goto(server.origin + "/a");
      await ready(page);
      assert.equal(await page.evaluate(() => location.pathname), "/a/");
    });

    test("two copies of the page on one host each keep their files", async (t) => {
      // The second inside the first one's folder: the first one's worker sees
      // its first visit.
      const [first, second] = [copyOfSite(t, "첫 사본"), copyOfSite(t, "둘째 사본")];
      const { page, server } = await installed(t, shared, { copies: { "/a/": first, "/a/b/": second } }, "/a/");
      await page.goto(server.origin + "/a/b/");
      await ready(page);
      assert.equal(await heading(page), "둘째 사본", "/a/b/ at its first visit");
      // Its own worker takes over from the first one's, with no reload: it is
      // no new build of the page there.
      await page.evaluate(() => {
        window.stayed = true;
      });
      await page.waitFor(() => navigator.serviceWorker.controller?.scriptURL === new URL("sw.js", location.href).href,
                         undefined, 10_000);
      await new Promise((resolve) => setTimeout(resolve, 500));
      assert.equal(await page.evaluate(() => window.stayed), true, "/a/b/ taken over without a reload");
      server.close();
      for (const [path, expected] of [["/a/", "첫 사본"], ["/a/b/", "둘째 사본"]]) {
        await page.goto(server.origin + path);
        await ready(page);
        assert.equal(await heading(page), expected, `${path} offline`);
      }
    });

    test("a copy in a folder that begins with a dash keeps its files when the copy above it updates", async (t) => {
      const [first, second, newer] = [copyOfSite(t, "첫 사본"), copyOfSite(t, "둘째 사본"), copyOfSite(t, "새 첫 사본")];
      let above = first;
      const { page, server } = await installed(t, shared, { copies: { "/a/": () => above, "/a/-b/": second } },
                                               "/a/-b/");
      await page.goto(server.origin + "/a/");
      await ready(page);
      await controlled(page);
      // The copy above gets a new build, which its untouched page takes at once.
      above = newer;
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => registration.update()));
      await page.waitFor(() => document.querySelector("h1")?.textContent === "새 첫 사본", undefined, 20_000);
      await controlled(page);
      server.close();
      await page.goto(server.origin + "/a/-b/");
      await ready(page);
      assert.equal(await heading(page), "둘째 사본", "/a/-b/ offline");
    });

    test("a page damaged in the cache is fetched again, and the next load answers", async (t) => {
      const { page } = await installed(t, shared);
      await damage(page);
      await page.reload();
      await ready(page);
      await typeLine(page, "100", (await terminal(["100"])).length);
      assert.equal(await view(page), await terminal(["100"]));
      const kept = await page.evaluate(async () => {
        const [name] = (await caches.keys()).filter((key) => key.startsWith("resist "));
        return (await (await (await caches.open(name)).match("index.html")).arrayBuffer()).byteLength;
      });
      assert.equal(kept, readFileSync(join(site, "index.html")).length, "the cache holds the whole page again");
    });

    for (const [how, lost, said] of [["damaged", false, "손상되었고"], ["lost", true, "지워졌고"]]) {
      // From a host that lets the browser keep nothing: its HTTP cache would heal the copy.
      test(`a page ${how} in the cache while offline says so, and that it must be opened once online`, async (t) => {
        const { page, server } = await installed(t, shared, { cacheControl: "no-store" });
        await damage(page, lost);
        server.close();
        await page.reload();
        await page.waitFor(() => /인터넷에 연결된 상태에서 한 번 열면/.test(document.body?.textContent ?? ""));
        const notice = await page.evaluate(() => [document.documentElement.lang, document.body.textContent]);
        assert.equal(notice[0], "ko");
        assert.ok(notice[1].includes(`저장해 둔 계산기가 ${said},`), notice[1]);
      });
    }

    // A file the host has lost fails the install before the worker opens its
    // cache; one the cache refuses (Vary: *), after it holds the others.
    for (const [why, host] of [["a file lost", { refuse: ["icon-512.png"] }],
                               ["a file the cache refuses", { headers: { "icon-512.png": { vary: "*" } } }]]) {
      test(`a worker that cannot install leaves no cache behind (${why})`, async (t) => {
        const server = await serve(host);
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
          return { worker: worker.state, caches: (await caches.keys()).filter((key) => key.startsWith("resist ")) };
        });
        assert.deepEqual(state, { worker: "redundant", caches: [] });
      });
    }
  });

  describe("updates", () => {
    // A host may let browsers keep its files for an hour: the worker still takes
    // the new build's, past the browser's cache.
    for (const cacheControl of ["no-cache", "max-age=3600"]) {
      test(`a page not touched yet takes a new build at once, from a host that says ${cacheControl}`, async (t) => {
        // One host, whose files are the old build's until the new one is put there.
        const [old, next] = [copyOfSite(t), copyOfSite(t, "새 빌드")];
        let folder = old;
        const { page } = await installed(t, shared, { folder: () => folder, cacheControl });
        assert.equal(await heading(page), "상태이상내성 계산기");

        folder = next;
        await page.reload();
        // The visit finds the new worker, which takes the new files; the page, not
        // yet touched, starts again with them.
        await page.waitFor(() => document.querySelector("h1")?.textContent === "새 빌드", undefined, 20_000);
        await ready(page);
        await page.reload();
        assert.equal(await heading(page), "새 빌드");
      });
    }

    // WebKit, its page busy, may name a first visit's worker as the page's
    // before it tells the page that the worker has installed: here every engine
    // is made to answer so. Untouched, the page must not reload; touched, it
    // must not offer a new version.
    for (const touched of [false, true]) {
      test(`a first visit's own worker is no new build (${touched ? "touched" : "not touched"})`, async (t) => {
        const server = await serve({ hold: ["icon-512.png"] });
        t.after(() => server.close());
        const page = await openCalculator(t, shared.browser, server.origin + "/");
        await page.evaluate(async () => {
          let registration;
          while (!(registration = await navigator.serviceWorker.getRegistration())?.installing) {
            await new Promise((resolve) => setTimeout(resolve, 20));
          }
          const worker = registration.installing;
          const own = Object.getOwnPropertyDescriptor(ServiceWorkerContainer.prototype, "controller").get;
          Object.defineProperty(ServiceWorkerContainer.prototype, "controller", {
            get() {
              return own.call(this) ?? (["installing", "redundant"].includes(worker.state) ? null : worker);
            },
          });
          window.stayed = true;
        });
        if (touched) {
          await page.focus("#entry");
          await page.type("12");
        }
        server.release();
        await controlled(page);
        await new Promise((resolve) => setTimeout(resolve, 1000));
        assert.deepEqual(await page.evaluate(() => [window.stayed, document.getElementById("entry").value,
                                                    /새 버전/.test(document.getElementById("status").textContent)]),
                         [true, touched ? "12" : "", false]);
      });
    }

    // A host may let browsers keep each file for an hour: the worker's own
    // update check asks the host all the same.
    test("a new build is found on a host whose files may be kept an hour", async (t) => {
      const [old, next] = [copyOfSite(t), copyOfSite(t, "새 빌드")];
      let folder = old;
      const { page } = await installed(t, shared, { folder: () => folder, cacheControl: "max-age=3600" });
      folder = next;
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => registration.update()));
      await page.waitFor(() => document.querySelector("h1")?.textContent === "새 빌드", undefined, 20_000);
    });

    // The page left open asks for a new build by itself, here every 3 s (the
    // build's fact says how often), and finds it; the test asks nothing.
    test("a page left open finds a new build by itself within its interval", async (t) => {
      const checkEvery = 3;
      const [old, next] = [copyOfSite(t, null, checkEvery), copyOfSite(t, "새 빌드", checkEvery)];
      let folder = old;
      const { page, server } = await installed(t, shared, { folder: () => folder });
      await typeLine(page, "100", (await terminal(["100"])).length);
      const asked = server.requested["sw.js"];
      folder = next;
      const deployed = Date.now();
      await page.waitFor(() => /새 버전이 준비/.test(document.getElementById("status").textContent), undefined,
                         checkEvery * 1000 + 10_000);
      assert.ok(server.requested["sw.js"] > asked, "the page asked the host for the worker");
      assert.ok(Date.now() - deployed < checkEvery * 1000 + 10_000);
      assert.equal(await heading(page), "상태이상내성 계산기", "no reload under the player");
    });

    // A new build comes while the page is open, or while it loads, with digits
    // typed and not yet entered: the page stays as it is, says that a new
    // version is ready, and starts it when the player asks, with the dialogue
    // it had. Open, the page has just been restarted: the offer and the undo
    // stand together, each with its button, and the undo still works.
    for (const when of ["open", "loading"]) {
      test(`a build deployed while the page is ${when} waits for the player`, async (t) => {
        const [old, next] = [copyOfSite(t), copyOfSite(t, "새 빌드")];
        let folder = old;
        // The new worker's install waits until the digits are typed.
        let holding = false;
        const { page, server } = await installed(t, shared, {
          folder: () => folder, hold: (name) => holding && name === "icon-maskable.png" });
        folder = next;
        holding = true;
        if (when === "open") {
          await typeLine(page, "100", (await terminal(["100"])).length);
          await typeLine(page, "10", (await terminal(["100", "10"])).length);
          await page.click("#restart");
          await page.waitFor(() => /되돌리기/.test(document.getElementById("status").textContent));
          await page.focus("#entry");
          await page.type("12");
          await page.evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => {
            registration.update();
          }));
        } else {
          // The old document may still answer for a moment after the commit.
          await page.evaluate(() => {
            window.before = true;
          });
          await page.goto(server.origin + "/", { until: "commit" });
          await page.waitFor(() => !window.before && document.documentElement.classList.contains("live"));
          await page.focus("#entry");
          await page.type("12");
        }
        await page.evaluate(() => {
          window.stayed = true;
        });
        server.release();
        await page.waitFor(() => /새 버전이 준비/.test(document.getElementById("status").textContent),
                           undefined, 20_000);
        await new Promise((resolve) => setTimeout(resolve, 500));
        assert.deepEqual(await page.evaluate(() => [window.stayed, document.getElementById("entry").value,
                                                    document.querySelector("h1").textContent]),
                         [true, "12", "상태이상내성 계산기"], "no reload under the player");
        const buttons = () => page.evaluate(() => [...document.querySelectorAll("#status .status-action")]
          .map((button) => button.textContent));
        let dialogue = await terminal([]);
        if (when === "open") {
          assert.deepEqual(await buttons(), ["새 버전으로 시작", "되돌리기"]);
          await page.click("#status .status-note:last-child .status-action");
          dialogue = await terminal(["100", "10"]);
          await answered(page, dialogue.length);
          assert.equal(await view(page), dialogue);
          assert.equal(await page.evaluate(() => document.activeElement?.id), "entry", "the focus stays in the input");
          assert.deepEqual(await buttons(), ["새 버전으로 시작"]);
        }
        await page.click("#status .status-action");
        await page.waitFor(() => document.querySelector("h1")?.textContent === "새 빌드", undefined, 20_000);
        await ready(page);
        await answered(page, dialogue.length);
        assert.equal(await view(page), dialogue, "the new version brings the dialogue back");
      });
    }

    test("a link opened after a deploy comes up whole in the new build", async (t) => {
      const [old, next] = [copyOfSite(t), copyOfSite(t, "새 빌드")];
      let folder = old;
      const { page, server } = await installed(t, shared, { folder: () => folder });
      folder = next;
      // Past the address's first 50 writes, which a link's own lines need none of.
      const lines = Array.from({ length: 60 }, (_, k) => String(k % 10));
      const link = "#lines=" + lines.join(",");
      await page.goto(server.origin + "/" + link);
      // As a browser checks for the worker's update at a navigation, at once.
      await page.evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => registration.update()));
      await page.waitFor(() => document.querySelector("h1")?.textContent === "새 빌드", undefined, 20_000);
      await ready(page);
      const expected = await terminal(lines);
      await answered(page, expected.length);
      assert.equal(await view(page), expected);
      assert.equal(await page.evaluate(() => location.hash), link);
    });

    // Two tabs of the page: the one that has not been touched takes a new build
    // at once, and so the other's offer finds it taken; its button starts it all
    // the same. (WebKitWebDriver drives one tab at a time.)
    test("the update's button works when another tab took the update", { skip: engine.name === "webkit" },
         async (t) => {
      const [old, next] = [copyOfSite(t), copyOfSite(t, "새 빌드")];
      let folder = old;
      const { page, server } = await installed(t, shared, { folder: () => folder });
      await typeLine(page, "100", (await terminal(["100"])).length);
      folder = next;
      const other = await page.tab(server.origin + "/");
      t.after(() => other.close());
      await other.waitFor(() => document.querySelector("h1")?.textContent === "새 빌드", undefined, 20_000);
      await page.waitFor(() => /새 버전이 준비/.test(document.getElementById("status").textContent), undefined, 20_000);
      await page.click("#status .status-action");
      await page.waitFor(() => document.querySelector("h1")?.textContent === "새 빌드", undefined, 20_000);
      await ready(page);
      await answered(page, (await terminal(["100"])).length);
      assert.equal(await view(page), await terminal(["100"]));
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
    const page = html.match(/--page: ?(#[0-9a-f]+)/)[1];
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
