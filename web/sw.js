// The page's service worker: the whole site is kept for offline play. Every request goes to the
// network (the server answers an unchanged file with a 304, so this costs little), and what
// comes back refreshes the kept copy; the kept copy answers when there is no network, or when
// the network has said nothing for a moment (a connection that hangs), and the network's answer,
// whenever it comes, is kept for the next visit. On install, every file the site lists in
// files.txt is kept at once, so one visit is enough to play offline.
"use strict";
const KEPT = "skirmish-site";

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(KEPT);
    const list = await (await fetch("files.txt", { cache: "no-cache" })).text();
    // What the visit has loaded comes from the browser's cache (each was checked as it came), so
    // a first visit fetches each file once; the page itself is asked for again (it may have come
    // with a query), an unchanged one costing a 304.
    await cache.addAll(list.split("\n").filter((f) => f).map((f) => (f === "index.html"
      ? new Request("./", { cache: "no-cache" }) : new Request(f, { cache: "force-cache" }))));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

const PATIENCE_MS = 3000;  // how long the network may take before the kept copy answers
const HUNG_MS = 30000;     // once it has taken that long, the kept copy answers at once for this long
let hungAt = -Infinity;

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(KEPT);
    const network = fetch(request, { cache: "no-cache" });
    // Kept as it comes (copied before the page reads it), after this answer too.
    event.waitUntil(network.then((r) => (r.ok ? cache.put(request, r.clone()) : null)).catch(() => { /* offline */ }));
    let timer = null;
    const hung = Date.now() - hungAt < HUNG_MS;
    const patience = new Promise((resolve) => { timer = setTimeout(resolve, hung ? 0 : PATIENCE_MS); });
    try {
      const first = await Promise.race([network, patience]);
      if (first) return first;
    } catch (e) {
      const kept = await cache.match(request, { ignoreSearch: true });
      if (kept) return kept;
      throw e;
    } finally {
      clearTimeout(timer);
    }
    // The network is slow to answer: the kept copy, else whatever the network says.
    hungAt = Date.now();
    network.then(() => { hungAt = -Infinity; }, () => { /* offline */ });
    return (await cache.match(request, { ignoreSearch: true })) || network;
  })());
});
