// The page's service worker: it keeps the page's files as this build made them,
// each checked against its content hash, so that the page opens and answers
// offline. A new build changes this file, so the browser installs the new
// worker on the next visit; it waits beside the old one until the page asks it
// to take charge (a page not touched yet asks at once) or no page of the old
// build is open.
"use strict";

// Each file of the page with the SHA-256 of its content, written in by the build
// as JSON.
const files = JSON.parse('@RESIST_PAGE_FILES@');
const scope = new URL("./", self.location).pathname;
// Each copy of the page on a host keeps a cache of its own: its name carries
// the worker's scope, and a worker deletes only its own scope's old caches. A
// blank ends the scope, which no path holds as it is (a URL writes it %20), so
// that no other copy's name begins as this copy's: /a/'s is not /a/-b/'s.
const cachePrefix = `resist ${scope} `;
const cacheName = cachePrefix + "@RESIST_PAGE_VERSION@";
// The names of 1.1's caches, "resist-<scope>-<version>", this scope's alone.
const earlierName = new RegExp(`^resist-${scope.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}-[0-9a-f]{16}$`);

async function isOfThisBuild(name, response) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
  return [...digest].map((byte) => byte.toString(16).padStart(2, "0")).join("") === files[name];
}

// The file as the browser's HTTP cache holds it, if it is this build's: after
// a first visit it holds what the page fetched, so that nothing is fetched
// twice. The page itself was fetched at its folder's address as often as at
// index.html.
async function cachedOfThisBuild(name) {
  for (const address of name === "index.html" ? ["./", name] : [name]) {
    const response = await fetch(address, { cache: "only-if-cached", mode: "same-origin" }).catch(() => null);
    if (response?.ok && (await isOfThisBuild(name, response))) return response;
  }
  return null;
}

// The file of this build, or null: from the HTTP cache, or else from the host,
// past the cache, which may hold one of another build. A host may redirect it
// (one that serves the page at its folder's address redirects index.html
// there): a navigation refuses a redirected response, so the worker keeps a
// fresh one with the same content.
async function fetchOfThisBuild(name) {
  const response = (await cachedOfThisBuild(name)) ?? (await fetch(name, { cache: "no-cache" }));
  if (!response.ok || !(await isOfThisBuild(name, response))) return null;
  if (!response.redirected) return response;
  return new Response(await response.arrayBuffer(), { status: 200, headers: response.headers });
}

// Every file or none: a cache that lacks one would not open the page offline.
self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    try {
      const responses = await Promise.all(Object.keys(files).map(async (name) => {
        const response = await fetchOfThisBuild(name);
        if (!response) throw new Error(`${name} is not the file of this build`);
        return [name, response];
      }));
      const cache = await caches.open(cacheName);
      await Promise.all(responses.map(([name, response]) => cache.put(name, response)));
    } catch (error) {
      await caches.delete(cacheName);
      throw error;
    }
  })());
});

// The page asks when the player has not touched it yet, or chose to.
self.addEventListener("message", (event) => {
  if (event.data === "take-charge") self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if ((name.startsWith(cachePrefix) || earlierName.test(name)) && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// What the page says where it can be neither served nor fetched: its kept copy
// is `lost` (the browser or the player cleared it) or damaged, and the host
// cannot be reached.
const offlineNotice = (lost) => `<!doctype html><html lang="ko"><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"><title>상태이상내성 계산기</title>
<p>상태이상내성 계산기를 열 수 없습니다. 저장해 둔 계산기가 ${lost ? "지워졌고" : "손상되었고"}, 지금은 인터넷에 연결되어
있지 않습니다. 인터넷에 연결된 상태에서 한 번 열면, 그다음부터는 연결 없이도 열립니다.</p>`;

// A kept file is checked each time it is served: one that was damaged in the
// cache is fetched again and kept anew, so the next load works.
async function serve(name, request) {
  const cache = await caches.open(cacheName);
  const kept = await cache.match(name);
  if (kept && (await isOfThisBuild(name, kept))) return kept;
  const fresh = await fetchOfThisBuild(name).catch(() => null);
  if (fresh) {
    await cache.put(name, fresh.clone());
    return fresh;
  }
  const answer = await fetch(request).catch(() => null);
  if (answer) return answer;
  if (name !== "index.html") return Response.error();
  return new Response(offlineNotice(!kept), { headers: { "content-type": "text/html; charset=utf-8" } });
}

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin || !url.pathname.startsWith(scope)) {
    return;
  }
  const name = url.pathname.slice(scope.length) || "index.html";
  if (!Object.hasOwn(files, name)) return;
  event.respondWith(serve(name, event.request));
});
