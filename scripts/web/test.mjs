// The page in headless Chromium, as a phone's browser plays it:
//   - it is small (at most 3 MB as sent), needs no WebAssembly newer than its floor, installs
//     (Chromium's own check) and starts without the browser features its floor lacks;
//   - the bot wins the first farming level with its milestones in the console, and the coins
//     survive the page being stopped mid-run, a reload, and a second tab on the same profile
//     (which waits for the first to close and loses nothing);
//   - refused storage and storage cleared while the game runs: the player is told, nothing
//     committed is lost;
//   - the first touch starts the sound, upright and sideways; a still screen draws nothing;
//   - real touches lead through every menu screen into a level and its pause, and quit goes back
//     to the start-up screen; a picture of each screen is kept;
//   - with the server stopped, a second visit loads from the page's cache and reaches the menu.
// Prints the page's figures: download by kind, time to the main menu, frame time and the main
// thread's share inside WebGL, once more with the processor slowed down four times.
//   node test.mjs PAGE_FOLDER OUT_FOLDER [--full]
// The bot plays in a page without a canvas, as fast as the browser lets it; with --full it plays
// in the canvas, drawing every frame (minutes with a software renderer). Fails with the reason
// and the page's last console lines.
import { mkdirSync, readFileSync, readdirSync, statSync } from "node:fs";
import { join } from "node:path";
import { Browser } from "./browser.mjs";
import { serve } from "./serve.mjs";
import { downloadFigures, menuMs, menuShown, openPhonePage, phone, printPageFigures } from "./figures.mjs";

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
const started = Date.now();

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
  page.evaluate(`typeof Module !== "undefined" && Module.calledRun ? Module.ccall("furrow_ui_shown", "number", ["string"], [${JSON.stringify(name)}]) : 0`);
const visible = (page, id) =>
  page.evaluate(`(() => { const e = document.getElementById(${JSON.stringify(id)}); return !!e && getComputedStyle(e).display !== "none"; })()`);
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
const soundState = (page) =>
  page.evaluate(`typeof AL === "undefined" || !AL.contexts ? "none" :
    Object.values(AL.contexts).map((c) => c && c.audioCtx ? c.audioCtx.state : "none").join(",")`);
function noErrors(page) {
  const errors = page.lines.filter((l) => /^uncaught|WebGL: |GL error/.test(l));
  if (errors.length) throw new Error("the page reported errors:\n  " + errors.join("\n  "));
}

// 1. What it downloads, and what it needs of the browser.
const download = downloadFigures(folder);
console.log("web figure: " + download.line);
if (download.sent > 3 * 1048576) throw new Error(`the page sends ${(download.sent / 1048576).toFixed(2)} MB, over its 3 MB`);
// This node's engine is a release later than the floor's oldest (Chrome 112): a module that
// needs anything newer than that does not validate here.
const wasm = readdirSync(folder).find((f) => /^furrow\.[0-9a-f]+\.wasm$/.test(f));
if (!WebAssembly.validate(readFileSync(join(folder, wasm))))
  throw new Error(`${wasm} needs WebAssembly features newer than the page's floor`);

let server = await serve(folder);
const port = server.address().port;
const url = `http://127.0.0.1:${port}/`;
// What a browser asks for by itself, and the worker that keeps the page.
for (const file of ["favicon.ico", "manifest.webmanifest", "sw.js", "icon-192.png", "icon-512.png"]) {
  const response = await fetch(url + file);
  if (!response.ok) throw new Error(`${file}: ${response.status}`);
}
let browser = await Browser.launch(phone);
let current;
try {
  // 2. Chromium's installability check, and a start without what the floor's browsers lack
  // (Safari and Firefox have no device memory, connection type or orientation lock; an
  // iPhone no full screen; Firefox 121 no wake lock).
  {
    const page = (current = await browser.newPage(phone));
    await page.send("Page.addScriptToEvaluateOnNewDocument", { source: `
      for (const [owner, name] of [[Navigator.prototype, "deviceMemory"], [Navigator.prototype, "connection"],
                                   [Navigator.prototype, "wakeLock"], [Element.prototype, "requestFullscreen"],
                                   [ScreenOrientation.prototype, "lock"]])
        delete owner[name];` });
    await page.goto(url);
    await menuShown(page);
    const { installabilityErrors } = await page.send("Page.getInstallabilityErrors");
    const errors = installabilityErrors.map((e) => e.errorId);
    if (errors.length) throw new Error("Chromium would not install the page: " + errors.join(", "));
    noErrors(page);
    step("the page installs, and starts without device memory, connection, wake lock, full screen or orientation lock");
    await page.close();
  }

  // 3. The bot plays from the boot scene, 30 frames a game second.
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
  await a.waitForLine("autoplay: field 50%", { timeoutMs: minutes(10), from: 0 });
  if (full) await a.screenshot(join(out, "bot-level.png"));

  // 4. The win is stored as it is committed: with the game stopped on the win screen (before
  // the bot ends the run, which writes back once more), a second tab must not open the store
  // while this one lives; it waits, says so, and reads the coins once this tab has closed.
  await a.waitForLine("furrow: paused on the Win Screen", { timeoutMs: minutes(15), from: 0 });
  await storageIdle(a);
  const coinsAtWin = await prefInt(a, "TotalCoins");
  if (!(coinsAtWin > before)) throw new Error(`the win paid nothing: ${before} coins before, ${coinsAtWin} after`);
  step(`${before} coins before the level, ${coinsAtWin} on the win screen`);
  const b = (current = await openPhonePage(browser));
  await b.goto(url);
  await b.waitForLine("furrow: the game is open in another tab", { timeoutMs: 60000, from: 0 });
  await sleep(2000);
  if (!(await visible(b, "elsewhere"))) throw new Error("the second tab does not say that the game is open elsewhere");
  if (b.lines.some((l) => /^furrow: scene /.test(l))) throw new Error("the second tab started the game while the first had it");
  await b.screenshot(join(out, "second-tab.png"));
  step("a second tab waits, saying the game is open in another tab");
  current = a;
  await a.send("Page.bringToFront");  // a hidden page is paused
  await a.evaluate("Module.resumeMainLoop()");
  const won = await a.waitForLine(/^autoplay: won farming level 1 in \d+ s/, { timeoutMs: minutes(2), from: 0 });
  const coinsLine = await a.waitForLine(/^autoplay: coins /, { timeoutMs: 10000, from: 0 });
  await a.waitForLine("furrow: ended (exit code 0)", { timeoutMs: 20000, from: 0 });
  const shownCoins = Number(coinsLine.replace(/\D/g, ""));
  if (shownCoins !== coinsAtWin)
    throw new Error(`the win screen says "${coinsLine}" but the store holds ${coinsAtWin}`);
  step(`${won.replace("autoplay: ", "")}, ${coinsLine.replace("autoplay: ", "")}`);
  await storageIdle(a);
  await a.close();
  current = b;
  await b.send("Page.bringToFront");
  await menuShown(b);
  if (await visible(b, "elsewhere")) throw new Error("the second tab still says the game is open elsewhere");
  const seen = await prefInt(b, "TotalCoins");
  if (seen !== coinsAtWin)
    throw new Error(`the second tab reads ${seen} coins, not the ${coinsAtWin} of the first tab's win`);
  step("with the first tab closed the second one starts, with the coins of the win");

  // 5. Storage cleared while the game runs: the next save opens the database anew and writes
  // everything back, so a reload still has the coins.
  await storageIdle(b);
  await b.send("Storage.clearDataForOrigin", { origin: url.slice(0, -1), storageTypes: "indexeddb" });
  await sleep(500);
  await b.evaluate("Module.furrowStorage.persist()");
  await storageIdle(b);
  const reopened = await b.evaluate("Module.furrowStorage.reopened");
  await b.goto(url);
  await menuShown(b);
  const afterClear = await prefInt(b, "TotalCoins");
  if (afterClear !== coinsAtWin) throw new Error(`after the storage was cleared and a save, a reload has ${afterClear} coins, not ${coinsAtWin}`);
  step(`storage cleared under the game: the next save reopened it (${reopened} time) and a reload has the ${afterClear} coins`);

  // 6. The figures of a page that draws, on this phone, and on a slower one.
  await printPageFigures(url);

  // 7. Real touches through every screen, with a picture of each; the pause keeps its picture.
  step("reload");
  await b.goto(url);
  const menu = await menuShown(b);
  console.log(`web figure: main menu ${menuMs(menu)} ms after the page began loading (a reload)`);
  await waitFor("a Play button that takes a tap", async () => (await shown(b, "Play Button")) === 2, 30000);
  await sleep(1500);
  if ((await shown(b, "Garage Screen")) > 0) throw new Error("the garage opened without a touch");
  await b.screenshot(join(out, "menu.png"));
  await tap(b, "Settings Button", "Settings Screen");
  await b.screenshot(join(out, "settings.png"));
  await tap(b, "OK Button", "Main Menu Screen");
  await tap(b, "Play Button", "Garage Screen");
  await b.screenshot(join(out, "garage.png"));
  const refused = b.lines.filter((l) => /A sequence cannot start/.test(l));
  if (refused.length) throw new Error("entering the garage logged:\n  " + refused.join("\n  "));
  await tap(b, "Select Button", "Mode Screen");
  await b.screenshot(join(out, "mode.png"));
  await tap(b, "Farming Button", "Level Screen");
  await b.screenshot(join(out, "levels.png"));
  const mark = b.lines.length;
  await tap(b, "Level 1 Button");
  await b.waitForLine(/^furrow: scene 2 /, { timeoutMs: minutes(2), from: mark });
  await sleep(5000);  // the cover lifts, the advertisement goes
  await b.screenshot(join(out, "level.png"));
  if (statSync(join(out, "level.png")).size < 30000) throw new Error("the picture of the level is nearly empty");
  await tap(b, "Pause Button", "Pause Screen");
  await sleep(1500);
  const drawn = "[Module._furrow_frames(), Module._furrow_frames_drawn()]";
  const [f0, d0] = await b.evaluate(drawn);
  await sleep(3000);
  const [f1, d1] = await b.evaluate(drawn);
  console.log(`web figure: paused, ${d1 - d0} of ${f1 - f0} frames drawn`);
  if (d1 - d0 > (f1 - f0) / 2) throw new Error(`paused, the page still drew ${d1 - d0} of ${f1 - f0} frames`);
  await b.screenshot(join(out, "pause.png"));
  noErrors(b);
  await b.close();

  // 8. The first touch starts the sound, sideways and upright (behind the notice, which keeps
  // the canvas from drawing); quit goes back to the start-up screen.
  await browser.close();
  browser = await Browser.launch({ ...phone, soundNeedsGesture: true });
  for (const [how, size] of [["sideways", phone], ["upright", { ...phone, width: phone.height, height: phone.width }]]) {
    const page = (current = await openPhonePage(browser, { size }));
    await page.goto(url);
    await menuShown(page);
    await sleep(1500);
    const was = await soundState(page);
    if (how === "upright") {
      if (!(await visible(page, "turn"))) throw new Error("upright, the page does not ask for a turn");
      const [f0, d0] = await page.evaluate(drawn);
      await sleep(1000);
      const [f1, d1] = await page.evaluate(drawn);
      if (d1 > d0) throw new Error(`behind the turn notice the page drew ${d1 - d0} of ${f1 - f0} frames`);
      await page.screenshot(join(out, "upright.png"));
    }
    await page.tap(size.width / 2, size.height / 2);
    await waitFor(`the sound running after the first touch (${how})`, async () => (await soundState(page)) === "running", 5000);
    step(`${how}: the sound was ${was} before the first touch and runs after it`);
    if (how === "sideways") {
      await tap(page, "Quit Button", "Quit Screen");
      await page.screenshot(join(out, "quit.png"));
      const from = page.lines.length;
      await tap(page, "Quit Yes Button");
      await page.waitForLine("furrow: back to the start-up screen", { timeoutMs: 20000, from });
      // The page loads again: a picture waits for the new start-up screen.
      await page.waitForLine(/^furrow: scene 0 /, { timeoutMs: 60000, from });
      await page.screenshot(join(out, "start-up.png"));
      await page.waitForLine(/^furrow: scene 1 /, { timeoutMs: 60000, from });
      step("quit, yes: back to the start-up screen, then the menu");
    }
    noErrors(page);
    await page.close();
  }

  // 9. Refused storage: the game plays, and the player is told that progress is not saved.
  {
    const page = (current = await openPhonePage(browser));
    await page.send("Page.addScriptToEvaluateOnNewDocument", {
      source: 'IDBFactory.prototype.open = function () { throw new DOMException("refused", "SecurityError"); };',
    });
    await page.goto(url);
    await menuShown(page);
    const notice = "Progress could not be saved: free some space";
    await waitFor("the notice of a failed save", () =>
      page.evaluate(`Module.ccall("furrow_notice_raised", "number", ["string"], [${JSON.stringify(notice)}])`), 10000);
    if (page.lines.some((l) => /progress is saved in the browser/.test(l))) throw new Error("with storage refused, the log says progress is saved");
    await sleep(500);
    await page.screenshot(join(out, "storage-refused.png"));
    step(`storage refused: "${notice}" on screen`);
    await page.close();
  }

  // 10. Offline: a page that has been visited once loads from its cache with the server gone.
  {
    const page = (current = await openPhonePage(browser));
    await page.goto(url);
    await menuShown(page);
    await waitFor("the page's service worker", () =>
      page.evaluate("navigator.serviceWorker.ready.then((r) => !!r.active && !!navigator.serviceWorker.controller || !!r.active)"), 30000);
    await sleep(1000);
    server.closeAllConnections?.();
    await new Promise((d) => server.close(d));
    server = null;
    await page.goto(url);
    const again = await menuShown(page);
    console.log(`web figure: main menu ${menuMs(again)} ms after the page began loading, offline from its cache`);
    noErrors(page);
    step("with the server stopped, a second visit loads from the cache and reaches the menu");
  }
  console.log(`web test: passed in ${((Date.now() - started) / 1000).toFixed(0)} s`);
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
  server?.close();
}
