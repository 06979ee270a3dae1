// The README's pictures of the page in a phone's viewport, portrait and landscape:
// `node tests/web/screenshots.mjs` after `./quindrel web build` writes docs/web-*.png.
import { fileURLToPath } from "node:url";
import { framesDrawn, launch, phone, serve } from "./site.mjs";

const docs = fileURLToPath(new URL("../../docs/", import.meta.url));
const site = await serve();
const browser = await launch();
const shots = [
  { file: "web-menu-portrait.png", scene: 0 },
  { file: "web-revolver-portrait.png", scene: 1, tap: "parts/trigger", after: 450 },
  { file: "web-snub-landscape.png", scene: 2, landscape: true, tap: "parts/trigger", after: 120 },
  { file: "web-options-landscape.png", scene: 1, landscape: true, tap: "Canvas/options", after: 800 },
];
try {
  for (const s of shots) {
    const context = await phone(browser, { landscape: s.landscape, scale: 2 });
    const page = await context.newPage();
    await page.goto(site.url + `index.html?scene=${s.scene}`);
    await framesDrawn(page, 30);
    if (s.tap) {
      const at = await page.evaluate((p) => window.quindrel.pointOf(p), s.tap);
      await page.touchscreen.tap(at.x, at.y);
      await page.waitForTimeout(s.after);
    }
    await page.screenshot({ path: docs + s.file });
    console.log("docs/" + s.file);
    await context.close();
  }
} finally {
  await browser.close();
  await site.close();
}
