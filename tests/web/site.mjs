// What the web tests and the figures share: the built site served on 127.0.0.1, and Debian's
// Chromium, headless, driven by playwright-core.
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { execFileSync } from "node:child_process";
import { extname, join, normalize, resolve } from "node:path";
import { chromium } from "playwright-core";

export const siteDir = resolve(process.env.QUINDREL_SITE || new URL("../../build-web/site", import.meta.url).pathname);

const types = {
  ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
  ".json": "application/json", ".webmanifest": "application/manifest+json",
  ".png": "image/png", ".svg": "image/svg+xml", ".pack": "application/octet-stream",
};

/// The site served as a static host does, on a free port: a file's gzip twin (NAME.gz) sent as it
/// is to a browser that takes gzip. `requests` lists the paths asked for.
export async function serve(dir = siteDir) {
  const requests = [];
  const server = createServer(async (req, res) => {
    const path = decodeURIComponent(new URL(req.url, "http://x").pathname);
    requests.push(path);
    const file = normalize(join(dir, path.endsWith("/") ? path + "index.html" : path));
    if (!file.startsWith(dir)) { res.writeHead(403).end(); return; }
    const headers = { "content-type": types[extname(file)] || "application/octet-stream", "cache-control": "no-cache", vary: "accept-encoding" };
    try {
      let body;
      if (/\bgzip\b/.test(req.headers["accept-encoding"] || "") && (await exists(file + ".gz"))) {
        body = await readFile(file + ".gz");
        headers["content-encoding"] = "gzip";
      } else {
        body = await readFile(file);
      }
      res.writeHead(200, headers);
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return { url: `http://127.0.0.1:${server.address().port}/`, requests, close: () => new Promise((ok) => server.close(ok)) };
}

/// A 9 Mbit/s line with 60 ms of latency each way, as a phone on a middling mobile network has.
export async function throttle(page, { mbit = 9, latency = 60 } = {}) {
  const client = await page.context().newCDPSession(page);
  await client.send("Network.enable");
  await client.send("Network.emulateNetworkConditions", {
    offline: false, latency, downloadThroughput: (mbit * 1e6) / 8, uploadThroughput: (mbit * 1e6) / 8,
  });
  return client;
}

/// Chromium from PATH or QUINDREL_CHROMIUM; null when there is none.
export function chromiumPath() {
  if (process.env.QUINDREL_CHROMIUM) return process.env.QUINDREL_CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"], { encoding: "utf8" }).trim() || null;
  } catch {
    return null;
  }
}

/// Headless Chromium drawing WebGL in software, without the background traffic a closed
/// network refuses.
export function launch() {
  return chromium.launch({
    executablePath: chromiumPath(),
    headless: true,
    args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--disable-background-networking",
           "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
           "--autoplay-policy=no-user-gesture-required"],
  });
}

/// A phone's context: 360x640 CSS pixels at 3 device pixels each (1080x1920), touch, portrait.
export function phone(browser, { landscape = false, scale = 3 } = {}) {
  const viewport = landscape ? { width: 640, height: 360 } : { width: 360, height: 640 };
  return browser.newContext({ viewport, deviceScaleFactor: scale, hasTouch: true, isMobile: true });
}

/// Waits until the game has drawn `frames` frames (its own count).
export async function framesDrawn(page, frames, timeout = 20000) {
  await page.waitForFunction((n) => window.quindrel && window.quindrel.frame >= n, frames, { timeout });
}

export async function exists(path) {
  try { await stat(path); return true; } catch { return false; }
}
