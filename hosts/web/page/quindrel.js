// The page's side of quindrel-web: it loads the code and the scenes' data with a loading bar,
// sizes the canvas to the page in device pixels, queues touches, keys, the back gesture and
// device motion for the game's next frame, hands the game the screen's safe area, wakes the
// sound on the player's gestures, offers a new version from the menu, and shows the game's end.
// Options come from the address: ?scene=N (or a scene file), ?trace=1 (the trace in
// window.quindrel.trace, for tests).
"use strict";

(function () {
  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);
  const canvas = $("canvas");
  const G = 9.80665;
  const AT_REST = [0, -1, 0];
  const SHAKEN = [1.2, -2.75, 0.2]; // about 3 g, as a hard shake reads (the desktop's space key)

  // What tests and the figures read: the trace, frames and their step times, touch-to-sound, the
  // scene open, the sound's context.
  const hook = (window.quindrel = {
    trace: [], frame: 0, firstFrameAt: null, stepMs: [], touchToSound: [], touchToQueueMs: [], touchDeliveryMs: [], sound: null, log: [], ended: false, backs: 0, offered: [], vibrations: [],
    scene: null, // the scene file open (or opening) now
    // The game's Web Audio context once its sound is open (web_page.cpp hands it over), and the
    // sound's own figures from its audio thread.
    audioContext: () => null,
    soundDevice: () => null,
    // Where the player touches the object at `path`, in CSS pixels of the page; null: nowhere.
    pointOf(path) {
      if (!Module.ccall || !Module.ccall("quindrel_point_of", "number", ["string"], [path])) return null;
      const [x, y] = page.point;
      const r = canvas.getBoundingClientRect();
      return { x: r.left + (x * r.width) / canvas.width, y: r.top + ((canvas.height - y) * r.height) / canvas.height };
    },
  });

  // Every event is five numbers: kind, id, x, y, z (kinds as web_page.cpp reads them).
  const DOWN = 0, MOVE = 1, UP = 2, CANCEL = 3, BACK = 4, ACCEL = 5;
  const queue = [];
  const push = (kind, id, x, y, z) => {
    if (kind === BACK) hook.backs++;
    queue.push(kind, id, x, y, z);
  };

  // Loading: every download adds to one bar; sizes come from the site's list.
  const bar = $("bar").firstElementChild;
  const loading = { total: 0, done: 0, active: 0 };
  function showLoading() {
    $("loading").hidden = loading.active === 0;
    bar.style.width = (loading.total ? (100 * loading.done) / loading.total : 0) + "%";
  }
  async function download(url, size) {
    loading.total += size; loading.active++; showLoading();
    try {
      const response = await fetch(url);
      if (!response.ok) throw new Error(url + ": " + response.status);
      const reader = response.body.getReader();
      const parts = []; let got = 0;
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        parts.push(value); got += value.length; loading.done += value.length; showLoading();
      }
      // A download cut short would put cut files in the game's file system.
      if (got !== size) throw new Error(`${url}: ${got} bytes of ${size} arrived`);
      const bytes = new Uint8Array(got); let at = 0;
      for (const p of parts) { bytes.set(p, at); at += p.length; }
      return bytes;
    } finally {
      loading.active--;
      if (loading.active === 0) loading.total = loading.done = 0;
      showLoading();
    }
  }

  // Scene data: a pack is fetched once, its files written into the game's file system.
  const site = fetch("data/site.json").then((r) => { if (!r.ok) throw new Error("data/site.json: " + r.status); return r.json(); });
  const packs = {}; // name -> {state: 0 loading, 1 ready, -1 failed, bytes}
  function fetchPack(s, name) {
    if (packs[name]) return packs[name];
    const p = (packs[name] = { state: 0, bytes: null });
    p.promise = download(s.packs[name].file, s.packs[name].size).then(
      (bytes) => { p.bytes = bytes; return p; },
      (err) => { p.state = -1; console.error(err); return p; });
    return p;
  }
  // The game reads its files from the packs where they arrived (pack_reader.cpp): views into
  // each pack's bytes, no copies.
  const files = new Map();
  function unpack(s, name) {
    const p = packs[name];
    if (!p || !p.bytes || p.state === 1) return;
    for (const [path, offset, length] of s.packs[name].files)
      files.set(path, p.bytes.subarray(offset, offset + length));
    p.bytes = null; p.state = 1;
  }
  let siteList = null;
  function sceneData(file) {
    const s = siteList;
    const needed = s.scenes[file];
    if (!needed) return 1; // not a scene of the list: it brings no data (or the loader says why)
    let state = 1;
    for (const name of needed) {
      const p = fetchPack(s, name);
      if (p.bytes) unpack(s, name);
      if (p.state === -1) return -1;
      if (p.state !== 1) state = 0;
    }
    return state;
  }

  // The canvas's drawing buffer follows its box, in device pixels, so it is sharp on dense screens.
  // The safe area's insets (notches, rounded corners) come from the CSS environment through an
  // empty box padded by them, in device pixels: left, bottom, right, top.
  const safe = document.createElement("div");
  safe.style.cssText = "position:fixed;visibility:hidden;pointer-events:none;padding:" +
    "env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)";
  document.body.appendChild(safe);
  const safeStyle = getComputedStyle(safe);
  const insets = () => ["paddingLeft", "paddingBottom", "paddingRight", "paddingTop"].map(
    (k) => (parseFloat(safeStyle[k]) || 0) * (window.devicePixelRatio || 1));
  function fit() {
    const dpr = window.devicePixelRatio || 1;
    const r = canvas.getBoundingClientRect();
    const w = Math.max(1, Math.round(r.width * dpr)), h = Math.max(1, Math.round(r.height * dpr));
    if (canvas.width !== w || canvas.height !== h) { canvas.width = w; canvas.height = h; }
  }
  window.addEventListener("resize", fit);
  window.addEventListener("orientationchange", fit);
  if (window.ResizeObserver) new ResizeObserver(fit).observe(canvas);
  fit();

  // Pointer events carry touches and the mouse alike; the engine keeps one finger in gun scenes.
  function point(e) {
    const r = canvas.getBoundingClientRect();
    return [((e.clientX - r.left) * canvas.width) / r.width,
            canvas.height - ((e.clientY - r.top) * canvas.height) / r.height];
  }
  const fingers = new Set();
  let touchedAt = null;
  canvas.addEventListener("pointerdown", (e) => {
    if (e.pointerType === "mouse" && e.button !== 0) return;
    firstGesture(e);
    wakeSound();
    // The browser's part (the event's age when the page sees it) and the game's part (from the
    // page's handler to the sound queued) of a touch's delay, for the figures.
    touchedAt = performance.now();
    hook.touchDeliveryMs.push(touchedAt - e.timeStamp);
    if (hook.touchDeliveryMs.length > 100) hook.touchDeliveryMs.shift();
    canvas.setPointerCapture(e.pointerId);
    fingers.add(e.pointerId);
    push(DOWN, e.pointerId, ...point(e), 0);
    e.preventDefault();
  });
  canvas.addEventListener("pointermove", (e) => {
    if (fingers.has(e.pointerId)) push(MOVE, e.pointerId, ...point(e), 0);
  });
  for (const [type, kind] of [["pointerup", UP], ["pointercancel", CANCEL]]) {
    canvas.addEventListener(type, (e) => {
      wakeSound(); // some browsers let sound start only when a touch ends
      if (!fingers.delete(e.pointerId)) return;
      push(kind, e.pointerId, ...point(e), 0);
    });
  }
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  // A page hidden or left loses its fingers' lifting; the game stops, and its sound, until the
  // page is shown again.
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) { for (const id of fingers) push(CANCEL, id, 0, 0, 0); fingers.clear(); }
    if (Module.calledRun && Module._quindrel_set_hidden) Module._quindrel_set_hidden(document.hidden ? 1 : 0);
  });

  // Keys: Escape is the back key, space held shakes the phone (as in the desktop window).
  let shaking = false, motion = AT_REST;
  const accel = () => push(ACCEL, 0, ...(shaking ? SHAKEN : motion));
  window.addEventListener("keydown", (e) => {
    firstGesture(e);
    wakeSound();
    if (e.key === "Escape") { push(BACK, 0, 0, 0, 0); e.preventDefault(); }
    else if (e.key === " " && !e.repeat) { shaking = true; accel(); e.preventDefault(); }
  });
  window.addEventListener("keyup", (e) => {
    if (e.key === " ") { shaking = false; accel(); }
  });

  // Device motion in g, gravity included, as phone engines report it (a phone upright at rest
  // reads (0, -1, 0)); browsers report the reaction to gravity, in m/s².
  window.addEventListener("devicemotion", (e) => {
    const a = e.accelerationIncludingGravity;
    if (!a || a.x === null) return;
    motion = [-a.x / G, -a.y / G, -a.z / G];
    if (!shaking) accel();
  });

  // The browser's back gesture is the back key: an entry of our own in the history keeps the
  // page open, and is put back each time it is used. Browsers skip entries made without a
  // gesture, so it is made on the first one.
  let historyHeld = false;
  function holdHistory() { history.pushState({ quindrel: true }, ""); historyHeld = true; }
  window.addEventListener("popstate", () => {
    if (!historyHeld) return;
    push(BACK, 0, 0, 0, 0);
    holdHistory();
  });

  // Browsers let sound start only from a gesture's own handler: the page resumes the context
  // itself, on every gesture until it runs (a resume refused or a context suspended again by the
  // browser gets the next gesture).
  function wakeSound() {
    const context = hook.audioContext();
    if (context && context.state !== "running") context.resume().catch(() => {});
  }

  // What only a gesture may start: the history entry, motion permission (asked by some phone
  // browsers), full screen on touch screens.
  let gestured = false;
  function firstGesture(e) {
    if (gestured) return;
    gestured = true;
    holdHistory();
    if (window.DeviceMotionEvent && typeof DeviceMotionEvent.requestPermission === "function")
      DeviceMotionEvent.requestPermission().catch(() => {});
    if (e.pointerType === "touch" && document.documentElement.requestFullscreen && !document.fullscreenElement)
      document.documentElement.requestFullscreen({ navigationUI: "hide" }).catch(() => {});
  }

  function showPanel(id) {
    for (const p of ["loading", "ended", "error"]) $(p).hidden = p !== id && !(p === "loading" && loading.active);
    canvas.style.visibility = id ? "hidden" : "visible";
  }
  $("again").addEventListener("click", () => location.reload());
  $("retry").addEventListener("click", () => location.reload());

  // What the game asks of the page (web_page.cpp).
  const page = {
    takeInput(heap, at, capacity) {
      const n = Math.min(capacity, queue.length / 5);
      for (let i = 0; i < n * 5; ++i) heap[at + i] = queue[i];
      queue.splice(0, n * 5);
      return n;
    },
    sceneData(file) {
      const state = sceneData(file);
      if (state === 1 && hook.scene !== file) { hook.scene = file; sceneOpened(); }
      return state;
    },
    shareSoundContext(get) {
      hook.soundDevice = get;
      hook.audioContext = () => (get() ? get().ctx : null);
    },
    // Read each frame: a phone turned or a browser's bar shown changes them without a resize.
    safeInsets(heap, at) { heap.set(insets(), at); },
    file(path) { return files.get(path) || null; },
    lockOrientation(landscape) {
      if (screen.orientation && screen.orientation.lock)
        screen.orientation.lock(landscape ? "landscape" : "portrait").catch(() => {});
    },
    frameDone(frame, stepMs) {
      hook.frame = frame;
      const device = hook.soundDevice();
      hook.sound = device ? device.figures : null;
      hook.stepMs.push(stepMs);
      if (hook.stepMs.length > 2000) hook.stepMs.splice(0, 1000);
      if (hook.firstFrameAt === null) {
        hook.firstFrameAt = performance.now();
        showPanel(null);
        // The worker caches the rest of the site now that the game has drawn.
        const fill = { fill: location.href };
        if (navigator.serviceWorker && navigator.serviceWorker.controller)
          navigator.serviceWorker.controller.postMessage(fill);
        else if (navigator.serviceWorker)
          navigator.serviceWorker.ready.then((r) => r.active && r.active.postMessage(fill));
      }
    },
    touchToSound(frames) {
      hook.touchToSound.push(frames);
      if (touchedAt !== null) hook.touchToQueueMs.push(performance.now() - touchedAt);
      touchedAt = null;
    },
    showEnded() { hook.ended = true; showPanel("ended"); },
    showError(why) { $("error-text").textContent = why; showPanel("error"); },
    openTab(url) { window.open(url, "_blank", "noopener"); },
    // A screenshot the game wrote: the share sheet where it takes files (it may refuse outside a
    // touch's own event: then the file downloads), a download otherwise.
    // A shot with the vibration option on; false where the browser has no vibration.
    vibrate(ms) {
      hook.vibrations.push(ms);
      try { return typeof navigator.vibrate === "function" && navigator.vibrate(ms); } catch (e) { return false; }
    },
    offerFile(path, mime, text) {
      let bytes;
      try { bytes = Module.FS.readFile(path); } catch (e) { return false; }
      const name = path.substring(path.lastIndexOf("/") + 1);
      const download = () => {
        const url = URL.createObjectURL(new Blob([bytes], { type: mime }));
        const a = document.createElement("a");
        a.href = url;
        a.download = name;
        document.body.appendChild(a);
        a.click();
        a.remove();
        setTimeout(() => URL.revokeObjectURL(url), 10000);
      };
      hook.offered.push(name);
      const file = typeof File === "function" ? new File([bytes], name, { type: mime }) : null;
      if (file && navigator.canShare && navigator.canShare({ files: [file] }))
        navigator.share({ files: [file], text }).catch(download);
      else
        download();
      return true;
    },
  };

  // Emscripten's module: arguments from the address, the code fetched with the bar, the core
  // data (build list, default font) in the file system before main.
  const args = [];
  if (params.get("scene")) args.push("--scene", params.get("scene"));
  if (params.get("trace")) args.push("--trace", "-");
  const tracing = args.includes("--trace");
  const Module = (window.Module = {
    canvas,
    arguments: args,
    quindrelPage: page,
    print(line) {
      if (tracing && line.startsWith("{")) { try { hook.trace.push(JSON.parse(line)); return; } catch (e) {} }
      console.log(line);
    },
    printErr(line) { hook.log.push(line); console.warn(line); },
    instantiateWasm(imports, done) {
      site.then((s) => download("quindrel-web.wasm", s.code["quindrel-web.wasm"]))
        .then((bytes) => WebAssembly.instantiate(bytes, imports))
        .then((r) => done(r.instance, r.module))
        .catch((e) => page.showError("The game could not be loaded: " + e.message));
      return {};
    },
    preRun: [() => {
      Module.addRunDependency("core");
      site.then((s) => {
        siteList = s;
        const wanted = ["core"].concat(s.scenes[s.build[Number(params.get("scene") || 0)]] || []);
        // The first scene's data comes with the core's, so that its first frame need not wait.
        const all = wanted.map((name) => fetchPack(s, name).promise);
        return all[0].then((core) => {
          if (core.state === -1) throw new Error("its data did not arrive");
          unpack(s, "core");
          for (const name of wanted) if (packs[name].bytes) unpack(s, name);
          Module.removeRunDependency("core");
        });
      }).catch((e) => page.showError("The game could not be loaded: " + e.message));
    }],
  });
  showPanel("loading");

  // A new version: its worker installs beside the running one and waits. The menu says so and
  // offers to restart into it; a gun scene is never interrupted (the offer waits for the menu),
  // and until the player restarts the old worker goes on serving the old version's files.
  let registration = null, restarting = false, lastCheck = 0;
  const inMenu = () => siteList && hook.scene === siteList.build[0];
  function offerUpdate() {
    const ready = registration && registration.waiting && navigator.serviceWorker.controller;
    $("update").hidden = !(ready && inMenu());
  }
  function sceneOpened() {
    offerUpdate();
    // A game kept open for long looks for a new version when it comes back to the menu.
    if (inMenu() && registration && performance.now() - lastCheck > 60000) {
      lastCheck = performance.now();
      registration.update().catch(() => {});
    }
  }
  $("restart").addEventListener("click", () => {
    if (!registration || !registration.waiting) return location.reload();
    restarting = true;
    registration.waiting.postMessage("take over");
    setTimeout(() => location.reload(), 3000); // should the new worker never take over
  });
  if ("serviceWorker" in navigator && params.get("offline") !== "0") {
    navigator.serviceWorker.addEventListener("controllerchange", () => { if (restarting) location.reload(); });
    navigator.serviceWorker.register("sw.js").then((r) => {
      registration = r;
      lastCheck = performance.now();
      r.addEventListener("updatefound", () => {
        const w = r.installing;
        if (w) w.addEventListener("statechange", offerUpdate);
      });
      offerUpdate();
    }).catch((e) => console.warn("no offline play:", e));
  }

  const script = document.createElement("script");
  script.src = "quindrel-web.js";
  script.onerror = () => page.showError("The game could not be loaded: quindrel-web.js did not arrive");
  document.body.appendChild(script);
})();
