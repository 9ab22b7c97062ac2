// The page's local server: what it answers for odd addresses, links and encodings.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, mkdirSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { request } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { serve } from "../../scripts/web/serve.mjs";

// A raw request: the path goes out exactly as written (no URL normalising on our side).
function get(port, path, headers = {}) {
  return new Promise((done, fail) => {
    const r = request({ host: "127.0.0.1", port, path, headers }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => done({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    r.on("error", fail);
    r.end();
  });
}

async function withServer(body) {
  const top = mkdtempSync(join(tmpdir(), "furrow-serve-"));
  const root = join(top, "page");
  mkdirSync(root);
  writeFileSync(join(root, "index.html"), "<p>page</p>");
  writeFileSync(join(root, "furrow.0123456789abcdef.wasm"), "raw wasm");
  writeFileSync(join(root, "furrow.0123456789abcdef.wasm.br"), "br wasm");
  writeFileSync(join(root, "furrow.0123456789abcdef.wasm.gz"), "gz wasm");
  writeFileSync(join(top, "secret.txt"), "outside");
  symlinkSync(join(top, "secret.txt"), join(root, "link.txt"));
  symlinkSync(top, join(root, "up"));
  const server = await serve(root);
  try {
    await body(server.address().port);
  } finally {
    server.close();
    rmSync(top, { recursive: true, force: true });
  }
}

test("odd addresses are refused and the server lives on", () =>
  withServer(async (port) => {
    for (const [path, status] of [
      ["/%", 400], ["/%C0%AE", 400], ["/%E0%A4%A", 400], ["/a%00b", 400],
      ["/../secret.txt", 404], ["/%2e%2e/secret.txt", 404], ["/..%2fsecret.txt", 404],
      ["/link.txt", 404], ["/up/secret.txt", 404], ["/missing", 404],
    ]) {
      const r = await get(port, path);
      assert.equal(r.status, status, path);
      assert.doesNotMatch(r.body.toString(), /outside/, path);
    }
    assert.equal((await get(port, "/")).body.toString(), "<p>page</p>");
  }));

test("a precompressed copy goes out with its encoding, and hashed names are kept", () =>
  withServer(async (port) => {
    const name = "/furrow.0123456789abcdef.wasm";
    for (const [accept, body, encoding] of [
      ["gzip, deflate, br", "br wasm", "br"],
      ["gzip", "gz wasm", "gzip"],
      ["br;q=0, gzip", "gz wasm", "gzip"],
      ["", "raw wasm", undefined],
    ]) {
      const r = await get(port, name, { "accept-encoding": accept });
      assert.equal(r.status, 200);
      assert.equal(r.body.toString(), body, accept);
      assert.equal(r.headers["content-encoding"], encoding, accept);
      assert.equal(r.headers["content-type"], "application/wasm");
      assert.match(r.headers["cache-control"], /immutable/);
      assert.equal(r.headers["vary"], "Accept-Encoding");
    }
    const page = await get(port, "/index.html");
    assert.equal(page.headers["cache-control"], "no-cache");
    const again = await get(port, "/index.html", { "if-none-match": page.headers.etag });
    assert.equal(again.status, 304);
  }));
