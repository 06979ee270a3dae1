// The site's service worker: the page works offline once it has been opened. The page, the code
// and the first scene's data are cached at install, the other scenes' data once the game has
// drawn (the page asks), and anything else fetched on the way. A new version gets a new cache
// and takes over once no page of the old one is open, so a running game never gets data of
// another version than its code.
const VERSION = "__VERSION__";
const CORE = __CORE__;
const REST = __REST__;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(VERSION).then((cache) => cache.addAll(CORE)));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k !== VERSION).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(VERSION).then(async (cache) => {
    // The page's address carries its options (?scene=2): the page is the same for all of them.
    const hit = await cache.match(request, { ignoreSearch: true });
    if (hit) return hit;
    const response = await fetch(request);
    if (response.ok) cache.put(request, response.clone());
    return response;
  }));
});

self.addEventListener("message", (event) => {
  if (event.data === "fill") {
    event.waitUntil(caches.open(VERSION).then(async (cache) => {
      for (const file of REST) {
        if (!(await cache.match(file))) await cache.add(file).catch(() => {});
      }
    }));
  }
});
