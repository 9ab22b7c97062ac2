// The page's packing: hashed names that every reference follows, a worker that lists them,
// compressed copies equal to their files, and refusals of sources that lack what it rewrites.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { brotliDecompressSync } from "node:zlib";
import { packagePage } from "../../scripts/web/package.mjs";

const page = join(import.meta.dirname ?? new URL(".", import.meta.url).pathname, "../../src/app/web");

// A PNG header is all the icon writer reads: the signature, then IHDR's width and height.
function png(size) {
  const b = Buffer.alloc(33);
  Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]).copy(b);
  b.writeUInt32BE(size, 16);
  b.writeUInt32BE(size, 20);
  return b;
}

function fixture() {
  const top = mkdtempSync(join(tmpdir(), "furrow-package-"));
  const built = join(top, "built"), icons = join(top, "icons");
  mkdirSync(built);
  mkdirSync(icons);
  writeFileSync(join(built, "furrow.js"), "var x = 1;\n".repeat(500));
  writeFileSync(join(built, "furrow.wasm"), Buffer.alloc(4096, 7));
  writeFileSync(join(built, "furrow.data"), Buffer.alloc(4096, 3));
  for (const size of [32, 192, 512]) writeFileSync(join(icons, `icon-${size}.png`), png(size));
  return { top, built, icons, out: join(top, "page") };
}

test("every reference follows the hashed names, and the copies decompress to their files", () => {
  const f = fixture();
  try {
    const names = packagePage(f.built, page, f.icons, f.out);
    const files = readdirSync(f.out);
    for (const [plain, hashed] of Object.entries(names)) {
      assert.match(hashed, /^furrow\.[0-9a-f]{16}\.(js|wasm|data)$/, plain);
      assert.ok(files.includes(hashed));
    }
    const index = readFileSync(join(f.out, "index.html"), "utf8");
    assert.ok(index.includes(`src="${names["furrow.js"]}"`));
    assert.ok(index.includes(JSON.stringify(names)));
    const worker = readFileSync(join(f.out, "sw.js"), "utf8");
    for (const hashed of Object.values(names)) assert.ok(worker.includes(`"${hashed}"`), hashed);
    assert.match(worker, /const VERSION = "furrow-[0-9a-f]{16}";/);
    const manifest = JSON.parse(readFileSync(join(f.out, "manifest.webmanifest"), "utf8"));
    assert.deepEqual(manifest.icons.map((i) => i.sizes), ["192x192", "512x512"]);
    const ico = readFileSync(join(f.out, "favicon.ico"));
    assert.equal(ico.readUInt16LE(2), 1);
    assert.equal(ico[6], 32);
    for (const file of files.filter((n) => n.endsWith(".br")))
      assert.deepEqual(brotliDecompressSync(readFileSync(join(f.out, file))),
                       readFileSync(join(f.out, file.slice(0, -3))), file);
    assert.ok(files.includes(names["furrow.wasm"] + ".br"));
    // The same input packs to the same names; a changed program to a new one.
    assert.deepEqual(packagePage(f.built, page, f.icons, f.out), names);
    writeFileSync(join(f.built, "furrow.wasm"), Buffer.alloc(4096, 8));
    assert.notEqual(packagePage(f.built, page, f.icons, f.out)["furrow.wasm"], names["furrow.wasm"]);
  } finally {
    rmSync(f.top, { recursive: true, force: true });
  }
});

test("a page without the places it rewrites is refused, not packed wrong", () => {
  const f = fixture();
  try {
    const sources = join(f.top, "sources");
    mkdirSync(sources);
    for (const file of ["manifest.json", "sw.js"]) writeFileSync(join(sources, file), readFileSync(join(page, file)));
    writeFileSync(join(sources, "index.html"), '<script src="furrow.js"></script>');
    assert.throws(() => packagePage(f.built, sources, f.icons, f.out), /index.html lacks/);
    rmSync(join(f.icons, "icon-32.png"));
    writeFileSync(join(sources, "index.html"), readFileSync(join(page, "index.html")));
    assert.throws(() => packagePage(f.built, sources, f.icons, f.out), /no icon-32.png/);
  } finally {
    rmSync(f.top, { recursive: true, force: true });
  }
});
