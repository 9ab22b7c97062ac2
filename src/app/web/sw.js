// The page's service worker: after the first visit the game loads from this cache, with or
// without a network. The build (scripts/web/package.mjs) fills in the version and the files;
// the big ones carry their content's hash in their names, so a cached copy is never stale and
// a new build brings a new cache, which replaces the old one once it is complete.
const VERSION = "furrow-dev";
const FILES = [];
const HASHED = /\.[0-9a-f]{8,}\.[a-z0-9]+$/;

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(VERSION)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, { cache: "reload" }))))
      .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("furrow-") && k !== VERSION)
                                       .map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// Hashed files: from the cache, else the network (and kept). Everything else (the page, its
// manifest): the network first, so a new build is seen at once, and the cache when offline.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== self.location.origin) return;
  if (HASHED.test(url.pathname)) {
    event.respondWith(caches.open(VERSION).then((cache) =>
      cache.match(request).then((hit) => hit || fetch(request).then((response) => {
        if (response.ok) cache.put(request, response.clone());
        return response;
      }))));
    return;
  }
  event.respondWith(fetch(request).then((response) => {
    if (response.ok && FILES.includes(url.pathname.replace(/^.*\//, "") || "./")) {
      const copy = response.clone();
      caches.open(VERSION).then((cache) => cache.put(request.mode === "navigate" ? "./" : request, copy));
    }
    return response;
  }).catch(() => caches.open(VERSION).then((cache) =>
    cache.match(request.mode === "navigate" ? "./" : request, { ignoreSearch: true })
      .then((hit) => hit || Response.error()))));
});
