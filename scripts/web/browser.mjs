// Headless Chromium driven through the DevTools protocol over a pipe (no port, no download):
// pages, their console, real touch events, screenshots. The browser is the chromium found on
// PATH, or CHROMIUM.
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {}
  }
  throw new Error("no chromium on PATH (scripts/web-setup installs Debian's)");
}

export class Browser {
  // soundNeedsGesture: the browser's own rule (sound starts only after a touch, a click or a
  // key); otherwise sound may start at once, as the other tests want.
  static async launch({ width = 1280, height = 720, soundNeedsGesture = false } = {}) {
    const profile = mkdtempSync(join(tmpdir(), "furrow-chromium-"));
    const args = [
      "--headless=new",
      "--use-gl=angle", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
      "--no-first-run", "--disable-background-networking", "--disable-component-update",
      "--disable-sync", "--disable-quic", "--no-default-browser-check",
      ...(soundNeedsGesture ? [] : ["--autoplay-policy=no-user-gesture-required"]),
      `--window-size=${width},${height}`,
      `--user-data-dir=${profile}`,
      "--remote-debugging-pipe",
      "about:blank",
    ];
    // Chromium refuses to start as root inside its sandbox; users are not root.
    if (process.getuid?.() === 0) args.unshift("--no-sandbox");
    const child = spawn(findChromium(), args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    const browser = new Browser(child, profile);
    child.stderr.on("data", (d) => (browser.stderr += d));
    await browser.send("Target.setDiscoverTargets", { discover: true });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.stderr = "";
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffer = Buffer.alloc(0);
    child.stdio[4].on("data", (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      let end;
      while ((end = buffer.indexOf(0)) >= 0) {
        const message = JSON.parse(buffer.subarray(0, end).toString("utf8"));
        buffer = buffer.subarray(end + 1);
        this.dispatch(message);
      }
    });
    this.exited = new Promise((done) => child.once("exit", done));
    child.once("exit", () => {
      for (const { fail } of this.pending.values()) fail(new Error("chromium exited\n" + this.stderr));
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiter = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!waiter) return;
      if (message.error) waiter.fail(new Error(`${waiter.method}: ${message.error.message}`));
      else waiter.done(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((done, fail) => {
      this.pending.set(id, { done, fail, method });
      this.child.stdio[3].write(JSON.stringify(message) + "\0");
    });
  }

  async newPage({ width = 1280, height = 720, scale = 1, touch = false } = {}) {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.send("Runtime.enable");
    await page.send("Page.enable");
    await page.send("Emulation.setDeviceMetricsOverride", {
      width, height, deviceScaleFactor: scale, mobile: touch,
    });
    if (touch) await page.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send("Browser.close"), new Promise((d) => setTimeout(d, 3000))]);
    } catch {}
    if (this.child.exitCode === null) this.child.kill("SIGKILL");
    await this.exited;
    // Its helper processes may still be writing the profile for a moment.
    for (let attempt = 0; ; ++attempt) {
      try {
        rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
        break;
      } catch (e) {
        if (attempt >= 10) throw e;
        await new Promise((d) => setTimeout(d, 500));
      }
    }
  }
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.lines = [];  // every console line and uncaught error, in order
    this.waiters = [];
    browser.listeners.push((m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === "Runtime.consoleAPICalled")
        this.addLine(m.params.args.map((a) => a.value ?? a.description ?? "").join(" "));
      if (m.method === "Runtime.exceptionThrown") {
        const d = m.params.exceptionDetails;
        this.addLine("uncaught: " + (d.exception?.description || d.text));
      }
    });
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  addLine(line) {
    this.lines.push(line);
    if (process.env.FURROW_WEB_VERBOSE) console.log("  page: " + line);
    this.waiters = this.waiters.filter((w) => !w.check());
  }

  // Resolves with the first console line (from now on, or since `from`) that matches.
  waitForLine(pattern, { timeoutMs = 60000, from = this.lines.length } = {}) {
    const test = typeof pattern === "string" ? (l) => l.includes(pattern) : (l) => pattern.test(l);
    return new Promise((done, fail) => {
      let seen = from;
      const waiter = {
        check: () => {
          for (; seen < this.lines.length; ++seen)
            if (test(this.lines[seen])) {
              clearTimeout(timer);
              done(this.lines[seen]);
              return true;
            }
          return false;
        },
      };
      const timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        fail(new Error(`no console line like ${pattern} within ${timeoutMs / 1000} s; the last ones:\n` +
                       this.lines.slice(-15).map((l) => "    " + l).join("\n")));
      }, timeoutMs);
      if (!waiter.check()) this.waiters.push(waiter);
    });
  }

  async goto(url) {
    this.lines.length = 0;
    await this.send("Page.navigate", { url });
  }

  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send("Runtime.evaluate", {
      expression, returnByValue: true, awaitPromise: true,
    });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.text}`);
    return result.value;
  }

  // A finger down and up at CSS pixel (x, y), as a touch screen sends it.
  async tap(x, y, holdMs = 80) {
    const point = { x, y, id: 1, radiusX: 4, radiusY: 4, force: 1 };
    await this.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [point] });
    await new Promise((d) => setTimeout(d, holdMs));
    await this.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  }

  // From the next load on, times every WebGL call and every frame callback of the page, so
  // that mainThread() can say what a frame costs and how much of it is spent inside WebGL.
  async probeMainThread() {
    await this.send("Page.addScriptToEvaluateOnNewDocument", { source: `(() => {
      const t = window.furrowProbe = { gl: 0, frame: 0, frames: 0, queries: 0, waits: 0 };
      // The calls that make the page wait for the GPU's process: state and error queries,
      // read-backs and finishes (a frame of draws should make none).
      const waits = (name) => /^(get(?!Extension|ContextAttributes|SupportedExtensions)|is[A-Z]|readPixels|finish|checkFramebufferStatus)/.test(name);
      const now = performance.now.bind(performance);
      const proto = WebGL2RenderingContext.prototype;
      for (const name of Object.getOwnPropertyNames(proto)) {
        const d = Object.getOwnPropertyDescriptor(proto, name);
        if (typeof d.value !== "function" || name === "constructor") continue;
        const f = d.value;
        const waiting = waits(name);
        proto[name] = function () {
          const s = now();
          try { return f.apply(this, arguments); } finally {
            const took = now() - s;
            t.gl += took;
            if (waiting) { t.waits += took; t.queries++; }
          }
        };
      }
      const raf = window.requestAnimationFrame;
      window.requestAnimationFrame = function (callback) {
        return raf.call(window, function (stamp) {
          const s = now();
          try { return callback(stamp); } finally { t.frame += now() - s; t.frames++; }
        });
      };
    })();` });
  }

  // Over ms milliseconds of what the page does now: main-thread time per frame callback, the
  // share of it inside WebGL calls and inside the calls that wait for the GPU, and the time
  // between frames.
  async mainThread(ms) {
    const read = () => this.evaluate("[furrowProbe.gl, furrowProbe.frame, furrowProbe.frames, performance.now(), furrowProbe.waits, furrowProbe.queries]");
    const a = await read();
    await new Promise((d) => setTimeout(d, ms));
    const b = await read();
    const frames = b[2] - a[2], busy = b[1] - a[1];
    return { frames, perFrame: busy / frames, glShare: (b[0] - a[0]) / busy, interval: (b[3] - a[3]) / frames,
             waitShare: (b[4] - a[4]) / busy, waitCalls: (b[5] - a[5]) / frames };
  }

  async screenshot(file) {
    // A page between two loads may never answer: say so rather than hang.
    let timer;
    const late = new Promise((_, fail) => {
      timer = setTimeout(() => fail(new Error(`no picture for ${file} within 30 s`)), 30000);
    });
    const { data } = await Promise.race([this.send("Page.captureScreenshot", { format: "png" }), late])
      .finally(() => clearTimeout(timer));
    writeFileSync(file, Buffer.from(data, "base64"));
  }

  async close() {
    await this.browser.send("Target.closeTarget", { targetId: this.targetId });
  }
}
