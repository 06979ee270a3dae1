// The web build's figures: the bundle's sizes raw and gzip, the time from navigation to the first
// drawn frame (on this machine's loopback and on a 9 Mbit/s, 60 ms line), the frame time while
// firing at 1080x1920 device pixels, the sound scheduled ahead of the device, and the time from a
// touch to its sound handed to the audio thread. `node tests/web/figures.mjs` after
// `./quindrel web build` (and once
// `npm ci` in tests/web); it asserts nothing.
import { readdir, readFile } from "node:fs/promises";
import { gzipSync } from "node:zlib";
import { join } from "node:path";
import { framesDrawn, launch, phone, serve, siteDir, throttle } from "./site.mjs";

const kb = (n) => (n / 1024).toFixed(1) + " KB";
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mean = (xs) => xs.reduce((a, b) => a + b, 0) / xs.length;

async function sizes() {
  const rows = [];
  const add = async (name) => {
    const bytes = await readFile(join(siteDir, name));
    rows.push({ name, raw: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length });
  };
  for (const name of ["quindrel-web.wasm", "quindrel-web.js", "quindrel.js", "index.html", "sw.js"]) await add(name);
  for (const name of (await readdir(join(siteDir, "data"))).sort()) if (!name.endsWith(".gz")) await add("data/" + name);
  console.log("bundle (gzip -9):");
  for (const r of rows) console.log(`  ${r.name.padEnd(22)} ${kb(r.raw).padStart(10)} raw ${kb(r.gzip).padStart(10)} gzip`);
  const sum = (names) => rows.filter((r) => names.includes(r.name)).reduce((a, r) => [a[0] + r.raw, a[1] + r.gzip], [0, 0]);
  const code = sum(["quindrel-web.wasm", "quindrel-web.js", "quindrel.js", "index.html"]);
  console.log(`  code (wasm, js, page)  ${kb(code[0]).padStart(10)} raw ${kb(code[1]).padStart(10)} gzip`);
  const site = JSON.parse(await readFile(join(siteDir, "data/site.json"), "utf8"));
  for (const [index, scene] of site.build.entries()) {
    const packs = ["core", ...site.scenes[scene]].map((p) => site.packs[p].file);
    const d = sum(packs);
    console.log(`  scene ${index} opened first   ${kb(d[0]).padStart(10)} raw ${kb(d[1]).padStart(10)} gzip (${packs.join(", ")})`);
  }
}

async function firstFrame(browser, url, line) {
  const cold = [], warm = [];
  for (let i = 0; i < 5; ++i) {
    const context = await phone(browser);
    const page = await context.newPage();
    if (line) await throttle(page);
    await page.goto(url + "index.html?scene=0");
    await framesDrawn(page, 1);
    cold.push(await page.evaluate(() => window.quindrel.firstFrameAt));
    await page.evaluate(() => navigator.serviceWorker.ready);
    await page.waitForTimeout(300);
    await page.reload();
    await framesDrawn(page, 1);
    warm.push(await page.evaluate(() => window.quindrel.firstFrameAt));
    await context.close();
  }
  console.log(`navigation to first drawn frame, scene 0, ${line ? "9 Mbit/s 60 ms line" : "loopback"}, 5 runs: first visit median ${median(cold).toFixed(0)} ms ` +
              `(${cold.map((x) => x.toFixed(0)).join(", ")}); from the worker's cache median ${median(warm).toFixed(0)} ms ` +
              `(${warm.map((x) => x.toFixed(0)).join(", ")})`);
}

async function tapPoint(page, path) {
  return page.evaluate((p) => window.quindrel.pointOf(p), path);
}

async function firing(browser, url) {
  const context = await phone(browser);
  const page = await context.newPage();
  await page.goto(url + "index.html?scene=1");
  await framesDrawn(page, 30);
  const at = await tapPoint(page, "parts/trigger");
  await page.evaluate(() => {
    window.quindrel.stepMs.length = 0;
    const gaps = (window.rafGaps = []);
    let last = performance.now();
    const tick = (t) => { gaps.push(t - last); last = t; requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  });
  const figures = () => page.evaluate(() => ({ ...window.quindrel.soundDevice().figures }));
  const before = await figures();
  const start = Date.now();
  // Now and then a slow frame: the main thread held for 40 ms, as a busy phone holds it.
  for (let i = 0; Date.now() - start < 6000; ++i) {
    await page.touchscreen.tap(at.x, at.y);
    if (i % 4 === 3) await page.evaluate(() => { const t = performance.now(); while (performance.now() - t < 40); });
    await page.waitForTimeout(250);
  }
  const after = await figures();
  const { steps, gaps, size, worklet, base, output, rate } = await page.evaluate(() => {
    const ctx = window.quindrel.audioContext();
    return { steps: window.quindrel.stepMs.slice(), gaps: window.rafGaps.slice(1), size: [canvas.width, canvas.height],
             worklet: window.quindrel.soundDevice().worklet, base: ctx.baseLatency, output: ctx.outputLatency, rate: ctx.sampleRate };
  });
  console.log(`firing the six-shot revolver at ${size[0]}x${size[1]} for 6 s (${steps.length} frames): game step with GL calls ` +
              `${mean(steps).toFixed(2)} ms average, ${median(steps).toFixed(2)} median, ${Math.max(...steps).toFixed(2)} max; ` +
              `animation-frame interval ${mean(gaps).toFixed(2)} ms average, ${Math.max(...gaps).toFixed(2)} max`);
  const applied = after.framesApplied - before.framesApplied;
  const quantum = 128 / rate * 1000;
  const waited = (after.aheadTotal - before.aheadTotal) / applied / rate * 1000;
  console.log(`sound while firing, mixed ${worklet ? "on the audio thread (AudioWorklet)" : "on the main thread (ScriptProcessorNode)"} at ${rate} Hz: ` +
              `${after.framesMixed - before.framesMixed} frames mixed (${((after.framesMixed - before.framesMixed) / rate).toFixed(2)} s), ` +
              `${after.skipped - before.skipped} quanta skipped (the mixer is asked for each one: it cannot run dry); ` +
              `a frame's sound scheduled ahead of the device ${(waited + quantum).toFixed(1)} ms on average, at most ` +
              `${(after.aheadMost / rate * 1000 + quantum).toFixed(1)} ms (${applied} frames: the wait to keep its place in time and the ${quantum.toFixed(1)} ms quantum); ` +
              `the browser's own: base latency ${(base * 1000).toFixed(1)} ms, output latency ${output === undefined ? "not reported" : (output * 1000).toFixed(1) + " ms"}`);
  await context.close();
}

async function touchToSound(browser, url) {
  const context = await phone(browser);
  const page = await context.newPage();
  await page.goto(url + "index.html?scene=2");
  await framesDrawn(page, 30);
  const at = await tapPoint(page, "parts/trigger");
  for (let i = 0; i < 10; ++i) { await page.touchscreen.tap(at.x, at.y); await page.waitForTimeout(400); }
  const { frames, ms, delivery } = await page.evaluate(() => ({ frames: window.quindrel.touchToSound.slice(), ms: window.quindrel.touchToQueueMs.slice(), delivery: window.quindrel.touchDeliveryMs.slice() }));
  const range = (xs) => `${Math.min(...xs).toFixed(1)} to ${Math.max(...xs).toFixed(1)} ms, median ${median(xs).toFixed(1)} ms`;
  console.log(`touch to its sound handed to the audio thread, snub-nosed revolver: ${frames.length} touches, frames ${frames.join(" ")}; ` +
              `from the page's touch handler to the sound queued ${range(ms)}; the touch event's age when the page's handler ran ${range(delivery)}`);
  await context.close();
}

await sizes();
const site = await serve();
const browser = await launch();
try {
  await firstFrame(browser, site.url, false);
  await firstFrame(browser, site.url, true);
  await firing(browser, site.url);
  await touchToSound(browser, site.url);
} finally {
  await browser.close();
  await site.close();
}
