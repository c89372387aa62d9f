// The page's service worker: the whole site is kept for offline play. Every request goes to the
// network first (the server answers an unchanged file with a 304, so this costs little), and what
// comes back refreshes the kept copy; without a network the kept copy answers. On install, every
// file the site lists in files.txt is kept at once, so one visit is enough to play offline.
"use strict";
const KEPT = "skirmish-site";

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(KEPT);
    const list = await (await fetch("files.txt", { cache: "no-cache" })).text();
    await cache.addAll(list.split("\n").filter((f) => f).map((f) => (f === "index.html" ? "./" : f)));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(KEPT);
    try {
      const response = await fetch(request, { cache: "no-cache" });
      if (response.ok) await cache.put(request, response.clone());
      return response;
    } catch (e) {
      const kept = await cache.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw e;
    }
  })());
});
