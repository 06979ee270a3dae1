// End-to-end tests of the web page in headless Chromium, in a phone's viewport with touch: the
// page loads and draws, a touch on the trigger fires, options are kept across reloads (and while
// the browser's storage is full), the back gesture stays in the game, a hidden page and a lost
// WebGL context are survived, scenes fetch their data when they open, the page works offline,
// sound wakes on the first gesture, the controls keep clear of notches, a first visit on a slow
// line is quick and fetches nothing twice, and a new version is offered from the menu.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { cp, mkdtemp, readFile, rm, writeFile } from "node:fs/promises";
import { tmpdir } from "node:os";
import { framesDrawn, launch, phone, serve, siteDir, throttle } from "./site.mjs";

let site, browser, list;
before(async () => {
  list = JSON.parse(await readFile(siteDir + "/data/site.json", "utf8"));
  site = await serve();
  browser = await launch();
});
after(async () => {
  await browser?.close();
  await site?.close();
});

async function open(context, query) {
  const page = await context.newPage();
  page.on("pageerror", (e) => console.error("page error:", e.message));
  await page.goto(site.url + "index.html?trace=1&" + query);
  await framesDrawn(page, 10);
  return page;
}

// Waits for a trace line with every field of `fields`.
function traced(page, fields, timeout = 15000) {
  return page.waitForFunction(
    (f) => window.quindrel.trace.find((line) => Object.entries(f).every(([k, v]) => line[k] === v)),
    fields, { timeout });
}

async function tap(page, path) {
  const at = await page.evaluate((p) => window.quindrel.pointOf(p), path);
  assert.ok(at, `${path} can be touched`);
  await page.touchscreen.tap(at.x, at.y);
}

const canvasShot = (page) => page.locator("#canvas").screenshot();

// Runs `body` on a copy of the site served on a port of its own (a new version can be built into
// it), in a phone's browser context; both are closed and the copy removed after.
async function withSiteCopy(body) {
  const dir = await mkdtemp(tmpdir() + "/quindrel-site-");
  await cp(siteDir, dir, { recursive: true });
  const copy = await serve(dir);
  const context = await phone(browser);
  try {
    await body({ dir, url: copy.url, context });
  } finally {
    await context.close();
    await copy.close();
    await rm(dir, { recursive: true, force: true });
  }
}

// A new build's service worker in the copy at `dir`: its cache named anew.
async function buildNewWorker(dir, oldVersion) {
  const worker = await readFile(dir + "/sw.js", "utf8");
  await writeFile(dir + "/sw.js", worker.replace(oldVersion, "quindrel-next"));
  await rm(dir + "/sw.js.gz", { force: true });
}

describe("the pistol and the pump-action shotgun in a phone's browser", () => {
  test("the pistol fires, and with the vibration option on each shot vibrates the phone", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=7");
    await traced(page, { event: "text", object: "Canvas/status/Text", text: "x 8" });
    await tap(page, "Canvas/options");
    await page.waitForTimeout(600); // the menu slides in
    await tap(page, "Canvas/menu/Vibration");
    await traced(page, { event: "control", object: "Canvas/menu/Vibration", value: true });
    await tap(page, "Canvas/options");
    await page.waitForTimeout(600);
    await tap(page, "parts/trigger");
    await traced(page, { event: "text", object: "Canvas/status/Text", text: "x 7" });
    await traced(page, { event: "particles", object: "parts/cases", action: "play" });
    assert.deepEqual(await page.evaluate(() => window.quindrel.vibrations), [60]);
    await context.close();
  });

  test("the shotgun fires once, clicks until the pump has run, and throws the hull out", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=8");
    await tap(page, "parts/trigger");
    await traced(page, { event: "text", object: "Canvas/status/Text", text: "x 5" });
    await page.waitForTimeout(400);
    await tap(page, "parts/trigger");
    await traced(page, { event: "sound", object: "sounds/hammerAttackSound" });
    await tap(page, "parts/pump");
    await traced(page, { event: "particles", object: "parts/hulls", action: "play" });
    assert.deepEqual(await page.evaluate(() => window.quindrel.vibrations), [], "vibration is off");
    assert.deepEqual(await page.evaluate(() => window.quindrel.log.filter((l) => /error/i.test(l))), []);
    await context.close();
  });
});

describe("a revolver in a phone's browser", () => {
  test("draws at the screen's density, fires on a touch of the trigger and counts the rounds down", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=1");
    assert.deepEqual(await page.evaluate(() => [canvas.width, canvas.height]), [1080, 1920]);
    await traced(page, { event: "text", object: "Canvas/status/Text", text: "x 6" });
    const before = await canvasShot(page);

    await tap(page, "parts/trigger");
    await traced(page, { event: "sound", object: "sounds/fire", how: "oneshot" });
    await traced(page, { event: "text", object: "Canvas/status/Text", text: "x 5" });
    assert.notDeepEqual(await canvasShot(page), before, "the shot changes the picture");

    // The next shot waits for the first to end: the label only goes on counting.
    await page.waitForTimeout(700);
    await tap(page, "parts/trigger");
    await traced(page, { event: "text", object: "Canvas/status/Text", text: "x 4" });
    assert.deepEqual(await page.evaluate(() => window.quindrel.log.filter((l) => /error/i.test(l))), []);
    await context.close();
  });

  test("keeps an option switched in the options across a reload", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=1");
    await traced(page, { event: "control", object: "Canvas/menu/Smoke", value: true });
    await tap(page, "Canvas/options");
    await traced(page, { event: "clip", object: "Canvas/menu", clip: "menu open" });
    await page.waitForTimeout(600); // the menu slides in
    await tap(page, "Canvas/menu/Smoke");
    await traced(page, { event: "control", object: "Canvas/menu/Smoke", value: false });
    const written = await page.evaluate(() => window.quindrel.trace.filter((l) => l.event === "setting"));
    assert.ok(written.length > 0, "switching the option writes a setting");

    await page.reload();
    await framesDrawn(page, 10);
    await traced(page, { event: "active", object: "Canvas/menu/Smoke/check", value: false });
    const turnedOn = await page.evaluate(() =>
      window.quindrel.trace.some((l) => l.event === "control" && l.object === "Canvas/menu/Smoke" && l.value === true));
    assert.equal(turnedOn, false, "smoke stays off after the reload");
    await context.close();
  });

  test("an option the full browser storage refuses is kept, said once, and stored when there is room", async () => {
    const context = await phone(browser);
    // The site's storage full: every write of the game's refused, as a browser at its quota does.
    await context.addInitScript(() => {
      window.storageFull = true;
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (window.storageFull && key !== "quindrel-probe") throw new DOMException("full", "QuotaExceededError");
        return setItem.call(this, key, value);
      };
    });
    const page = await open(context, "scene=1");
    await tap(page, "Canvas/options");
    await traced(page, { event: "clip", object: "Canvas/menu", clip: "menu open" });
    await page.waitForTimeout(600);
    await tap(page, "Canvas/menu/Smoke");
    await traced(page, { event: "text", object: "toast/panel/text", text: "Options cannot be kept" });
    await page.waitForTimeout(300);
    await tap(page, "Canvas/menu/Vibration");
    await traced(page, { event: "control", object: "Canvas/menu/Vibration", value: true });
    const toasts = await page.evaluate(() => window.quindrel.trace.filter((l) => l.text === "Options cannot be kept").length);
    assert.equal(toasts, 1, "told once");

    await page.evaluate(() => { window.storageFull = false; });
    await page.waitForTimeout(800); // a retry stores what was kept
    await page.reload();
    await framesDrawn(page, 10);
    await traced(page, { event: "active", object: "Canvas/menu/Vibration/check", value: true });
    const smokeOn = await page.evaluate(() =>
      window.quindrel.trace.some((l) => l.event === "control" && l.object === "Canvas/menu/Smoke" && l.value === true));
    assert.equal(smokeOn, false, "smoke stays off after the reload");
    await context.close();
  });

  test("a damaged stored setting gives its default and a warning, not a broken page", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=1");
    const keys = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("quindrel/")));
    await tap(page, "Canvas/options");
    await page.waitForTimeout(600);
    await tap(page, "Canvas/menu/Smoke");
    await traced(page, { event: "control", object: "Canvas/menu/Smoke", value: false });
    const smokeKeys = await page.evaluate((old) => Object.keys(localStorage).filter((k) => k.startsWith("quindrel/") && !old.includes(k)), keys);
    const key = smokeKeys[0] ?? keys[0];
    assert.ok(key, "the option is stored under the store's prefix");
    await page.evaluate((k) => localStorage.setItem(k, "i:not a number"), key);
    await page.reload();
    await framesDrawn(page, 10);
    const warnings = await page.evaluate(() => window.quindrel.log.filter((l) => l.includes("is not a stored setting")));
    assert.ok(warnings.length > 0, "the damaged entry is reported");
    await context.close();
  });

  test("the snub-nosed revolver's shot is heard from the frame of the touch", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=2");
    await tap(page, "parts/trigger");
    await traced(page, { event: "sound", object: "sounds/fire", how: "oneshot" });
    await page.waitForFunction(() => window.quindrel.touchToSound.length > 0);
    assert.equal(await page.evaluate(() => window.quindrel.touchToSound[0]), 0,
      "the shot's sound is queued to Web Audio in the frame that samples the touch");
    await context.close();
  });

  test("the sound is mixed on the page's audio thread, which a blocked main thread leaves playing", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=1");
    await tap(page, "parts/trigger");
    await traced(page, { event: "sound", object: "sounds/fire", how: "oneshot" });
    await page.waitForFunction(() => window.quindrel.soundDevice().worklet && window.quindrel.sound && window.quindrel.sound.lastSoundFrame > 0);
    const figures = () => page.evaluate(() => ({ ...window.quindrel.soundDevice().figures, at: performance.now(), rate: window.quindrel.audioContext().sampleRate }));
    const before = await figures();
    // Half a second in which the game steps no frame.
    await page.evaluate(() => { const t = performance.now(); while (performance.now() - t < 500); });
    await page.waitForTimeout(200);
    const after = await figures();
    const seconds = (after.at - before.at) / 1000;
    assert.ok(after.framesMixed - before.framesMixed >= 0.7 * after.rate * seconds,
      `${after.framesMixed - before.framesMixed} frames mixed in ${seconds.toFixed(2)} s`);
    assert.equal(after.skipped, before.skipped, "no quantum skipped");
    await context.close();
  });

  test("a browser without AudioWorklet mixes the same sound on the main thread", async () => {
    const context = await phone(browser);
    await context.addInitScript(() => { delete window.AudioWorkletNode; });
    const page = await open(context, "scene=1");
    await tap(page, "parts/trigger");
    await traced(page, { event: "sound", object: "sounds/fire", how: "oneshot" });
    await page.waitForFunction(() => window.quindrel.sound && window.quindrel.sound.lastSoundFrame > 0);
    assert.equal(await page.evaluate(() => window.quindrel.soundDevice().worklet), false);
    await context.close();
  });

  test("a hard shake of the phone fires once shake to fire is on", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=1");
    await tap(page, "Canvas/options");
    await page.waitForTimeout(600);
    await tap(page, "Canvas/menu/Shake");
    await traced(page, { event: "control", object: "Canvas/menu/Shake", value: true });
    await tap(page, "Canvas/options");
    await traced(page, { event: "clip", object: "Canvas/menu", clip: "menu close" });
    await page.waitForTimeout(600);
    const motion = (x, y, z) => page.evaluate(([x, y, z]) => window.dispatchEvent(
      new DeviceMotionEvent("devicemotion", { accelerationIncludingGravity: { x, y, z } })), [x, y, z]);
    await motion(0, 9.81, 0); // upright and still: no shot
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => window.quindrel.trace.some((l) => l.object === "sounds/fire")), false);
    await motion(-12, 27, -2); // about 3 g
    await traced(page, { event: "sound", object: "sounds/fire", how: "oneshot" });
    await motion(0, 9.81, 0);
    await context.close();
  });

  test("the back gesture and Escape reach the game as the back key and leave the page open", async () => {
    const context = await phone(browser);
    const page = await context.newPage();
    await page.goto(site.url + "icon.svg"); // a page before the game, for the back gesture to leave to
    await page.goto(site.url + "index.html?trace=1&scene=1");
    await framesDrawn(page, 10);
    await tap(page, "parts/hammer"); // the first gesture puts the game's own history entry in
    await framesDrawn(page, 30);
    const url = page.url();
    await page.goBack();
    await page.keyboard.press("Escape");
    const frame = await page.evaluate(() => window.quindrel.frame);
    await framesDrawn(page, frame + 20);
    assert.equal(page.url(), url, "the page is still the game");
    assert.equal(await page.evaluate(() => window.quindrel.backs), 2);
    // In a gun scene the back key goes back to the menu, as the phone's does.
    const loads = await page.evaluate(() => window.quindrel.trace.filter((l) => l.event === "scene" && l.action === "load").map((l) => l.index));
    assert.deepEqual(loads.slice(0, 2), [1, 0]);
    await context.close();
  });
});

describe("a game that survives the background", () => {
  // What the page's own visibility events say when the player switches tabs or leaves a phone's
  // browser for its home screen.
  const setHidden = (page, hidden) => page.evaluate((h) => {
    Object.defineProperty(document, "hidden", { value: h, configurable: true });
    Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
    document.dispatchEvent(new Event("visibilitychange"));
  }, hidden);

  test("a hidden page steps no frame and its sound is suspended; shown again, it goes on where it was", async () => {
    const context = await phone(browser);
    // Counts what the sound's audio context is asked to do.
    await context.addInitScript(() => {
      window.audioCalls = [];
      for (const name of ["suspend", "resume"]) {
        const original = AudioContext.prototype[name];
        AudioContext.prototype[name] = function () { window.audioCalls.push(name); return original.call(this); };
      }
    });
    const page = await open(context, "scene=1");
    await tap(page, "parts/trigger");
    await traced(page, { event: "sound", object: "sounds/fire", how: "oneshot" });
    await traced(page, { event: "text", object: "Canvas/status/Text", text: "x 5" });

    await setHidden(page, true);
    await traced(page, { event: "background", hidden: true });
    const frame = await page.evaluate(() => window.quindrel.frame);
    const time = await page.evaluate(() => window.quindrel.trace.at(-1).time);
    await page.waitForTimeout(600);
    assert.equal(await page.evaluate(() => window.quindrel.frame), frame, "no frame while hidden");
    assert.equal((await page.evaluate(() => window.audioCalls)).at(-1), "suspend", "the sound is suspended");

    await setHidden(page, false);
    await traced(page, { event: "background", hidden: false });
    await framesDrawn(page, frame + 10);
    assert.equal((await page.evaluate(() => window.audioCalls)).at(-1), "resume");
    // The first frame after the return steps by the fixed dt: the 600 ms away are no game time.
    const next = await page.evaluate((f) => window.quindrel.trace.find((l) => l.frame > f), frame);
    if (next) assert.ok(next.time - time <= (next.frame - frame) * 0.1 + 1e-9, JSON.stringify(next));
    await tap(page, "parts/trigger");
    await traced(page, { event: "text", object: "Canvas/status/Text", text: "x 4" });
    await context.close();
  });

  test("a lost WebGL context comes back with every texture and the game goes on", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=1");
    await framesDrawn(page, 30);
    const before = await canvasShot(page);
    assert.deepEqual(await canvasShot(page), before, "the gun at rest draws the same picture");

    await page.evaluate(() => {
      window.lostContext = canvas.getContext("webgl").getExtension("WEBGL_lose_context");
      window.lostContext.loseContext();
    });
    await page.waitForTimeout(300);
    await page.evaluate(() => new Promise((restored) => {
      canvas.addEventListener("webglcontextrestored", () => restored(), { once: true });
      window.lostContext.restoreContext();
    }));
    const frame = await page.evaluate(() => window.quindrel.frame);
    await framesDrawn(page, frame + 10);
    assert.deepEqual(await canvasShot(page), before, "the same picture, every texture in it");

    await tap(page, "parts/trigger");
    await traced(page, { event: "text", object: "Canvas/status/Text", text: "x 5" });
    assert.deepEqual(await page.evaluate(() => window.quindrel.log.filter((l) => /error/i.test(l))), []);
    await context.close();
  });
});

describe("the app around the guns in a browser", () => {
  test("a shared screenshot is handed to the browser (share sheet or download)", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=1");
    await tap(page, "Canvas/share");
    await page.waitForFunction(() => window.quindrel.offered.length > 0, null, { timeout: 15000 });
    const offered = await page.evaluate(() => window.quindrel.offered);
    assert.equal(offered.length, 1);
    assert.match(offered[0], /^\d{4}-\d\d-\d\d-\d{6}\.jpg$/);
    await context.close();
  });

  test("quitting from the menu's exit question shows the page that says the game has ended", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=0");
    await tap(page, "Canvas/title"); // the first gesture, before the back key
    await page.keyboard.press("Escape");
    await traced(page, { event: "text", text: "Confirm Exit?" });
    const frame = await page.evaluate(() => window.quindrel.frame);
    await framesDrawn(page, frame + 40); // the dialog has come up
    await tap(page, "SharedManager/dialog canvas/PopUp/box/button 1");
    await page.waitForFunction(() => window.quindrel.ended, null, { timeout: 15000 });
    assert.ok(await page.locator("#ended").isVisible(), "the ended page is shown");
    await context.close();
  });
});

describe("the site", () => {
  test("fetches a scene's data when the scene opens, not before", async () => {
    const context = await phone(browser);
    const from = site.requests.length;
    const page = await open(context, "scene=2&offline=0");
    const names = Object.fromEntries(Object.entries(list.packs).map(([name, p]) => ["/" + p.file, name]));
    const asked = () => site.requests.slice(from).filter((p) => p.endsWith(".pack")).map((p) => names[p]);
    const packsOf = (index) => ["core", ...list.scenes[list.build[index]]];
    assert.deepEqual(asked().sort(), packsOf(2).sort());
    assert.ok(!asked().includes("scene1") && !asked().includes("scene0"), "other scenes' own files stay where they are");
    await tap(page, "Canvas/back");
    await traced(page, { event: "scene", action: "loaded", index: 0 });
    for (const pack of packsOf(0)) assert.ok(asked().includes(pack), `the menu's ${pack} came when the menu opened`);
    assert.ok(!asked().includes("scene1"));
    assert.equal(new Set(asked()).size, asked().length, "no pack is fetched twice");
    await context.close();
  });

  test("says so, and offers to try again, when a scene's data cannot be fetched", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=2&offline=0"); // no worker: nothing is cached
    await context.setOffline(true);
    await tap(page, "Canvas/back");
    await page.waitForSelector("#error:not([hidden])", { timeout: 10000 });
    assert.match(await page.textContent("#error-text"), /menu\.json could not be fetched/);
    assert.ok(await page.isVisible("#retry"));
    await context.close();
  });

  test("opens again offline, every scene, once it has been opened", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=0");
    await page.evaluate(() => navigator.serviceWorker.ready);
    // The worker takes the other scenes' data once the game has drawn.
    await page.waitForFunction(async (packs) => {
      const names = await caches.keys();
      if (names.length !== 1) return false;
      const files = (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname);
      return packs.every((p) => files.includes(p));
    }, Object.values(list.packs).map((p) => "/" + p.file), { timeout: 20000, polling: 200 });
    await context.setOffline(true);
    for (const scene of [0, 1, 2]) {
      await page.goto(site.url + `index.html?trace=1&scene=${scene}`);
      await framesDrawn(page, 10);
      await traced(page, { event: "scene", action: "loaded", index: scene });
    }
    await context.close();
  });

  test("a new version waits until the game of the old one is closed, and then replaces it", () =>
    withSiteCopy(async ({ dir, url, context }) => {
      const page = await context.newPage();
      await page.goto(url + "index.html?trace=1&scene=1");
      await framesDrawn(page, 10);
      const oldVersion = await page.evaluate(async () => { await navigator.serviceWorker.ready; return caches.keys(); });
      assert.equal(oldVersion.length, 1);
      const menuPack = list.packs.scene0.file;
      await page.waitForFunction(async ([name, pack]) => {
        const files = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname);
        return files.includes("/" + pack);
      }, [oldVersion[0], menuPack], { timeout: 20000, polling: 200 });

      // A new build lands while the game runs, with other data for the menu (here: none the old
      // code could read): the new worker installs and waits, and the old game goes on with its own.
      await buildNewWorker(dir, oldVersion[0]);
      const menu = await readFile(dir + "/" + menuPack);
      await writeFile(dir + "/" + menuPack, Buffer.alloc(menu.length, 0x7b));
      await rm(dir + "/" + menuPack + ".gz", { force: true });
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      await page.waitForFunction(async () => (await navigator.serviceWorker.getRegistration()).waiting !== null);
      await page.waitForTimeout(300);
      assert.equal(await page.isVisible("#update"), false, "a gun scene is not interrupted by the offer");
      await tap(page, "Canvas/back");
      await traced(page, { event: "scene", action: "loaded", index: 0 });
      await page.waitForSelector("#update:not([hidden])", { timeout: 5000 });
      await page.close();

      const next = await context.newPage();
      await next.goto(url + "index.html?trace=1&scene=1");
      await framesDrawn(next, 10);
      await next.waitForFunction(async () => {
        const keys = await caches.keys();
        return keys.length === 1 && keys[0] === "quindrel-next";
      }, null, { timeout: 10000 });
    }));
});

describe("the page as a phone player meets it", () => {
  test("sound starts on the first click or touch with the context suspended before it", async () => {
    for (const how of ["mouse", "touch"]) {
      const context = how === "touch" ? await phone(browser)
        : await browser.newContext({ viewport: { width: 1280, height: 800 } });
      const page = await open(context, "scene=1");
      await page.waitForFunction(() => window.quindrel.audioContext() !== null);
      await page.evaluate(() => window.quindrel.audioContext().suspend());
      assert.equal(await page.evaluate(() => window.quindrel.audioContext().state), "suspended");
      // Frames go on meanwhile: their changes wait in the page, joined into one, until it runs.
      await framesDrawn(page, (await page.evaluate(() => window.quindrel.frame)) + 30);
      assert.equal(await page.evaluate(() => window.quindrel.soundDevice().waiting.length), 1);
      const at = await page.evaluate(() => window.quindrel.pointOf("parts/trigger"));
      if (how === "touch") await page.touchscreen.tap(at.x, at.y);
      else await page.mouse.click(at.x, at.y);
      await page.waitForFunction(() => window.quindrel.audioContext().state === "running", null, { timeout: 5000 });
      await context.close();
    }
  });

  test("the controls keep inside the safe area of a notched screen", async () => {
    const context = await phone(browser, { scale: 2 });
    const page = await open(context, "scene=1");
    const corner = async () => page.evaluate(() => [window.quindrel.pointOf("Canvas/options"), window.quindrel.pointOf("Canvas/back")]);
    const [gear, back] = await corner();
    const client = await context.newCDPSession(page);
    // A notch 40 points deep at the top, rounded corners 12 points in at the sides.
    await client.send("Emulation.setSafeAreaInsetsOverride", { insets: { top: 40, left: 12, right: 12, bottom: 20 } });
    await page.waitForFunction(([g, b]) => {
      const now = [window.quindrel.pointOf("Canvas/options"), window.quindrel.pointOf("Canvas/back")];
      return now[0].y > g.y + 1 || now[1].y > b.y + 1 || now[0].x !== g.x;
    }, [gear, back], { timeout: 5000 });
    const [gear2, back2] = await corner();
    for (const [before, after] of [[gear, gear2], [back, back2]]) {
      // Each control moves as far from the screen's edges as the insets reach, and no further.
      const dx = before.x < 180 ? 12 : -12, dy = before.y < 320 ? 40 : -20;
      assert.ok(Math.abs(after.x - before.x - dx) < 0.5, `x ${before.x} -> ${after.x}`);
      assert.ok(Math.abs(after.y - before.y - dy) < 0.5, `y ${before.y} -> ${after.y}`);
    }
    await context.close();
  });

  test("the launcher's grenade is found through the camera that draws it, and a touch there loads it", async () => {
    const context = await phone(browser);
    const page = await open(context, "scene=3");
    await framesDrawn(page, 30); // the tray has come up
    const at = await page.evaluate(() => window.quindrel.pointOf("launcher ammo/grenade"));
    assert.ok(at && at.x > 0 && at.x < 360 && at.y > 0 && at.y < 640, `on the screen: ${JSON.stringify(at)}`);
    await page.touchscreen.tap(at.x, at.y);
    await traced(page, { event: "clip", object: "grenade shell", clip: "launcherAmmoIn" });
    await context.close();
  });

  test("a first visit on a 9 Mbit/s line draws within 1.5 s, fetches no file twice and caches the rest after", async () => {
    const context = await phone(browser);
    const page = await context.newPage();
    await throttle(page);
    const from = site.requests.length;
    await page.goto(site.url + "index.html?scene=0");
    await framesDrawn(page, 1, 30000);
    const first = await page.evaluate(() => window.quindrel.firstFrameAt);
    assert.ok(first <= 1500, `first frame after ${first.toFixed(0)} ms`);
    const beforeFrame = site.requests.length - from;
    await page.waitForFunction(async (files) => {
      const names = await caches.keys();
      if (names.length !== 1) return false;
      const cached = (await (await caches.open(names[0])).keys()).map((r) => new URL(r.url).pathname);
      return files.every((f) => cached.includes(f));
    }, ["/", "/index.html", "/quindrel-web.wasm", ...Object.values(list.packs).map((p) => "/" + p.file)], { timeout: 60000, polling: 250 });
    const asked = site.requests.slice(from).map((p) => (p === "/" ? "/index.html" : p)); // one file
    const twice = asked.filter((p, i) => asked.indexOf(p) !== i);
    assert.deepEqual(twice, [], "no file is fetched twice");
    assert.ok(asked.slice(0, beforeFrame).every((p) => !p.endsWith(".pack") || list.scenes[list.build[0]].concat("core").some((n) => "/" + list.packs[n].file === p)),
      "only the menu's data comes before the first frame");
    await context.close();
  });

  test("a new version is offered in the menu, and the restart runs it", () =>
    withSiteCopy(async ({ dir, url, context }) => {
      const page = await context.newPage();
      await page.goto(url + "index.html?trace=1&scene=0");
      await framesDrawn(page, 10);
      const [oldVersion] = await page.evaluate(async () => { await navigator.serviceWorker.ready; return caches.keys(); });
      await page.waitForFunction(async () => navigator.serviceWorker.controller !== null);
      await buildNewWorker(dir, oldVersion);
      assert.equal(await page.isVisible("#update"), false);
      await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
      await page.waitForSelector("#update:not([hidden])", { timeout: 10000 });
      assert.match(await page.textContent("#update"), /new version/);
      await Promise.all([page.waitForEvent("load", { timeout: 10000 }), page.click("#restart")]);
      await framesDrawn(page, 10);
      await page.waitForFunction(async () => (await caches.keys()).join() === "quindrel-next", null, { timeout: 10000 });
      assert.equal(await page.isVisible("#update"), false, "the new version offers nothing");
    }));
});
