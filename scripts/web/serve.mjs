// Serves the built page on 127.0.0.1 only. node serve.mjs FOLDER [PORT]; port 0 picks a free
// one. Prints "serving http://127.0.0.1:PORT/" once it listens.
//
// A file with a precompressed copy beside it (NAME.br, NAME.gz) goes out as that copy with its
// Content-Encoding when the browser accepts it. Files whose names carry their content's hash
// are cached for good; the rest are revalidated (ETag) on every load.
import { createServer } from "node:http";
import { createReadStream, realpathSync, statSync } from "node:fs";
import { extname, join, resolve, sep } from "node:path";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".ico": "image/x-icon",
};
// "furrow.3f2a9c01d4e5b6a7.wasm": eight or more hex digits between dots.
const hashed = /\.[0-9a-f]{8,}\.[a-z0-9]+$/;
const encodings = [["br", ".br"], ["gzip", ".gz"]];

// The real path of a regular file inside root (symlinks resolved), or null.
function fileInside(root, path) {
  try {
    const real = realpathSync(path);
    if (!real.startsWith(root + sep)) return null;
    const stat = statSync(real);
    return stat.isFile() ? { file: real, stat } : null;
  } catch {
    return null;
  }
}

function accepts(request, encoding) {
  const header = String(request.headers["accept-encoding"] || "");
  return header.split(",").some((part) => {
    const [name, ...params] = part.trim().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    return name.trim() === encoding && !(q && Number(q.slice(2)) === 0);
  });
}

function refuse(response, status, text) {
  response.writeHead(status, { "Content-Type": "text/plain; charset=utf-8" });
  response.end(text + "\n");
}

export function serve(folder, port = 0) {
  const root = realpathSync(resolve(folder));
  const server = createServer((request, response) => {
    if (request.method !== "GET" && request.method !== "HEAD") return refuse(response, 405, "GET only");
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    } catch {
      return refuse(response, 400, "bad address");
    }
    if (path.includes("\0")) return refuse(response, 400, "bad address");
    if (path.endsWith("/")) path += "index.html";
    // Only files under the folder, whatever the address says and wherever a link points.
    const wanted = resolve(join(root, path));
    const found = wanted.startsWith(root + sep) ? fileInside(root, wanted) : null;
    if (!found) return refuse(response, 404, "not found");
    let { file, stat } = found;
    const headers = {
      "Content-Type": types[extname(wanted)] || "application/octet-stream",
      "Cache-Control": hashed.test(wanted) ? "public, max-age=31536000, immutable" : "no-cache",
      "Vary": "Accept-Encoding",
      "X-Content-Type-Options": "nosniff",
    };
    for (const [encoding, suffix] of encodings) {
      const packed = accepts(request, encoding) && fileInside(root, wanted + suffix);
      if (!packed) continue;
      ({ file, stat } = packed);
      headers["Content-Encoding"] = encoding;
      break;
    }
    const tag = `"${stat.size.toString(16)}-${Math.floor(stat.mtimeMs).toString(16)}-${headers["Content-Encoding"] || "id"}"`;
    headers["ETag"] = tag;
    headers["Last-Modified"] = stat.mtime.toUTCString();
    if (request.headers["if-none-match"] === tag) {
      response.writeHead(304, headers);
      return response.end();
    }
    headers["Content-Length"] = stat.size;
    response.writeHead(200, headers);
    if (request.method === "HEAD") return response.end();
    const stream = createReadStream(file);
    stream.on("error", () => response.destroy());
    stream.pipe(response);
  });
  // A client that goes away mid-answer is no error of ours.
  server.on("clientError", (error, socket) => socket.destroy());
  return new Promise((done, fail) => {
    server.once("error", fail);
    server.listen(port, "127.0.0.1", () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, port] = process.argv.slice(2);
  if (!folder) {
    console.error("usage: node serve.mjs FOLDER [PORT]");
    process.exit(2);
  }
  const server = await serve(folder, Number(port || 0));
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
}
