// The page's service worker: it keeps the page's files as this build made them,
// each checked against its content hash, so that the page opens and answers
// offline. A new build changes this file, so the browser installs the new
// worker on the next visit, and it replaces the old files at once.
"use strict";

// Each file of the page with the SHA-256 of its content, written in by the build.
const files = @RESIST_PAGE_FILES@;
const cacheName = "resist-@RESIST_PAGE_VERSION@";
const scope = new URL("./", self.location).pathname;

async function isOfThisBuild(name, response) {
  const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
  return [...digest].map((byte) => byte.toString(16).padStart(2, "0")).join("") === files[name];
}

// The file from the host, past the HTTP cache, which may still hold one of
// another build; null unless it is this build's.
async function fetchOfThisBuild(name) {
  const response = await fetch(name, { cache: "no-cache" });
  return response.ok && (await isOfThisBuild(name, response)) ? response : null;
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

// A kept file is checked each time it is served: one that was damaged in the
// cache is fetched again and kept anew, so the next load works.
async function serve(name, request) {
  const cache = await caches.open(cacheName);
  const kept = await cache.match(name);
  if (kept && (await isOfThisBuild(name, kept))) return kept;
  const fresh = await fetchOfThisBuild(name).catch(() => null);
  if (!fresh) return fetch(request);
  await cache.put(name, fresh.clone());
  return fresh;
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
