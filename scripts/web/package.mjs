// Makes the page that is served from what the compiler built: the program, its data and its
// script under names that carry their content's hash (cached for good, by the browser and by
// the service worker), the page and its manifest pointing at them, the icons, and a compressed
// copy of every file worth it (.br and .gz, which serve.mjs sends with their encoding).
//   node package.mjs BUILT_FOLDER PAGE_SOURCES ICONS OUT_FOLDER
// BUILT_FOLDER holds furrow.js, furrow.wasm and furrow.data; PAGE_SOURCES index.html,
// manifest.json and sw.js; ICONS the art tool's icon-*.png. OUT_FOLDER is made anew.
import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, readdirSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { brotliCompressSync, constants, gzipSync } from "node:zlib";

const hash = (bytes) => createHash("sha256").update(bytes).digest("hex").slice(0, 16);

// A .ico holding one PNG, as every browser since 2010 reads it.
export function icoFromPng(png) {
  const width = png.readUInt32BE(16), height = png.readUInt32BE(20);
  const head = Buffer.alloc(22);
  head.writeUInt16LE(0, 0);
  head.writeUInt16LE(1, 2);  // an icon
  head.writeUInt16LE(1, 4);  // one image
  head.writeUInt8(width >= 256 ? 0 : width, 6);
  head.writeUInt8(height >= 256 ? 0 : height, 7);
  head.writeUInt16LE(1, 10);  // colour planes
  head.writeUInt16LE(32, 12);  // bits a pixel
  head.writeUInt32LE(png.length, 14);
  head.writeUInt32LE(22, 18);
  return Buffer.concat([head, png]);
}

// Writes through a temporary name, so a stopped build leaves no half file under the real one.
function put(file, bytes) {
  writeFileSync(file + ".tmp", bytes);
  renameSync(file + ".tmp", file);
}

export function packagePage(built, sources, icons, out) {
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
  const names = {};
  for (const file of ["furrow.wasm", "furrow.data", "furrow.js"]) {
    const bytes = readFileSync(join(built, file));
    const [stem, ext] = file.split(".");
    names[file] = `${stem}.${hash(bytes)}.${ext}`;
    put(join(out, names[file]), bytes);
  }

  const iconFiles = readdirSync(icons).filter((f) => /^icon-\d+\.png$/.test(f));
  for (const f of iconFiles) put(join(out, f), readFileSync(join(icons, f)));
  if (!iconFiles.includes("icon-32.png")) throw new Error(`no icon-32.png in ${icons}`);
  put(join(out, "favicon.ico"), icoFromPng(readFileSync(join(icons, "icon-32.png"))));

  const manifest = JSON.parse(readFileSync(join(sources, "manifest.json"), "utf8"));
  manifest.icons = iconFiles.filter((f) => f !== "icon-32.png").map((f) => {
    const size = f.match(/\d+/)[0];
    return { src: f, sizes: `${size}x${size}`, type: "image/png", purpose: "any maskable" };
  });
  put(join(out, "manifest.webmanifest"), JSON.stringify(manifest, null, 2) + "\n");

  let page = readFileSync(join(sources, "index.html"), "utf8");
  const placeholder = "furrowFiles = {}";
  if (!page.includes(placeholder) || !page.includes('src="furrow.js"'))
    throw new Error(`index.html lacks "${placeholder}" or the furrow.js script`);
  page = page.replace(placeholder, "furrowFiles = " + JSON.stringify(names))
             .replace('src="furrow.js"', `src="${names["furrow.js"]}"`);
  put(join(out, "index.html"), page);

  // The worker's version names every file it caches, so any change makes a new cache.
  const cached = ["./", ...Object.values(names), "manifest.webmanifest", "favicon.ico", ...iconFiles];
  const version = hash(cached.join("\n") + page);
  let worker = readFileSync(join(sources, "sw.js"), "utf8");
  for (const [from, to] of [['const VERSION = "furrow-dev";', `const VERSION = "furrow-${version}";`],
                            ["const FILES = [];", `const FILES = ${JSON.stringify(cached)};`]]) {
    if (!worker.includes(from)) throw new Error(`sw.js lacks ${from}`);
    worker = worker.replace(from, to);
  }
  put(join(out, "sw.js"), worker);

  for (const f of readdirSync(out)) {
    const bytes = readFileSync(join(out, f));
    if (bytes.length < 1024) continue;
    const br = brotliCompressSync(bytes, {
      params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    });
    const gz = gzipSync(bytes, { level: 9 });
    // A picture or a sound hardly shrinks: no copy when it would save under a twentieth.
    if (br.length < bytes.length * 0.95) put(join(out, f + ".br"), br);
    if (gz.length < bytes.length * 0.95) put(join(out, f + ".gz"), gz);
  }
  return names;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  if (args.length !== 4) {
    console.error("usage: node package.mjs BUILT_FOLDER PAGE_SOURCES ICONS OUT_FOLDER");
    process.exit(2);
  }
  try {
    packagePage(...args);
  } catch (e) {
    console.error(`package.mjs: ${e.message}`);
    process.exit(1);
  }
}
