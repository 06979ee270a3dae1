// The site's service worker: the page works offline once it has been opened.
//
// On a first visit nothing is fetched at install: the page's own downloads would be fetched a
// second time, and would share the line with them. Once the game has drawn, the page asks for
// the rest, and the worker caches every file of the site one at a time, taking those the page
// has fetched already from the browser's own cache. A new version (another cache name) fetches
// its page, code and menu when it installs, and then waits: the running game keeps the old
// files until the player restarts from the menu (the page sends "take over") or closes it.
const VERSION = "__VERSION__";
const CORE = __CORE__;
const REST = __REST__;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.keys().then(async (keys) => {
    if (keys.some((k) => k !== VERSION)) await (await caches.open(VERSION)).addAll(CORE);
  }));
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
  if (event.data === "take over") {
    self.skipWaiting();
  } else if (event.data && event.data.fill) {
    event.waitUntil(caches.open(VERSION).then(async (cache) => {
      // What the page fetched is in the browser's cache: taken from there, not fetched again. The
      // page itself is there under the address it was opened at (its options included), and is
      // kept for every address of the page.
      const pages = ["./", "index.html"];
      if (!(await cache.match("index.html"))) {
        const page = await fetch(new Request(event.data.fill, { cache: "force-cache" })).catch(() => null);
        if (page && page.ok) for (const name of pages) await cache.put(name, page.clone());
      }
      for (const file of CORE.concat(REST)) {
        if (pages.includes(file) || (await cache.match(file))) continue;
        await cache.add(new Request(file, { cache: "force-cache" })).catch(() => {});
      }
    }));
  }
});
