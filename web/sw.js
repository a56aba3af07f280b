// The page's service worker: it keeps the page's files as this build made them,
// each checked against its content hash, so that the page opens and answers
// offline. A new build changes this file, so the browser installs the new
// worker on the next visit, and it replaces the old files at once.
"use strict";

// Each file of the page with the SHA-256 of its content, written in by the build.
const files = @RESIST_PAGE_FILES@;
const cacheName = "resist-@RESIST_PAGE_VERSION@";
const scope = new URL("./", self.location).pathname;

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", buffer));
  return [...digest].map((byte) => byte.toString(16).padStart(2, "0")).join("");
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    for (const [name, hash] of Object.entries(files)) {
      // Past the HTTP cache, which may still hold a file of another build.
      const response = await fetch(name, { cache: "no-cache" });
      if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
      if (await sha256(await response.clone().arrayBuffer()) !== hash) {
        throw new Error(`${name} is not the file of this build`);
      }
      await cache.put(name, response);
    }
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("resist-") && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin || !url.pathname.startsWith(scope)) {
    return;
  }
  const name = url.pathname.slice(scope.length) || "index.html";
  if (!Object.hasOwn(files, name)) return;
  event.respondWith((async () => (await caches.match(name, { cacheName })) ?? fetch(event.request))());
});
