// The page's figures: what it downloads by kind, how long it takes to reach the main menu, and
// what a frame costs on the main thread (and how much of that is inside WebGL calls), at a
// phone's size and once more with the processor slowed down four times, as a weak phone.
//   node figures.mjs PAGE_FOLDER [OUT_FOLDER]
// The test (test.mjs) prints the same lines; this runs them alone, on any built page.
import { existsSync, readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";
import { Browser } from "./browser.mjs";
import { serve } from "./serve.mjs";

const sleep = (ms) => new Promise((d) => setTimeout(d, ms));
const mb = (n) => (n / 1048576).toFixed(2) + " MB";
const kb = (n) => (n / 1024).toFixed(0) + " KB";

export const phone = { width: 640, height: 360, scale: 2, touch: true };

// What kind of thing a file of the page, or a file packed inside its data, is.
function kindOf(name) {
  if (/\.(wasm|js)$/.test(name) && !/\/assets\//.test(name)) return "code";
  if (/\.(wav|ogg)$/.test(name)) return "sounds";
  if (/\.(ttf|otf)$/.test(name)) return "fonts";
  if (/\.(png|jpg|ico)$/.test(name)) return "pictures";
  if (/\.json$/.test(name) && /\/assets\//.test(name)) return "scenes and data";
  return "page";
}

function packed(bytes) {
  return {
    raw: bytes.length,
    gzip: gzipSync(bytes, { level: 9 }).length,
    br: brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length,
  };
}

// Sizes by kind, compressed as the server sends them (its .br copy where there is one, else
// the file itself: an older page was sent as it is). The data file is split by the files packed
// in it, each compressed on its own (near enough to its share of the whole).
export function downloadFigures(folder) {
  const kinds = {};
  const add = (kind, s) => {
    const k = (kinds[kind] ||= { raw: 0, gzip: 0, br: 0, sent: 0 });
    k.raw += s.raw;
    k.gzip += s.gzip;
    k.br += s.br;
    k.sent += s.sent;
  };
  let sent = 0, raw = 0;
  const files = readdirSync(folder).filter((f) => !/\.(br|gz)$/.test(f) && statSync(join(folder, f)).isFile());
  const js = files.find((f) => /^furrow(\.[0-9a-f]+)?\.js$/.test(f));
  for (const f of files) {
    const bytes = readFileSync(join(folder, f));
    const compressed = existsSync(join(folder, f + ".br"));
    const br = compressed ? statSync(join(folder, f + ".br")).size : bytes.length;
    sent += br;
    raw += bytes.length;
    if (!f.endsWith(".data")) {
      add(kindOf(f), { ...packed(bytes), sent: br });
      continue;
    }
    // "loadPackage({"files": [{"filename": "/assets/...", "start": 0, "end": 10}, ...]"
    const meta = readFileSync(join(folder, js), "utf8").match(/loadPackage\((\{"files":.*?\]).*?\}\)/s);
    const list = meta ? JSON.parse(meta[1] + "}").files : [];
    const total = list.reduce((a, e) => a + packed(bytes.subarray(e.start, e.end)).br, 0) || 1;
    for (const e of list) {
      const s = packed(bytes.subarray(e.start, e.end));
      add(kindOf(e.filename), { ...s, sent: compressed ? (br * s.br) / total : s.raw });
    }
  }
  const line = Object.entries(kinds).sort((a, b) => b[1].sent - a[1].sent)
    .map(([k, s]) => `${k} ${mb(s.sent)} (${mb(s.raw)} raw, ${mb(s.br)} compressed)`).join(", ");
  return { sent, raw, kinds, line: `download ${line}; total ${mb(sent)} as sent (${mb(raw)} raw)` };
}

// "furrow: scene 1 scenes/menu.scene.json shown 2345 ms after the page began loading"
export const menuShown = (page, timeoutMs = 180000) =>
  page.waitForLine(/^furrow: scene 1 .* shown \d+ ms/, { timeoutMs, from: 0 });
export const menuMs = (line) => Number(line.match(/(\d+) ms/)[1]);

export async function openPhonePage(browser, { probe = false, throttle = 1, size = phone } = {}) {
  const page = await browser.newPage(size);
  // 2 GB of memory, which the settings answer with the low graphics level (a software-rendered
  // browser draws the higher ones' shadows too slowly for a test).
  await page.send("Page.addScriptToEvaluateOnNewDocument", {
    source: 'Object.defineProperty(Navigator.prototype, "deviceMemory", { get: () => 2 });',
  });
  if (probe) await page.probeMainThread();
  if (throttle !== 1) await page.send("Emulation.setCPUThrottlingRate", { rate: throttle });
  return page;
}

export function frameLine(where, m) {
  return `${where}: ${m.interval.toFixed(1)} ms between frames, ${m.perFrame.toFixed(2)} ms of main thread ` +
         `a frame, ${(100 * m.glShare).toFixed(0)}% of it inside WebGL calls, ` +
         `${(100 * m.waitShare).toFixed(1)}% inside ${m.waitCalls.toFixed(1)} calls a frame that wait for the GPU ` +
         `(${m.frames} frames)`;
}

// A fresh profile each time: the first visit, with nothing cached.
export async function pageFigures(url, { throttle = 1, seconds = 8 } = {}) {
  const browser = await Browser.launch(phone);
  try {
    const page = await openPhonePage(browser, { probe: true, throttle });
    await page.goto(url);
    const ms = menuMs(await menuShown(page));
    await sleep(3000);  // the menu's cover lifts
    const menu = await page.mainThread(seconds * 1000);
    // The first farming level on foot, opened straight from the address.
    await page.goto(url + "?scene=2");
    await page.waitForLine(/^furrow: scene 2 /, { timeoutMs: 180000, from: 0 });
    await sleep(5000);  // the cover lifts, the advertisement goes
    const level = await page.mainThread(seconds * 1000);
    return { ms, menu, level };
  } finally {
    await browser.close();
  }
}

// The page's figures on this phone and on one with its processor slowed four times, a line each.
export async function printPageFigures(url) {
  for (const throttle of [1, 4]) {
    const f = await pageFigures(url, { throttle });
    const how = throttle === 1 ? "" : ` (processor slowed ${throttle}x)`;
    console.log(`web figure: main menu ${f.ms} ms after the page began loading${how}`);
    console.log("web figure: " + frameLine(`the main menu${how}`, f.menu));
    console.log("web figure: " + frameLine(`the level on foot${how}`, f.level));
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder] = process.argv.slice(2);
  if (!folder) {
    console.error("usage: node figures.mjs PAGE_FOLDER");
    process.exit(2);
  }
  console.log("web figure: " + downloadFigures(folder).line);
  const server = await serve(folder);
  const url = `http://127.0.0.1:${server.address().port}/`;
  try {
    await printPageFigures(url);
  } finally {
    server.close();
  }
}
