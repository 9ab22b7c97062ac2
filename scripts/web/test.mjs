// The page in headless Chromium, as a phone's browser plays it: the bot wins the first farming
// level with its milestones in the console, the coins survive the page being stopped mid-run and
// a reload, real touches on the menus' buttons take the player into a level, and pictures of
// it are kept. Prints the page's figures (download size, time to the main menu, frame time).
//   node test.mjs PAGE_FOLDER OUT_FOLDER [--full]
// The bot plays in a page without a canvas, as fast as the browser lets it; with --full it plays
// in the canvas, drawing every frame (minutes with a software renderer). The pictures go to
// OUT_FOLDER (garage.png, level.png). Fails with the reason and the page's last console lines.
import { mkdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";
import { Browser } from "./browser.mjs";
import { serve } from "./serve.mjs";

const args = process.argv.slice(2);
const full = args.includes("--full");
const [folder, out] = args.filter((a) => a !== "--full");
if (!folder || !out) {
  console.error("usage: node test.mjs PAGE_FOLDER OUT_FOLDER [--full]");
  process.exit(2);
}
mkdirSync(out, { recursive: true });
const minutes = (m) => m * 60000;
const sleep = (ms) => new Promise((d) => setTimeout(d, ms));
const step = (what) => console.log(`web test: ${what}`);

// What a phone sends: 640x360 CSS pixels at two pixels each, touch, and 2 GB of memory, which
// the game's settings read from the browser and answer with the low graphics level (a
// software-rendered browser draws the shadows of the higher ones too slowly for a test).
const phone = { width: 640, height: 360, scale: 2, touch: true };
async function openPhonePage(browser) {
  const page = await browser.newPage(phone);
  await page.send("Page.addScriptToEvaluateOnNewDocument", {
    source: 'Object.defineProperty(Navigator.prototype, "deviceMemory", { get: () => 2 });',
  });
  return page;
}
// Frame time over ten seconds of what the page does now.
async function frameTime(page) {
  const f0 = await page.evaluate("Module._furrow_frames()"), t0 = Date.now();
  await sleep(10000);
  const frames = (await page.evaluate("Module._furrow_frames()")) - f0;
  return `${((Date.now() - t0) / frames).toFixed(1)} ms a frame over ${frames} frames ` +
         `(${phone.width * phone.scale}x${phone.height * phone.scale} pixels, low graphics)`;
}
// A finger on the element's centre; then the screen named (if any) must come up.
async function tap(page, button, then) {
  await waitFor(`a ${button} that takes a tap`, async () => (await shown(page, button)) === 2, 30000);
  const at = await page.evaluate(`[0, 1].map((axis) => Module.ccall("furrow_ui_centre", "number", ["string", "number"], [${JSON.stringify(button)}, axis]))`);
  await page.tap(at[0], at[1]);
  const where = at.map((v) => v.toFixed(0)).join(",");
  if (!then) return step(`a touch at ${where} on ${button}`);
  await waitFor(`the ${then} after a touch on ${button}`, async () => (await shown(page, then)) > 0, 20000);
  step(`a touch at ${where} on ${button} brought up the ${then}`);
  await sleep(1500);  // the screen's cover lifts
}
const prefInt = (page, key) =>
  page.evaluate(`Module.ccall("furrow_pref_int", "number", ["string", "number"], [${JSON.stringify(key)}, 0])`);
const shown = (page, name) =>
  page.evaluate(`Module.ccall("furrow_ui_shown", "number", ["string"], [${JSON.stringify(name)}])`);
async function waitFor(what, test, timeoutMs) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await test()) return;
    if (Date.now() > end) throw new Error(`${what} did not happen within ${timeoutMs / 1000} s`);
    await sleep(100);
  }
}
// Until the page's write-backs to IndexedDB are done.
const storageIdle = (page) =>
  waitFor("the write-back to the browser's storage", () =>
    page.evaluate("Module.furrowStorage.loaded && !Module.furrowStorage.busy"), 20000);
// "furrow: scene 1 scenes/menu.scene.json shown 2345 ms after the page began loading"
const menuShown = (page) => page.waitForLine(/^furrow: scene 1 .* shown \d+ ms/, { timeoutMs: minutes(3), from: 0 });

const sizes = ["furrow.wasm", "furrow.data", "furrow.js", "index.html"].map((f) => {
  const bytes = readFileSync(join(folder, f));
  return { f, raw: bytes.length, gz: gzipSync(bytes, { level: 9 }).length };
});
const mb = (n) => (n / 1048576).toFixed(2) + " MB";
console.log("web figure: download " + sizes.map((s) => `${s.f} ${mb(s.gz)} (of ${mb(s.raw)})`).join(", ") +
            `; total ${mb(sizes.reduce((a, s) => a + s.gz, 0))} gzip-compressed`);

const server = await serve(folder);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await Browser.launch(phone);
let current;
try {
  // 1. The bot plays from the boot scene, 30 frames a game second.
  step(`the bot plays farming level 1 (${full ? "drawing every frame" : "without a canvas"})`);
  const a = (current = await openPhonePage(browser));
  await a.goto(url + (full ? "?" : "?headless&") + "autoplay&fixed-dt=0.0333333");
  await menuShown(a);
  await a.evaluate('Module.furrowPauseOn = "Win Screen"');
  const before = await prefInt(a, "TotalCoins");
  for (const milestone of ["main menu", "garage", "mode selection", "level selection",
                           "level started: farming level 1", "in the tractor", "engine started",
                           "tool attached", "field 25%"])
    await a.waitForLine(`autoplay: ${milestone}`, { timeoutMs: minutes(5), from: 0 });
  if (full) {
    // A working level: the tractor ploughs.
    console.log("web figure: the bot's level: " + (await frameTime(a)));
  }
  await a.waitForLine("autoplay: field 50%", { timeoutMs: minutes(10), from: 0 });
  if (full) await a.screenshot(join(out, "bot-level.png"));

  // 2. The win is stored as it is committed: with the game stopped on the win screen (before
  // the bot ends the run, which writes back once more), a second page reads the coins.
  await a.waitForLine("furrow: paused on the Win Screen", { timeoutMs: minutes(15), from: 0 });
  await storageIdle(a);
  const coinsAtWin = await prefInt(a, "TotalCoins");
  if (!(coinsAtWin > before)) throw new Error(`the win paid nothing: ${before} coins before, ${coinsAtWin} after`);
  step(`${before} coins before the level, ${coinsAtWin} on the win screen`);
  const b = await openPhonePage(browser);
  await b.goto(url);
  await menuShown(b);
  const seen = await prefInt(b, "TotalCoins");
  if (seen !== coinsAtWin)
    throw new Error(`another page of the game reads ${seen} coins from the browser's storage, not the ${coinsAtWin} of the win`);
  await b.close();
  await a.send("Page.bringToFront");
  step("another page reads the coins of the win from the browser's storage");
  current = a;
  await a.evaluate("Module.resumeMainLoop()");
  const won = await a.waitForLine(/^autoplay: won farming level 1 in \d+ s/, { timeoutMs: minutes(2), from: 0 });
  const coinsLine = await a.waitForLine(/^autoplay: coins /, { timeoutMs: 10000, from: 0 });
  await a.waitForLine("furrow: ended (exit code 0)", { timeoutMs: 20000, from: 0 });
  const shownCoins = Number(coinsLine.replace(/\D/g, ""));
  if (shownCoins !== coinsAtWin)
    throw new Error(`the win screen says "${coinsLine}" but the store holds ${coinsAtWin}`);
  step(`${won.replace("autoplay: ", "")}, ${coinsLine.replace("autoplay: ", "")}`);
  await storageIdle(a);

  // 3. A reload keeps them; a real touch on the menu's Play button opens the garage.
  step("reload");
  await a.goto(url);
  const menu = await menuShown(a);
  console.log(`web figure: main menu ${menu.match(/(\d+) ms/)[1]} ms after the page began loading (a reload)`);
  const reloaded = await prefInt(a, "TotalCoins");
  if (reloaded !== coinsAtWin) throw new Error(`after a reload the page has ${reloaded} coins, not ${coinsAtWin}`);
  step(`the reloaded page has the ${reloaded} coins`);
  // Nothing else moves the menu on: it stays as it is without a touch.
  await waitFor("a Play button that takes a tap", async () => (await shown(a, "Play Button")) === 2, 30000);
  await sleep(1500);
  if ((await shown(a, "Garage Screen")) > 0) throw new Error("the garage opened without a touch");
  await tap(a, "Play Button", "Garage Screen");
  await a.screenshot(join(out, "garage.png"));
  await tap(a, "Select Button", "Mode Screen");
  await tap(a, "Farming Button", "Level Screen");
  const mark = a.lines.length;
  await tap(a, "Level 1 Button");
  await a.waitForLine(/^furrow: scene 2 /, { timeoutMs: minutes(2), from: mark });
  await sleep(5000);  // the cover lifts, the advertisement goes
  console.log("web figure: the level on foot: " + (await frameTime(a)));
  await a.screenshot(join(out, "level.png"));
  if (statSync(join(out, "level.png")).size < 30000) throw new Error("the picture of the level is nearly empty");
  const errors = a.lines.filter((l) => /^uncaught|WebGL: |GL error/.test(l));
  if (errors.length) throw new Error("the page reported errors:\n  " + errors.join("\n  "));
  console.log("web test: passed");
} catch (e) {
  console.error(`web test: FAILED: ${e.message}`);
  if (current) {
    console.error("the page's last console lines:\n" + current.lines.slice(-25).map((l) => "    " + l).join("\n"));
    try {
      await current.screenshot(join(out, "failed.png"));
    } catch {}
  }
  process.exitCode = 1;
} finally {
  await browser.close();
  server.close();
}
