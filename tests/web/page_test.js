#!/usr/bin/env node
// The page in a real browser: Debian's chromium, headless, driven by puppeteer-core, loads the
// page from a local server, and a person's first minute is played through it: a worker
// clicked and its menu shown, a building ordered, the view scrolled, the language switched,
// the pause, the exit box. The match recorded in the page must replay with the native
// skirmish-sim to the same hash, and a recording from the native window opened in the page
// must end on its hash.
//   node tests/web/page_test.js --site build/web/site --sim build/test/skirmish-sim \
//        --assets build/test/assets --recording tests/fuzz/corpus/recording/window.txt
"use strict";
const fs = require("fs");
const path = require("path");
const os = require("os");
const { execFileSync } = require("child_process");
const puppeteer = require("puppeteer-core");

const { options, checks, expect } = require("./checks");

const args = options();
const site = path.resolve(args.site || "build/web/site");
// Screenshots of what a person sees (the hints, the queue's count, the summary, the start card).
const shots = path.join(site, "..", "page-shots");
fs.mkdirSync(shots, { recursive: true });

// The page served as `./play --web` serves it (scripts/serve_web.py: gzip, ETags, no-cache), on a
// free port of the loopback address. With `log`, each request it answers is put there as
// { path, status }.
function serve(log = null) {
  const { spawn } = require("child_process");
  const script = path.join(__dirname, "..", "..", "scripts", "serve_web.py");
  const proc = spawn("python3", [script, "--port", "0", "--directory", site], { stdio: ["ignore", "pipe", log ? "pipe" : "ignore"] });
  if (log) {
    let rest = "";
    proc.stderr.on("data", (d) => {
      const lines = (rest + d).split("\n");
      rest = lines.pop();
      for (const l of lines) {
        const m = /"(?:GET|HEAD) (\S+) HTTP\/1\.\d" (\d{3})/.exec(l);
        if (m) log.push({ path: m[1], status: Number(m[2]) });
      }
    });
  }
  return new Promise((resolve, reject) => {
    let out = "";
    proc.stdout.on("data", (d) => {
      out += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) resolve({ port: Number(m[1]), close: () => proc.kill() });
    });
    proc.on("exit", (code) => reject(new Error(`the server stopped (${code}): ${out}`)));
  });
}

// A door to the server that the test can make hang: connections accepted and never answered
// (those open when it is shut are cut, so that the browser has to come through it again).
function door(port) {
  const net = require("net");
  const open = new Set(), held = [];
  let shut = false;
  const through = (c) => {
    const back = net.connect(port, "127.0.0.1");
    back.on("error", () => c.destroy());
    c.on("close", () => { back.destroy(); open.delete(c); });
    open.add(c);
    c.pipe(back).pipe(c);
  };
  const front = net.createServer((c) => {
    c.on("error", () => c.destroy());
    if (shut) held.push(c); else through(c);
  });
  return new Promise((resolve) => front.listen(0, "127.0.0.1", () => resolve({
    port: front.address().port,
    held,
    shut: () => { shut = true; for (const c of open) c.destroy(); },
    // The held connections answered at last (what they asked for is still in them).
    open: () => { shut = false; for (const c of held.splice(0)) through(c); },
    close: () => { for (const c of [...open, ...held]) c.destroy(); front.close(); },
  })));
}

const { check, counts } = checks(args.only);

const status = (page) => page.evaluate(() => window.skirmish.status());
const field = (s, name) => { const m = new RegExp(`\\b${name}=(\\S+)`).exec(s); return m ? m[1] : null; };
async function until(page, what, test, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    const s = await status(page);
    if (test(s)) return s;
    if (Date.now() > end) throw new Error(`${what}: not within ${ms} ms (${s})`);
    await new Promise((r) => setTimeout(r, 50));
  }
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A new tab, whose browser names `languages` (a Hungarian one unless told: the game's own
// default), and which leaves a running match without asking (the page asks before it is left).
async function opened(where, languages = ["hu-HU", "hu"]) {
  const p = await where.newPage();
  await p.evaluateOnNewDocument((l) => {
    Object.defineProperty(navigator, "languages", { get: () => l });
    Object.defineProperty(navigator, "language", { get: () => l[0] });
  }, languages);
  p.dialogs = [];  // the kinds of the dialogs it showed ("beforeunload", ...)
  p.on("dialog", (d) => { p.dialogs.push(d.type()); d.accept().catch(() => { /* gone with its page */ }); });
  return p;
}
// A new tab of `where` at the page's start card, in English, its page errors in `errors`.
async function atCard(where, base) {
  const p = await opened(where);
  p.errors = [];
  p.on("pageerror", (e) => p.errors.push(e.message));
  await p.setViewport({ width: 1280, height: 720 });
  await p.goto(`${base}?lang=en`);
  await p.waitForFunction(() => document.getElementById("card").style.display === "flex", { timeout: 10000 });
  return p;
}
// A click at a point of the game's screen, wherever the canvas is and however it is scaled.
async function gclick(page, x, y) {
  const [px, py] = await page.evaluate((gx, gy) => window.skirmish.toPage(gx, gy), x, y);
  await page.mouse.click(px, py);
}
const screenH = (page) => page.evaluate(() => window.skirmish.screen()[1]);

async function main() {
  const server = await serve();
  const base = `http://127.0.0.1:${server.port}/`;
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--autoplay-policy=no-user-gesture-required"],
  });
  try {
    const page = await opened(browser);
    await page.setViewport({ width: 1280, height: 720 });
    const errors = [], encodings = {}, responses = [];
    page.on("pageerror", (e) => errors.push(e.message));
    const asked = [];  // each request as the test heard of it, with when (no sooner than it was made)
    page.on("request", (r) => { const u = new URL(r.url()); if (u.protocol === "http:") asked.push({ path: u.pathname, at: Date.now() }); });
    page.on("response", (r) => {
      encodings[new URL(r.url()).pathname] = r.headers()["content-encoding"] || "";
      responses.push({ path: new URL(r.url()).pathname, status: r.status(), headers: r.headers() });
    });

    await check("first frame", async () => {
      await page.goto(`${base}?seed=7&lang=en`);
      await page.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 10000 });
      const ms = await page.evaluate(() => window.skirmish.firstFrameAt);
      process.stdout.write(`    first frame ${ms.toFixed(0)} ms after navigation\n`);
      const s = await status(page);
      expect(field(s, "units") === "2" && field(s, "buildings") === "3", `a new match is not what it shows: ${s}`);
      expect(field(s, "hint") === "0", `no first hint: ${s}`);
      await page.screenshot({ path: path.join(shots, "hint-en.png") });
      for (const f of ["/skirmish.wasm", "/skirmish.js"])
        expect(encodings[f] === "gzip", `${f} came ${encodings[f] || "uncompressed"}`);
      // Every request answered (the favicon too), with a validator and the cache rule; the
      // pictures inside the module, the sounds made in the page, the module fetched once (the
      // page's head compiles it as it comes).
      await sleep(300);
      const bad = responses.filter((r) => r.status >= 400 || (r.status === 200 && (!r.headers.etag || r.headers["cache-control"] !== "no-cache")));
      expect(bad.length === 0, `answered badly: ${JSON.stringify(bad.map((r) => [r.path, r.status]))}`);
      expect(responses.some((r) => r.path === "/skirmish.png"), "no favicon asked for");
      // Three requests before the first frame: the page, its script and the module.
      const firstAt = await page.evaluate(() => performance.timeOrigin + window.skirmish.firstFrameAt);
      const before = asked.filter((r) => r.at < firstAt).map((r) => r.path);
      expect(String(before) === "/,/skirmish.js,/skirmish.wasm", `asked for before the first frame: ${before}`);
      expect(!responses.some((r) => /\.(bmp|wav|bin)$/.test(r.path)), "pictures or sounds fetched");
      const modules = responses.filter((r) => r.path === "/skirmish.wasm").length;
      expect(modules === 1, `the module fetched ${modules} times`);
      const manifest = await page.evaluate(async () => {
        const link = document.querySelector("link[rel=manifest]");
        return link ? (await fetch(link.href)).json() : null;
      });
      expect(manifest && manifest.icons.length > 0 && manifest.display, `the manifest: ${JSON.stringify(manifest)}`);
      expect(errors.length === 0, `page errors: ${errors}`);
    });

    // A link's value the option parser refuses is said on the page, and the match plays with the
    // value the note names instead.
    for (const [query, says, speed, language] of [
      ["?seed=7&speed=30", "Helyette: 100 %.", "100", "0"],
      ["?seed=7&lang=xx&speed=200", "lang=xx – hu vagy en lehet. Helyette: magyar.", "200", "0"],
      ["?seed=7&lang=en&speed=30", "Used instead: 100 %.", "100", "1"],
    ]) {
      await check(`a bad link value is said and replaced (${query})`, async () => {
        const ctx = await browser.createBrowserContext();
        try {
          const np = await opened(ctx);
          await np.setViewport({ width: 1280, height: 720 });
          await np.goto(`${base}${query}`);
          await np.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 10000 });
          const note = await np.evaluate(() => getComputedStyle(document.getElementById("note")).display !== "none" &&
            document.getElementById("note-text").textContent);
          expect(note && note.includes(says), `the note: ${JSON.stringify(note)}`);
          const s = await status(np);
          expect(field(s, "speed") === speed && field(s, "language") === language, `the match: ${s}`);
          await np.click("#note-close");
          await np.waitForFunction(() => getComputedStyle(document.getElementById("note")).display === "none", { timeout: 5000 });
        } finally {
          await ctx.close();
        }
      });
    }

    await check("a worker clicked, a barracks ordered", async () => {
      const [x, y] = await page.evaluate(() => window.skirmish.where("unit", 0));
      await gclick(page, x, y);
      await until(page, "the worker's menu", (s) => field(s, "selected") === "1" && field(s, "buttons") === "2");
      const H = await screenH(page);
      await gclick(page, 79 + 32, H - 128 + 40);            // build
      await until(page, "the build menu", (s) => Number(field(s, "buttons")) > 2);
      // Cues are gathered a frame at a time (two clicks in one frame sound once): the first
      // click heard before the second.
      await page.waitForFunction(() => (window.skirmish.heard.katt || 0) >= 1, { timeout: 5000 });
      await gclick(page, 215 + 32, H - 128 + 40);           // barracks
      await gclick(page, 900, 300);                         // placed: the worker goes to build it
      await until(page, "the barracks", (s) => field(s, "buildings") === "4");
      await page.waitForFunction(() => (window.skirmish.heard.katt || 0) >= 2, { timeout: 5000 }).catch(() => {});
      await sleep(100);
      const clicks = await page.evaluate(() => window.skirmish.heard.katt || 0);
      expect(clicks === 2, `two icons clicked, ${clicks} click sounds`);
      // The sounds were made by the module at the first click, none fetched.
      const lengths = await page.evaluate(() => window.skirmish.soundLengths());
      expect(lengths.length === 8 && lengths.every((s) => s > 0.02 && s < 2), `the sounds: ${lengths}`);
      expect(!Object.keys(encodings).some((f) => f.endsWith(".wav")), "a sound was fetched");
    });

    await check("scrolling and the language", async () => {
      for (let k = 0; k < 10; ++k) await page.keyboard.press("ArrowRight");
      // Ten presses: at least ten steps (a key held across a tick scrolls on while it is down).
      await until(page, "the view ten steps right", (s) => Number(field(s, "camX")) <= -40);
      const bar = () => page.evaluate(() => document.getElementById("saved").textContent);
      expect(await bar() === "saved matches", `the bar in English: ${await bar()}`);
      await page.keyboard.press("l");
      await until(page, "English to Hungarian", (s) => field(s, "language") === "0");
      await sleep(100);
      expect(await bar() === "mentett meccsek", `the bar follows L: ${await bar()}`);
      await page.keyboard.press("l");
      await until(page, "and back", (s) => field(s, "language") === "1");
    });

    await check("the browser's zoom chords leave the speed alone", async () => {
      for (const key of ["-", "+", "="]) {
        await page.keyboard.down("Control");
        await page.keyboard.press(key);
        await page.keyboard.up("Control");
      }
      await sleep(100);
      const s = await status(page);
      expect(field(s, "speed") === "100", `Ctrl and - or + changed the speed: ${s}`);
    });

    await check("the pause", async () => {
      await page.keyboard.press("p");
      const t0 = Number(field(await status(page), "tick"));
      await sleep(400);
      const t1 = Number(field(await status(page), "tick"));
      expect(t1 - t0 <= 1, `the ticks ran on while paused: ${t0} -> ${t1}`);
      await page.keyboard.press("p");
      await sleep(400);
      const t2 = Number(field(await status(page), "tick"));
      expect(t2 - t1 > 10, `the ticks did not run again: ${t1} -> ${t2}`);
    });

    await check("saved matches open over the paused match and close back into it", async () => {
      const overlay = () => page.evaluate(() => document.getElementById("overlay").style.display);
      await page.click("#saved");
      await page.waitForFunction(() => document.getElementById("overlay").style.display === "flex", { timeout: 5000 });
      const t1 = Number(field(await status(page), "tick"));
      await sleep(300);
      expect(Number(field(await status(page), "tick")) === t1, "the match ran behind the box");
      await page.click("#close");
      expect(await overlay() === "none", "the close button left the box open");
      await sleep(300);
      expect(Number(field(await status(page), "tick")) > t1, "the match did not go on after the box");
      await page.click("#saved");
      await page.waitForFunction(() => document.getElementById("overlay").style.display === "flex", { timeout: 5000 });
      await page.keyboard.press("Escape");
      expect(await overlay() === "none", "Esc left the box open");
      expect(field(await status(page), "prompt") === "0", "Esc reached the match too");
      expect(await page.evaluate(() => window.skirmish.mode()) === "play", "not back in the match");
    });

    await check("a hidden tab comes back paused", async () => {
      await page.evaluate(() => {
        Object.defineProperty(document, "hidden", { value: true, configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
        Object.defineProperty(document, "hidden", { value: false, configurable: true });
      });
      const t1 = Number(field(await status(page), "tick"));
      await sleep(300);
      expect(Number(field(await status(page), "tick")) === t1, "the match ran on after the tab was hidden");
      await page.keyboard.press("p");
      await sleep(200);
      expect(Number(field(await status(page), "tick")) > t1, "P did not resume it");
    });

    await check("the canvas fits every window, and the game is played at its scaled places", async () => {
      const [W, H] = await page.evaluate(() => window.skirmish.screen());
      for (const [vw, vh] of [[800, 600], [1920, 1080], [390, 844], [1280, 720]]) {
        await page.setViewport({ width: vw, height: vh });
        await sleep(150);
        const r = await page.evaluate(() => {
          const b = document.getElementById("game").getBoundingClientRect(), bar = document.getElementById("bar").getBoundingClientRect();
          return { left: b.left, top: b.top, right: b.right, bottom: b.bottom, barBottom: bar.bottom };
        });
        expect(r.left >= 0 && r.right <= vw + 0.5 && r.bottom <= vh + 0.5 && r.top >= r.barBottom - 0.5,
               `${vw} x ${vh}: the canvas ${JSON.stringify(r)} is cut or under the bar`);
        expect(Math.abs((r.right - r.left) / (r.bottom - r.top) - W / H) < 0.01, `${vw} x ${vh}: out of proportion`);
        // It fills the room on one side (a whole factor may leave a tenth of it).
        expect(r.right - r.left >= 0.9 * vw - 1 || r.bottom - r.top >= 0.9 * (vh - r.barBottom) - 1,
               `${vw} x ${vh}: the canvas ${JSON.stringify(r)} leaves the room empty`);
        // The exit button, at its scaled place, opens the exit box; N closes it.
        await gclick(page, 1 + 37, H - 127 + 12);
        await until(page, `${vw} x ${vh}: the exit box from its button`, (s) => field(s, "prompt") === "1");
        await page.keyboard.press("n");
        await until(page, "the box closed", (s) => field(s, "prompt") === "0");
      }
      expect(errors.length === 0, `page errors: ${errors}`);
    });

    let recorded = "";
    await check("the exit box, and the match recorded in the page replays natively", async () => {
      await page.keyboard.press("Escape");
      await until(page, "the exit box", (s) => field(s, "prompt") === "1");
      await page.keyboard.press("n");
      await until(page, "the box closed by No", (s) => field(s, "prompt") === "0" && field(s, "closed") === "0");
      await page.keyboard.press("Escape");
      await until(page, "the exit box again", (s) => field(s, "prompt") === "1");
      await page.keyboard.press("y");
      await until(page, "the match over", (s) => field(s, "closed") === "1");
      await page.waitForFunction(() => document.getElementById("overlay").style.display === "flex", { timeout: 5000 });
      recorded = await page.evaluate(() => window.skirmish.recording());
      expect(/\nend \d+ [0-9a-f]{16} \d+\n$/.test(recorded), `no end line: ${recorded.slice(-200)}`);
      const file = path.join(os.tmpdir(), "skirmish-page-recording.txt");
      fs.writeFileSync(file, recorded);
      const out = execFileSync(path.resolve(args.sim), ["--replay", file], { cwd: path.resolve(args.assets) }).toString();
      expect(out.includes("replay matches the recording"), `native replay: ${out}`);
      process.stdout.write(`    ${out.trim().split("\n").pop()}\n`);
    });

    await check("each match is kept once: ended, played again and left", async () => {
      await sleep(300);
      expect(await page.evaluate(() => window.skirmish.storedMatches()) === 1, "the ended match is not kept once");
      const said = await page.evaluate(() => document.getElementById("said").textContent);
      expect(said === "The match is over.", `the end box says ${said}`);
      await page.click("#again");
      await until(page, "a new match", (s) => field(s, "closed") === "0" && Number(field(s, "tick")) > 20);
      await page.evaluate(() => window.skirmish.newMatch());  // played again before it ended
      await sleep(300);
      expect(await page.evaluate(() => window.skirmish.storedMatches()) === 2, "a match left for a new one is not kept once");
    });

    await check("the page remembers: an English browser's page in English, the language, speed and sound kept; a reload, a navigation and a closed tab each keep their match once", async () => {
      const ctx = await browser.createBrowserContext();
      try {
        const rp = await opened(ctx, ["en-GB", "en"]);
        await rp.setViewport({ width: 1280, height: 720 });
        await rp.goto(base);
        await rp.waitForFunction(() => document.getElementById("card").style.display === "flex", { timeout: 10000 });
        const label = () => rp.evaluate(() => document.querySelector("#card button[data-difficulty=easy]").textContent);
        expect(await label() === "Easy", `an English browser's card: ${await label()}`);
        await rp.click("#card-language");  // Hungarian, kept for the next visit
        await rp.click("#card button[data-difficulty=normal]");
        await until(rp, "a match", (s) => field(s, "tick") !== null && Number(field(s, "tick")) > 0);
        await rp.keyboard.press("-");
        await rp.keyboard.press("m");
        await until(rp, "slower and silent", (s) => field(s, "speed") === "75");
        const stored = () => rp.evaluate(() => window.skirmish.storedMatches());
        const leftBehind = () => rp.evaluate(async () => (await window.skirmish.running()).length);
        await rp.waitForFunction(() => window.skirmish.written.writes > 0, { timeout: 10000 })
          .catch(() => { throw new Error("the running match is not written to the storage"); });
        // Reloaded mid-match: the page asks first; the match is kept, once, and the card comes
        // back in Hungarian.
        await rp.reload();
        expect(rp.dialogs.includes("beforeunload"), `no question before leaving a running match: ${rp.dialogs}`);
        await rp.waitForFunction(() => document.getElementById("card").style.display === "flex", { timeout: 10000 });
        expect(await label() === "Könnyű", `the kept language after a reload: ${await label()}`);
        await rp.waitForFunction(async () => (await window.skirmish.storedMatches()) === 1, { timeout: 10000 })
          .catch(async () => { throw new Error(`after the reload ${await stored()} kept, not 1`); });
        expect(await leftBehind() === 0, "a match left behind in the storage after it was kept");
        await rp.click("#card button[data-difficulty=normal]");
        await until(rp, "the kept speed and sound", (s) => field(s, "speed") === "75" && Number(field(s, "tick")) > 0);
        expect(await rp.evaluate(() => window.skirmish.mod._sk_muted()) === 1, "the sound not kept off");
        // Left for another page mid-match, then back.
        await rp.goto(`${base}?seed=8&lang=hu`);
        await until(rp, "a linked match", (s) => Number(field(s, "tick")) > 0);
        await rp.waitForFunction(async () => (await window.skirmish.storedMatches()) === 2, { timeout: 10000 })
          .catch(async () => { throw new Error(`after the navigation ${await stored()} kept, not 2`); });
        // A second tab's match, closed mid-match: kept once, by the next page.
        const tab = await opened(ctx);
        await tab.goto(`${base}?seed=9&lang=hu`);
        await until(tab, "the second tab's match", (s) => Number(field(s, "tick")) > 0);
        await tab.waitForFunction(async () => (await window.skirmish.running()).length >= 2, { timeout: 10000 })
          .catch(() => { throw new Error("the second tab's match is not written beside the first's"); });
        await tab.close({ runBeforeUnload: true });
        await rp.reload();
        await rp.waitForFunction(async () => (await window.skirmish.storedMatches()) === 4, { timeout: 10000 })
          .catch(async () => { throw new Error(`after the closed tab ${await stored()} kept, not 4`); });
        // Nothing more is kept as the running match goes on: seen after its next write.
        const before = await rp.evaluate(() => window.skirmish.written.writes);
        await rp.waitForFunction((n) => window.skirmish.written.writes > n, { timeout: 30000 }, before);
        expect(await stored() === 4, `each match once: ${await stored()} kept`);
      } finally {
        await ctx.close();
      }
    });

    // Killed at once after a write the test chooses, not once the browser has put its storage
    // on the disk in its own time: what a completed write holds is there.
    await check("a browser killed mid-match: the match ended before is kept whole, the killed one up to its last completed write, each once", async () => {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), "skirmish-profile-"));
      const launch = () => puppeteer.launch({
        executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, userDataDir: profile,
        args: ["--no-sandbox", "--disable-gpu"],
      });
      let doomed = await launch();
      try {
        const kp = await opened(doomed);
        await kp.goto(`${base}?seed=12&lang=hu`);
        await until(kp, "the first match", (s) => Number(field(s, "tick")) > 0);
        await kp.waitForFunction(() => window.skirmish.written.writes > 0, { timeout: 10000 })
          .catch(() => { throw new Error("the running match is not written to the storage"); });
        await kp.keyboard.press("Escape");
        await until(kp, "the exit box", (s) => field(s, "prompt") === "1");
        await kp.keyboard.press("y");
        await kp.waitForFunction(async () => (await window.skirmish.storedMatches()) === 1 && (await window.skirmish.running()).length === 0,
                                 { timeout: 10000 }).catch(() => { throw new Error("the ended match is not kept"); });
        const [first] = await kp.evaluate(() => window.skirmish.recordings());
        expect(/\nend \d+ [0-9a-f]{16} \d+\n$/.test(first.text), `the ended match is not kept whole: ${first.text.slice(-100)}`);
        await kp.click("#again");
        await until(kp, "the second match", (s) => field(s, "closed") === "0" && Number(field(s, "tick")) > 0);
        const from = await kp.evaluate(() => window.skirmish.written.writes);
        const chosen = 1 + (Date.now() % 3);  // after the first, second or third write of it
        await kp.waitForFunction((n) => window.skirmish.written.writes >= n, { timeout: 20000 }, from + chosen);
        const seen = await kp.evaluate(() => window.skirmish.written);
        doomed.process().kill("SIGKILL");
        await new Promise((r) => (doomed.process().exitCode !== null || doomed.process().signalCode ? r() : doomed.process().once("exit", r)));
        doomed = await launch();
        const next = await opened(doomed);
        await next.goto(base);
        await next.waitForFunction(async () => (await window.skirmish.storedMatches()) === 2 && (await window.skirmish.running()).length === 0,
                                   { timeout: 30000 })
          .catch(async () => { throw new Error(`after the kill ${await next.evaluate(() => window.skirmish.storedMatches())} kept, not 2`); });
        const rows = await next.evaluate(() => window.skirmish.recordings());
        const a = rows.find((r) => r.match === first.match), b = rows.find((r) => r.match === seen.match);
        expect(a && a.text === first.text, "the match ended before the kill is not kept as it was");
        expect(b && b.text.length >= seen.length && b.text.startsWith(first.text.slice(0, first.text.indexOf("\n", 60))),
               `the killed match (killed after its write ${chosen}, of ${seen.length} characters): ${b ? b.text.length : "not"} kept`);
        // An older or shorter copy of a kept match (what a stale write would bring back) leaves
        // the kept row as it is.
        await next.evaluate((m, t) => window.skirmish.keepRecording(t, m), first.match, first.text.slice(0, first.text.length - 60));
        const again = await next.evaluate(() => window.skirmish.recordings());
        expect(again.length === 2 && again.find((r) => r.match === first.match).text === first.text,
               "a shorter copy replaced the kept match");
        // A room's running copy is whole at each write, its end line where the match then stood:
        // the later end goes further though no longer, and the earlier never replaces it.
        const endsAt = (tick, n) => `seed 1\nscreen 640x480\n# undecided at tick ${tick}\nend ${tick} 0123456789abcdef ${n}\n`;
        await next.evaluate(async (a, b) => {
          for (const t of [a, b, a]) await window.skirmish.keepRecording(t, "room-ends");
        }, endsAt(1393, 122), endsAt(1500, 134));
        const ends = (await next.evaluate(() => window.skirmish.recordings())).filter((r) => r.match === "room-ends");
        expect(ends.length === 1 && ends[0].text === endsAt(1500, 134),
               `a room's copies ending at ticks 1393 and 1500 kept as ${JSON.stringify(ends.map((r) => r.text.split("\n")[3]))}`);
        // Pages keeping the same match at once (two finding what a killed one left) keep it once.
        const second = await opened(doomed);
        await second.goto(base);
        await second.waitForFunction(() => window.skirmish && window.skirmish.mod, { timeout: 10000 });
        await Promise.all([next, second, next, second].map((p) => p.evaluate(() => window.skirmish.keepRecording("seed 1\n", "at-once"))));
        const same = await next.evaluate(async () => (await window.skirmish.recordings()).filter((r) => r.match === "at-once").length);
        expect(same === 1, `a match kept at once by two pages: ${same} rows`);
      } finally {
        await doomed.close().catch(() => { /* killed */ });
        fs.rmSync(profile, { recursive: true, force: true });
      }
    });

    await check("a file opened mid-match lives apart from the game's: a match.txt keeps the running match's recording, and every name is refused by its own", async () => {
      const ctx = await browser.createBrowserContext();
      try {
        const op = await opened(ctx);
        const pageErrors = [];
        op.on("pageerror", (e) => pageErrors.push(e.message));
        await op.setViewport({ width: 1280, height: 720 });
        await op.goto(`${base}?seed=7&lang=en`);
        await until(op, "the match", (s) => Number(field(s, "tick")) > 0);
        for (let k = 0; k < 4; ++k) await op.keyboard.press("ArrowRight");  // something recorded
        await until(op, "the view scrolled", (s) => Number(field(s, "camX")) < 0);
        const before = await op.evaluate(() => window.skirmish.recording());
        // Names the game's own paths have (the match's recording, the module's folders), or no
        // file could: each one's bad file refused by that name, the match playing on.
        for (const name of ["match.txt", "..", ".", "dev", "tmp", "home", "proc", "opened", "a/b.txt", "/match.txt", ""]) {
          await op.evaluate((n) => window.skirmish.watch("this is not a recording\n", n), name);
          const note = await op.evaluate(() => document.getElementById("note-text").textContent);
          expect(note.startsWith(`This recording cannot be watched: ${name || "recording.txt"}: line 1: `), `${JSON.stringify(name)}: ${note}`);
          expect(await op.evaluate(() => window.skirmish.mode()) === "play", `${JSON.stringify(name)} ended the match`);
        }
        const after = await op.evaluate(() => window.skirmish.recording());
        expect(after.startsWith(before) && !after.includes("this is not a recording"), `the running match's recording: ${after.slice(0, 200)}`);
        // A good one named match.txt is watched; the match it takes over from is kept whole,
        // its own recording and not the file's.
        const good = fs.readFileSync(path.resolve(args.recording), "utf8");
        await op.evaluate((t) => window.skirmish.watch(t, "match.txt"), good);
        await op.waitForFunction(() => window.skirmish.mode() === "watch", { timeout: 5000 });
        await op.waitForFunction(async () => (await window.skirmish.storedMatches()) === 1, { timeout: 10000 });
        const [kept] = await op.evaluate(() => window.skirmish.recordings());
        expect(kept.text.startsWith(before) && /\nend \d+ [0-9a-f]{16} \d+\n$/.test(kept.text) && kept.text !== good,
               `the match left for the file is not kept whole: ${kept.text.slice(0, 100)}`);
        expect(pageErrors.length === 0, `page errors: ${pageErrors}`);
      } finally {
        await ctx.close();
      }
    });

    await check("kept rows that cannot be read are named once and set aside: the saved matches, the end box and watching go on", async () => {
      const ctx = await browser.createBrowserContext();
      try {
        const bp = await atCard(ctx, base), pageErrors = bp.errors;
        const good = fs.readFileSync(path.resolve(args.recording), "utf8");
        // Rows as a broken browser, an older page or another program could leave them; a good
        // one, and one longer than local storage ever held.
        const long = "seed 1\nscreen 640x480\n" + "# a long match\n".repeat(500000);
        await bp.evaluate(async (text, longText) => {
          await window.skirmish.keepRecording(text, "good");
          const d = await new Promise((r) => { const q = indexedDB.open("skirmish"); q.onsuccess = () => r(q.result); });
          await new Promise((done) => {
            const tx = d.transaction("matches", "readwrite"), st = tx.objectStore("matches");
            st.add({ when: null, text: "seed 1\n", match: "no-when" });
            st.add({ when: "2027-01-01T10:00:00.000Z", text: 42, match: "a-number" });
            st.add({ text: "seed 2\n" });
            st.add({ when: "yesterday", text: "seed 3\n", match: "not-a-date" });
            tx.oncomplete = done;
          });
          d.close();
          await window.skirmish.keepRecording(longText, "long");
        }, good, long);
        await bp.evaluate(() => window.skirmish.openSaved());
        await bp.waitForFunction(() => document.getElementById("overlay").style.display === "flex", { timeout: 5000 });
        const note = await bp.evaluate(() => getComputedStyle(document.getElementById("note")).display !== "none" &&
          document.getElementById("note-text").textContent);
        expect(note && note.startsWith("#2, #3 (2027-01-01 10:00:00), #4, #5: these kept matches cannot be read"), `the note: ${JSON.stringify(note)}`);
        const listed = await bp.evaluate(() => document.querySelectorAll("#list li").length);
        expect(listed === 2, `${listed} kept matches listed, not the 2 that can be read`);
        const longKept = await bp.evaluate(async () => (await window.skirmish.recordings()).find((r) => r.match === "long").text.length);
        expect(longKept === long.length, `a long match kept as ${longKept} of its ${long.length} characters`);
        // Named once: the box again says nothing more.
        await bp.click("#note-close");
        await bp.keyboard.press("Escape");
        await bp.waitForFunction(() => document.getElementById("overlay").style.display === "none", { timeout: 5000 });
        await bp.evaluate(() => window.skirmish.openSaved());
        await bp.waitForFunction(() => document.getElementById("overlay").style.display === "flex", { timeout: 5000 });
        expect(await bp.evaluate(() => getComputedStyle(document.getElementById("note")).display) === "none", "the rows set aside were named again");
        // Watching a kept match, and a match played to its end box.
        await bp.evaluate(() => [...document.querySelectorAll("#list li a")].find((a) => a.textContent === "watch").click());
        await bp.waitForFunction(() => window.skirmish.mode() === "watch", { timeout: 5000 });
        await bp.evaluate(() => window.skirmish.newMatch());
        await until(bp, "a match", (s) => field(s, "closed") === "0" && Number(field(s, "tick")) > 0);
        await bp.keyboard.press("Escape");
        await until(bp, "the exit box", (s) => field(s, "prompt") === "1");
        await bp.keyboard.press("y");
        await bp.waitForFunction(() => document.getElementById("overlay").style.display === "flex" &&
                                 document.querySelectorAll("#list li").length === 3, { timeout: 10000 })
          .catch(() => { throw new Error("no end box with the three kept matches"); });
        expect(pageErrors.length === 0, `page errors: ${pageErrors}`);
      } finally {
        await ctx.close();
      }
    });

    await check("a full storage is said at once, with the download, and the oldest kept matches go only with the person's consent", async () => {
      // What the page's storage takes with nothing kept yet, seen in a browser of its own; this
      // one lets the page keep a little more than that (told before the page first opens it).
      const origin = base.replace(/\/$/, "");
      const measured = await browser.createBrowserContext();
      let usage = 0;
      try {
        const mp = await opened(measured);
        await mp.goto(`${base}?lang=en`);
        await mp.waitForFunction(async () => window.skirmish && window.skirmish.mod && (await window.skirmish.storedMatches()) === 0, { timeout: 10000 });
        ({ usage } = await (await mp.createCDPSession()).send("Storage.getUsageAndQuota", { origin }));
      } finally {
        await measured.close();
      }
      const ctx = await browser.createBrowserContext();
      try {
        const fp = await opened(ctx);
        const pageErrors = [];
        fp.on("pageerror", (e) => pageErrors.push(e.message));
        await fp.setViewport({ width: 1280, height: 720 });
        await (await fp.createCDPSession()).send("Storage.overrideQuotaForOrigin", { origin, quotaSize: usage + 2000 });
        await fp.goto(`${base}?lang=en`);
        await fp.waitForFunction(() => document.getElementById("card").style.display === "flex", { timeout: 10000 });
        await fp.evaluate(async () => {
          await window.skirmish.keepRecording("seed 1\nscreen 640x480\n", "oldest");
          await window.skirmish.keepRecording("seed 2\nscreen 640x480\n", "older");
        });
        await fp.goto(`${base}?seed=7&lang=en`);
        await until(fp, "the match", (s) => Number(field(s, "tick")) > 0);
        await fp.waitForFunction(() => window.skirmish.written.writes > 0, { timeout: 10000 });
        // The recording grows past what the storage takes: said at once.
        const noteShown = () => fp.evaluate(() => getComputedStyle(document.getElementById("note")).display !== "none");
        for (let k = 0; k < 400 && !(await noteShown()); ++k) await fp.keyboard.press(k % 2 ? "ArrowLeft" : "ArrowRight");
        await fp.waitForFunction(() => getComputedStyle(document.getElementById("note")).display !== "none", { timeout: 10000 })
          .catch(async () => { throw new Error(`no note once the recording grew to ${await fp.evaluate(() => window.skirmish.recording().length)} characters (${JSON.stringify(await fp.evaluate(() => window.skirmish.written))})`); });
        const said = await fp.evaluate(() => document.getElementById("note-text").textContent);
        expect(/^The browser keeps no more: this match is kept only up to \d+:\d\d\. Download its recording/.test(said), `the note: ${said}`);
        const link = await fp.evaluate(async () => {
          const a = document.getElementById("note-download");
          return { shown: getComputedStyle(a).display !== "none", text: await (await fetch(a.href)).text(), now: window.skirmish.recording() };
        });
        expect(link.shown && /^seed 7$/m.test(link.text) && link.now.startsWith(link.text), "the note's download is not the running match's recording");
        await fp.screenshot({ path: path.join(shots, "storage-full.png") });
        expect(await fp.evaluate(async () => (await window.skirmish.storedMatches()) === 2), "kept matches dropped without consent");
        // Consent: the oldest go first, one at a time, until the write goes in or none is left.
        await fp.click("#note-drop");
        await fp.waitForFunction(() => /^(No kept match is left|The match is kept in the browser again)/.test(document.getElementById("note-text").textContent),
                                 { timeout: 10000 });
        const after = await fp.evaluate(async () => [document.getElementById("note-text").textContent,
                                                      (await window.skirmish.recordings()).map((r) => r.match)]);
        process.stdout.write(`    ${after[0]}\n`);
        expect(after[0].startsWith("No kept match is left to drop (2 dropped)") ? after[1].length === 0
               : !after[1].includes("oldest"), `after the consent: ${JSON.stringify(after)}`);
        // Said once: the writes refused after it bring no new note.
        await fp.click("#note-close");
        const refusals = await fp.evaluate(() => window.skirmish.refusals);
        await fp.waitForFunction((n) => window.skirmish.refusals >= n + 2 || window.skirmish.written.writes > 0 &&
                                 document.getElementById("note-text").textContent.startsWith("The match is kept"), { timeout: 20000 }, refusals);
        expect(await fp.evaluate(() => getComputedStyle(document.getElementById("note")).display === "none" ||
                                 document.getElementById("note-text").textContent.startsWith("The match is kept")), "the full storage was said again");
        expect(pageErrors.length === 0, `page errors: ${pageErrors}`);
      } finally {
        await ctx.close();
      }
    });

    await check("a tiny recording naming a 16384 x 16384 screen is shown capped, with a note, the module's heap within 200 MB; the watch shows its ticks and Esc stops it", async () => {
      const ctx = await browser.createBrowserContext();
      try {
        const wp = await atCard(ctx, base), pageErrors = wp.errors;
        const huge = "seed 3\nscreen 16384x16384\nlanguage 1\nrules 3\n100000 move 1 1\n";
        await wp.evaluate((t) => window.skirmish.watch(t, "huge.txt"), huge);
        await wp.waitForFunction(() => window.skirmish.mode() === "watch", { timeout: 10000 });
        const note = await wp.evaluate(() => document.getElementById("note-text").textContent);
        expect(note === "The recording's 16384x16384 screen is larger than the page shows: it is drawn scaled down, at 2048x2048.",
               `the note: ${note}`);
        expect(await wp.evaluate(() => window.skirmish.screen().join("x")) === "16384x16384", "the match's screen is not the recording's");
        // Its progress in ticks, on the replay's bar, moving on.
        const ticksShown = () => wp.evaluate(() => {
          const bar = window.skirmish.texts().map((t) => /^Replay .*\((\d+)\)/.exec(t.text)).find(Boolean);
          return bar ? Number(bar[1]) : -1;
        });
        const f = await wp.evaluate(() => window.skirmish.frames);
        await wp.waitForFunction((n) => window.skirmish.frames > n + 1, { timeout: 10000 }, f);
        const first = await ticksShown();
        expect(first >= 0, `no ticks on the replay's bar: ${JSON.stringify(await wp.evaluate(() => window.skirmish.texts()))}`);
        await wp.waitForFunction(async (n) => {
          const bar = window.skirmish.texts().map((t) => /^Replay .*\((\d+)\)/.exec(t.text)).find(Boolean);
          return bar && Number(bar[1]) > n;
        }, { timeout: 10000 }, first);
        const heap = await wp.evaluate(() => window.skirmish.mod.HEAPU8.buffer.byteLength);
        process.stdout.write(`    the module's heap: ${(heap / 2 ** 20).toFixed(0)} MB\n`);
        expect(heap <= 200 * 2 ** 20, `the module's heap grew to ${heap} bytes`);
        // Esc: the watcher's exit box; Yes stops the watch.
        await wp.keyboard.press("Escape");
        await until(wp, "the exit box", (s) => field(s, "prompt") === "1");
        await wp.keyboard.press("y");
        await wp.waitForFunction(() => window.skirmish.mode() === "over" &&
                                 document.getElementById("said").textContent === "You stopped watching.", { timeout: 10000 });
        expect(pageErrors.length === 0, `page errors: ${pageErrors}`);
      } finally {
        await ctx.close();
      }
    });

    await check("a long recording is read through with its progress shown, as the window reads one, and Esc stops the reading", async () => {
      const ctx = await browser.createBrowserContext();
      try {
        const rp = await atCard(ctx, base);
        // Two million events, one a tick: read a slice each frame.
        await rp.evaluate(() => {
          const lines = ["seed 3", "screen 1280x720", "language 1", "rules 3"];
          for (let k = 1; k <= 2000000; ++k) lines.push(`${k} move ${k % 1000} 100`);
          window.skirmish.watch(lines.join("\n") + "\n", "long.txt");
        });
        const reading = () => rp.evaluate(() => window.skirmish.texts().map((t) => t.text).find((t) => t.startsWith("Reading the recording")) || "");
        await rp.waitForFunction(() => window.skirmish.texts().some((t) => t.text.startsWith("Reading the recording")), { timeout: 10000 })
          .catch(() => { throw new Error("no progress shown while the recording is read"); });
        const first = await reading();
        const f = await rp.evaluate(() => window.skirmish.frames);
        await rp.waitForFunction((n) => window.skirmish.frames > n + 2, { timeout: 10000 }, f);
        const words = (await rp.evaluate(() => window.skirmish.texts().map((t) => t.text))).join(" | ");
        process.stdout.write(`    ${first} ... ${words}\n`);
        await rp.keyboard.press("Escape");
        await rp.waitForFunction(() => window.skirmish.mode() === "over" &&
                                 document.getElementById("said").textContent === "You stopped watching.", { timeout: 10000 });
        expect(rp.errors.length === 0, `page errors: ${rp.errors}`);
      } finally {
        await ctx.close();
      }
    });

    await check("on a slow link the loading bar moves with the module's bytes", async () => {
      const ctx = await browser.createBrowserContext();
      try {
        const sp = await opened(ctx);
        await sp.evaluateOnNewDocument(() => {
          window.barSeen = [];
          const look = () => {
            const bar = document.getElementById("loading");
            const v = bar ? Number(bar.ariaValueNow) : NaN;
            if (v && window.barSeen[window.barSeen.length - 1] !== v) window.barSeen.push(v);
            if (!(window.skirmish && window.skirmish.frames > 0)) setTimeout(look, 20);
          };
          look();
        });
        const cdp = await sp.createCDPSession();
        await cdp.send("Network.enable");
        await cdp.send("Network.emulateNetworkConditions",
                       { offline: false, latency: 40, downloadThroughput: 150000, uploadThroughput: 150000 });
        await sp.goto(`${base}?seed=7`);
        await sp.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 60000 });
        const seen = await sp.evaluate(() => window.barSeen);
        const during = seen.filter((v) => v > 10 && v < 80);
        expect(during.length >= 4 && seen.every((v, k) => k === 0 || v > seen[k - 1]),
               `the bar's values while the module came: ${JSON.stringify(seen)}`);
      } finally {
        await ctx.close();
      }
    });

    await check("the manifest's icons: 192, 256 and 512 pixels and a maskable one, each its size and compressed", async () => {
      const ip = await opened(browser);
      await ip.goto(base);
      const icons = await ip.evaluate(async () => {
        const manifest = await (await fetch("skirmish.webmanifest")).json();
        return Promise.all(manifest.icons.map(async (i) => {
          const bytes = await (await fetch(i.src)).blob();
          const bitmap = await createImageBitmap(bytes);
          return { sizes: i.sizes, purpose: i.purpose || "any", got: `${bitmap.width}x${bitmap.height}`, bytes: bytes.size };
        }));
      });
      for (const want of ["192x192", "256x256", "512x512"])
        expect(icons.some((i) => i.sizes === want && i.purpose === "any"), `no ${want} icon: ${JSON.stringify(icons)}`);
      expect(icons.some((i) => i.purpose === "maskable" && i.sizes === "512x512"), `no maskable icon: ${JSON.stringify(icons)}`);
      for (const i of icons) {
        expect(i.got === i.sizes, `an icon of ${i.got} named ${i.sizes}`);
        expect(i.bytes < 20000, `an icon of ${i.bytes} bytes (not compressed?): ${JSON.stringify(i)}`);
      }
      await ip.close();
    });

    await check("opening recordings: a bad file during a match (which plays on), then a bad line 5, then a good one", async () => {
      const said = () => page.evaluate(() => document.getElementById("said").textContent);
      // Opened during a match: the match plays on, the reason at the top.
      const before = Number(field(await status(page), "tick"));
      // Said wholly in the game's language: the file's name, where, and what is wrong.
      const hungarian = field(await status(page), "language") === "0";
      const where = (n) => (hungarian ? `${n}. sor: ` : `line ${n}: `);
      const otherWords = hungarian ? /\b(line|is not|unknown|takes)\b/ : /\b(sor|nem|ismeretlen)\b/;
      await page.evaluate(() => window.skirmish.watch("this is not a recording\n", "notes.txt"));
      const note = await page.evaluate(() => document.getElementById("note-text").textContent);
      expect(note.includes(`notes.txt: ${where(1)}`) && !note.includes("/"), `a bad file: ${note}`);
      expect(!otherWords.test(note.replace(/[„"][^”"]*[”"]/g, "")), `a bad file, not wholly in the game's language: ${note}`);
      expect(await page.evaluate(() => window.skirmish.mode()) === "play", "a bad file ended the match");
      await until(page, "the match playing on", (st) => Number(field(st, "tick")) > before + 10);
      await page.click("#note-close");
      let s;
      const good = fs.readFileSync(path.resolve(args.recording), "utf8").split("\n");
      const firstEvent = good.findIndex((l) => /^\d+ /.test(l));
      const broken = good.slice(0, firstEvent + 1).concat(["10 dance"], good.slice(firstEvent + 1)).join("\n");
      await page.evaluate((t) => window.skirmish.watch(t, "broken.txt"), broken);
      await page.waitForFunction(() => window.skirmish.mode() === "over", { timeout: 5000 });
      s = await said();
      expect(s.includes(`broken.txt: ${where(firstEvent + 2)}${hungarian ? "ismeretlen esemény" : "unknown event"}`), `a bad line: ${s}`);
      // After both, the page's own recording of the first match, as the saved-matches box offers it.
      await page.evaluate((t) => window.skirmish.watch(t, "skirmish-1.txt"), recorded);
      await page.waitForFunction(() => window.skirmish.mode() === "watch", { timeout: 5000 });
      await until(page, "the page's own recording, watched", (st) => Number(field(st, "tick")) > 0);
      expect(await page.evaluate(() => document.getElementById("overlay").style.display) === "none", "the box stayed over it");
    });

    // A recording of two people (the runner's), watched on a portrait phone: its strip says whose
    // view it is, and V or the pad's button (there only while such a recording is watched, in the
    // hints' place, so the bar keeps its two rows) goes round side 0's, side 1's and the whole
    // field; a recording of one person has no choice.
    await check("a recording of two people is watched from side 0, side 1 or the whole field, by V or the pad's button", async () => {
      const file = path.join(os.tmpdir(), `skirmish-two-people-${process.pid}.txt`);
      execFileSync(args.sim, ["--players", "reference,reference", "--seed", "3", "--screen", "1280x720",
                              "--assets", args.assets, "--record", file]);
      const two = fs.readFileSync(file, "utf8");
      fs.unlinkSync(file);
      const ctx = await browser.createBrowserContext();
      try {
        const vp = await opened(ctx);
        await vp.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
        await vp.goto(`${base}?lang=en`);
        await vp.waitForFunction(() => window.skirmish && window.skirmish.mode() === "card", { timeout: 10000 });
        const button = () => vp.evaluate(() => {
          const r = document.querySelector('#pad button[data-key="v"]').getBoundingClientRect();
          return r.width > 0 ? [r.width, r.height] : null;
        });
        const rows = () => vp.evaluate(() => new Set([...document.querySelectorAll("#pad button, #saved")]
          .map((b) => b.getBoundingClientRect()).filter((r) => r.width > 0).map((r) => Math.round(r.top))).size);
        expect(!(await button()), "the view's button before any recording is watched");
        // The strip in the recording's language, whichever it is.
        const says = async (words) => {
          for (let t = 0; ; ++t) {
            const texts = await vp.evaluate(() => window.skirmish.texts().map((x) => x.text));
            if (texts.some((x) => words.test(x))) return;
            expect(t < 200, `the strip never said ${words}: ${JSON.stringify(texts)}`);
            await sleep(25);
          }
        };
        await vp.evaluate((t) => window.skirmish.watch(t, "two.txt"), two);
        await vp.waitForFunction(() => window.skirmish.mode() === "watch", { timeout: 10000 });
        await says(/· (side 0|0\. oldal)$/);
        const size = await button();
        expect(size && size[0] >= 44 && size[1] >= 44, `the view's button while watching: ${JSON.stringify(size)}`);
        expect(await rows() === 2, `the bar in ${await rows()} rows while a recording of two people is watched`);
        await vp.tap('#pad button[data-key="v"]');
        await says(/· (side 1|1\. oldal)$/);
        await vp.keyboard.press("v");
        await says(/· (whole field|egész pálya)$/);
        await vp.evaluate((t) => window.skirmish.watch(t, "one.txt"), fs.readFileSync(path.resolve(args.recording), "utf8"));
        await until(vp, "the recording of one person, watched", (st) => Number(field(st, "tick")) > 0);
        expect(!(await button()), "the view's button for a recording of one person");
        const texts = await vp.evaluate(() => window.skirmish.texts().map((x) => x.text));
        expect(!texts.some((x) => x.includes("·")), `a view said for a recording of one person: ${JSON.stringify(texts)}`);
      } finally {
        await ctx.close();
      }
    });

    // As the server sees it: the first visit (the offline copy kept too) has each file once, and
    // a reload is answered by 304s only.
    await check("a first visit fetches each file once, and a reload costs only 304s", async () => {
      const log = [], own = await serve(log), ctx = await browser.createBrowserContext();
      try {
        const vp = await opened(ctx);
        await vp.setViewport({ width: 1280, height: 720 });
        // Every request before a marker the page asks for once it has done what is looked at.
        const answered = async (marker) => {
          await vp.evaluate((m) => fetch(m).catch(() => null), marker);
          for (let t = 0; !log.some((r) => r.path === marker); ++t) {
            expect(t < 200, `the server never saw ${marker}`);
            await sleep(25);
          }
          return log.splice(0).filter((r) => r.path !== marker);
        };
        await vp.goto(`http://127.0.0.1:${own.port}/`);
        await vp.waitForFunction(() => window.skirmish && window.skirmish.mode() === "card", { timeout: 10000 });
        await vp.evaluate(() => navigator.serviceWorker.ready);
        const first = await answered("/first-visit-done");
        // The page itself is asked for again by the offline copy (its visit may have had a
        // query), and is then unchanged.
        const asked = {};
        for (const r of first) asked[r.path] = [...(asked[r.path] || []), r.status];
        expect(String(asked["/skirmish.wasm"]) === "200" && String(asked["/files.txt"]) === "200" && asked["/"][0] === 200,
               `the first visit: ${JSON.stringify(asked)}`);
        expect(Object.entries(asked).every(([f, s]) => s.length === 1 || (f === "/" && String(s) === "200,304")),
               `a file asked for twice on the first visit: ${JSON.stringify(asked)}`);
        await vp.reload();
        await vp.waitForFunction(() => window.skirmish && window.skirmish.mode() === "card", { timeout: 10000 });
        const again = await answered("/reload-done");
        expect(again.length >= 3 && again.every((r) => r.status === 304), `the reload: ${JSON.stringify(again)}`);
      } finally {
        await ctx.close();
        own.close();
      }
    });

    await check("after one visit the page reloads and plays with the network off", async () => {
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.setOfflineMode(true);
      try {
        await page.reload();
        await page.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 10000 });
        const s = await status(page);
        expect(field(s, "units") === "2", `offline: ${s}`);
        await sleep(300);
        expect(Number(field(await status(page), "tick")) > 10, "offline, the match does not run");
      } finally {
        await page.setOfflineMode(false);
      }
    });

    await check("on a connection that hangs, a page visited before comes from its kept copy", async () => {
      const ctx = await browser.createBrowserContext();
      const d = await door(server.port);
      try {
        const at = `http://127.0.0.1:${d.port}/`;
        const vp = await opened(ctx);
        await vp.goto(`${at}?seed=7`);
        await vp.waitForFunction(async () => window.skirmish && window.skirmish.frames > 0 &&
                                 Boolean((await navigator.serviceWorker.ready).active), { timeout: 20000 });
        d.shut();
        const hp = await opened(ctx);
        const asked = `${at}?seed=7&asked=1`;
        await hp.goto(asked, { waitUntil: "domcontentloaded", timeout: 20000 })
          .catch((e) => { throw new Error(`the page did not come: ${e.message}`); });
        await hp.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 20000 });
        expect(d.held.length > 0, "the network was never asked");
        expect(Number(field(await status(hp), "units")) === 2, `the kept page's match: ${await status(hp)}`);
        // The network's answer, when it comes, is kept for the next visit.
        const keptAsAsked = (url) => hp.evaluate(async (u) => Boolean(await (await caches.open("skirmish-site")).match(u)), url);
        expect(!(await keptAsAsked(asked)), "the hung page was kept before the network answered");
        d.open();
        await hp.waitForFunction(async (u) => Boolean(await (await caches.open("skirmish-site")).match(u)), { timeout: 20000 }, asked)
          .catch(() => { throw new Error("the network's late answer is not kept"); });
      } finally {
        d.close();
        await ctx.close();
      }
    });

    // By the keyboard alone, as a screen reader's user goes: the card's own keys and Tab stops, a
    // match whose canvas keeps the game's keys (Tab too) while Shift+Tab reaches the bar, the kept
    // matches' box and the end box as dialogs that take the focus, their links real links.
    await check("the keyboard reaches every control: the card's keys, the bar in a match, the boxes as dialogs, the kept matches in local time", async () => {
      const ctx = await browser.createBrowserContext();
      try {
        const kp = await opened(ctx, ["en-GB", "en"]);
        await kp.emulateTimezone("Pacific/Kiritimati");  // UTC+14: a kept match's time is seen to be local
        await kp.setViewport({ width: 1280, height: 720 });
        await kp.goto(`${base}?speed=200`);
        await kp.waitForFunction(() => window.skirmish && window.skirmish.mode() === "card", { timeout: 10000 });
        const focused = () => kp.evaluate(() => {
          const a = document.activeElement;
          return { id: a.id, tag: a.tagName, text: a.textContent, inCard: Boolean(a.closest("#card")), inBar: Boolean(a.closest("#bar")),
                   inBox: Boolean(a.closest("#overlay .box")), label: a.getAttribute("aria-label") };
        });
        // The card: the focus on its first level, and every Tab stop on the card, none under it.
        const stops = [];
        for (let k = 0; k < 10; ++k) { stops.push(await focused()); await kp.keyboard.press("Tab"); }
        expect(stops.every((f) => f.inCard), `a Tab stop off the card: ${JSON.stringify(stops)}`);
        expect(stops.some((f) => f.id === "card-saved"), `no way to the kept matches on the card: ${JSON.stringify(stops)}`);
        // F1 shows its help and Esc hides it, as the card says.
        const helpShown = () => kp.evaluate(() => document.getElementById("card-help-text").style.display !== "none");
        await kp.keyboard.press("F1");
        expect(await helpShown(), "F1 does not show the card's help");
        const cardHelp = await kp.evaluate(() => document.getElementById("card-help-text").textContent);
        expect(cardHelp.startsWith("Help (F1 or Esc: back to the start card)\n"), `the card's help: ${cardHelp.slice(0, 80)}`);
        await kp.keyboard.press("Escape");
        expect(!(await helpShown()), "Esc does not hide the card's help");
        // 2 plays easy, at the link's speed; the canvas has the keys.
        await kp.keyboard.press("2");
        await until(kp, "2 plays easy", (s) => field(s, "difficulty") === "easy" && field(s, "speed") === "200");
        expect((await focused()).id === "game", `the focus in a match: ${JSON.stringify(await focused())}`);
        await kp.keyboard.press("Tab");
        expect((await focused()).id === "game", "Tab left the game");
        await kp.keyboard.down("Shift");
        await kp.keyboard.press("Tab");
        await kp.keyboard.up("Shift");
        const inBar = [await focused()];
        for (let k = 0; k < 6 && inBar[inBar.length - 1].id !== "saved"; ++k) {
          await kp.keyboard.down("Shift");
          await kp.keyboard.press("Tab");
          await kp.keyboard.up("Shift");
          inBar.push(await focused());
        }
        expect(inBar.every((f) => f.inBar) && inBar.some((f) => f.id === "saved"), `the bar by Shift+Tab: ${JSON.stringify(inBar)}`);
        // A control clicked with the mouse hands the keys back to the game.
        await kp.click("#download");
        expect((await focused()).id === "game", `the focus after a click on the bar: ${JSON.stringify(await focused())}`);
        for (let k = 0; k < 6 && (await focused()).id !== "saved"; ++k) {
          await kp.keyboard.down("Shift");
          await kp.keyboard.press("Tab");
          await kp.keyboard.up("Shift");
        }
        // Enter on "saved matches": the box over the paused match, a dialog with the focus, which
        // cannot end the match.
        await kp.keyboard.press("Enter");
        await kp.waitForFunction(() => document.getElementById("overlay").style.display === "flex", { timeout: 5000 });
        let box = await kp.evaluate(() => ({ role: document.querySelector("#overlay .box").getAttribute("role"),
                                             again: getComputedStyle(document.getElementById("again")).display }));
        expect(box.role === "dialog" && box.again === "none", `the kept matches' box: ${JSON.stringify(box)}`);
        expect((await focused()).id === "close", `the focus in the box: ${JSON.stringify(await focused())}`);
        await kp.keyboard.press("Enter");
        await kp.waitForFunction(() => document.getElementById("overlay").style.display === "none", { timeout: 5000 });
        expect((await focused()).id === "game", "the focus after the box");
        // Esc and Y end the match: the end box takes the focus, named by what it says, and the
        // kept match is listed in local time with a link Tab reaches; the download one stop.
        await kp.keyboard.press("Escape");
        await kp.keyboard.press("y");
        await kp.waitForFunction(() => document.getElementById("overlay").style.display === "flex" &&
                                 document.querySelectorAll("#list li").length === 1, { timeout: 10000 });
        box = await kp.evaluate(() => {
          const b = document.querySelector("#overlay .box");
          return { label: document.getElementById(b.getAttribute("aria-labelledby")).textContent, modal: b.getAttribute("aria-modal"),
                   li: document.querySelector("#list li").firstChild.textContent,
                   download: document.querySelectorAll("#download-end, #download-end *").length };
        });
        expect(box.label === "The match is over." && box.modal === "true" && (await focused()).id === "again",
               `the end box: ${JSON.stringify(box)} ${JSON.stringify(await focused())}`);
        const when = (await kp.evaluate(() => window.skirmish.recordings()))[0].when;
        const local = new Date(Date.parse(when) + 14 * 3600000).toISOString().slice(0, 19).replace("T", " ");
        expect(box.li === local, `the kept match at ${when} is listed as ${box.li}, not ${local}`);
        expect(box.download === 1, "the download is not one control");
        const after = [];
        for (let k = 0; k < 8 && !after.some((f) => f.text === "watch"); ++k) { await kp.keyboard.press("Tab"); after.push(await focused()); }
        expect(after.every((f) => f.inBox) && after.filter((f) => f.id === "download-end").length === 1 &&
               after.some((f) => f.tag === "A" && f.text === "watch"), `the end box by Tab: ${JSON.stringify(after)}`);
        await kp.keyboard.press("Enter");  // the kept match watched
        await kp.waitForFunction(() => window.skirmish.mode() === "watch", { timeout: 10000 });
        // The note's close button is named in words.
        expect(await kp.evaluate(() => document.getElementById("note-close").ariaLabel) === "Close", "the note's ✕ is not named");
        // A link's speed is kept as its language is: the next visit plays at it.
        await kp.goto(`${base}?seed=3`);
        await until(kp, "the link's speed kept", (s) => field(s, "speed") === "200");
      } finally {
        await ctx.close();
      }
    });

    await check("the start card: the language, the help, a level; a link names the match", async () => {
      const ctx = await browser.createBrowserContext();
      try {
        const cp = await opened(ctx);
        await cp.setViewport({ width: 1280, height: 720 });
        await cp.goto(base);
        await cp.waitForFunction(() => document.getElementById("card").style.display === "flex", { timeout: 10000 });
        const label = () => cp.evaluate(() => document.querySelector("#card button[data-difficulty=easy]").textContent);
        expect(await label() === "Könnyű", `the card in Hungarian: ${await label()}`);
        await cp.screenshot({ path: path.join(shots, "start-card-hu.png") });
        expect(await cp.evaluate(() => !document.fullscreenEnabled ||
                                 document.getElementById("card-fullscreen").getBoundingClientRect().width > 0),
               "no full-screen link on the card");
        // By the keyboard: Tab to the language, Enter.
        for (let k = 0; k < 12 && !(await cp.evaluate(() => document.activeElement.id === "card-language")); ++k)
          await cp.keyboard.press("Tab");
        await cp.keyboard.press("Enter");
        expect(await label() === "Easy", `the card in English: ${await label()}`);
        await cp.click("#card-help");
        const help = await cp.evaluate(() => document.getElementById("card-help-text").textContent);
        expect(help.includes("Goal: destroy every unit"), `the card's help: ${help.slice(0, 80)}`);
        await cp.screenshot({ path: path.join(shots, "start-card-en.png") });
        await cp.click("#card button[data-difficulty=easy]");
        await until(cp, "an easy match", (s) => field(s, "difficulty") === "easy" && field(s, "fullView") === "1" &&
                                                 field(s, "language") === "1");
        const text = await cp.evaluate(() => window.skirmish.recording());
        expect(text.includes("\ndifficulty easy\n") && text.includes("\nfull-view on\n"), `the header: ${text.slice(0, 200)}`);
        await cp.goto(`${base}?seed=5&difficulty=hard`);
        await cp.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 10000 });
        await until(cp, "the linked match", (s) => field(s, "difficulty") === "hard" && field(s, "fullView") === "0");
        expect(await cp.evaluate(() => document.getElementById("card").style.display) !== "flex", "the card over a linked match");
      } finally {
        await ctx.close();
      }
    });

    for (const [lang, lost] of [["hu", "Vesztettél..."], ["en", "You lost..."]]) {
      await check(`a lost match: the end box says so, in the page's language (${lang})`, async () => {
        const ctx = await browser.createBrowserContext();
        try {
          const lp = await opened(ctx);
          await lp.setViewport({ width: 320, height: 260 });  // the smallest screen: the raid comes at once
          await lp.goto(`${base}?seed=7&lang=${lang}&speed=200`);
          await lp.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 10000 });
          await until(lp, "the match lost", (s) => field(s, "outcome") === "2", 30000);
          await lp.keyboard.press("Escape");
          await until(lp, "the exit box", (s) => field(s, "prompt") === "1");
          await lp.keyboard.press("y");
          await lp.waitForFunction(() => document.getElementById("overlay").style.display === "flex", { timeout: 5000 });
          const said = await lp.evaluate(() => document.getElementById("said").textContent);
          expect(said === lost, `the end box of a lost match says ${said}`);
          await lp.evaluate(() => { document.getElementById("overlay").style.display = "none"; });
          await lp.screenshot({ path: path.join(shots, `summary-${lang}.png`) });
        } finally {
          await ctx.close();
        }
      });
    }

    for (const lang of ["hu", "en"]) {
      await check(`the hints teach the plan that wins from what is selected, tell the raid near home until the game is slowed, and show none once the match is lost (${lang})`, async () => {
        const ctx = await browser.createBrowserContext();
        try {
          const hp = await opened(ctx);
          await hp.setViewport({ width: 1280, height: 720 });
          await hp.goto(`${base}?seed=7&lang=${lang}`);
          await hp.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 10000 });
          await until(hp, "the first hint: select the workers", (s) => field(s, "hint") === "0");
          const where = (what, k = 0) => hp.evaluate((a, b) => window.skirmish.where(a, b), what, k);
          const [wx, wy] = await where("unit", 0);
          await gclick(hp, wx, wy);
          await until(hp, "a worker selected: the hammer", (s) => field(s, "hint") === "1");
          await gclick(hp, ...(await where("icon", 0)));
          await until(hp, "the build menu: the barracks' icon", (s) => field(s, "hint") === "2");
          await gclick(hp, ...(await where("icon", 2)));
          await until(hp, "the barracks' ghost: a free place", (s) => field(s, "hint") === "3");
          for (const [dx, dy] of [[160, 120], [-160, 120], [160, -100], [0, 200]]) {
            await gclick(hp, Math.min(Math.max(wx + dx, 70), 1210), Math.min(Math.max(wy + dy, 60), 540));
            if (field(await status(hp), "hint") === "4") break;
          }
          // Laid: the worker builds it, and the hint says so.
          await until(hp, "the foundation laid, the worker at it", (s) => field(s, "hint") === "4" && field(s, "hintGoing") === "1");
          await hp.screenshot({ path: path.join(shots, `hint-going-${lang}.png`) });
          await until(hp, "the raid's hint", (s) => field(s, "hint") === "12" || field(s, "hint") === "13", 60000);
          await hp.screenshot({ path: path.join(shots, `hint-raid-${lang}.png`) });
          for (let k = 0; k < 3; ++k) await hp.keyboard.press("-");  // the advice taken: 25 %
          await until(hp, "the raid's hint gone once the game is slowed", (s) => !["12", "13"].includes(field(s, "hint")));
          for (let k = 0; k < 7; ++k) await hp.keyboard.press("+");  // on at 200 %: answered, not told again
          const lost = await until(hp, "the match lost", (s) => field(s, "outcome") !== "0", 120000);
          expect(field(lost, "hint") === "14", `a hint after the defeat: ${lost}`);
        } finally {
          await ctx.close();
        }
      });
    }

    await check("a match won once: the hints are gone for good until H brings them back, and H shows and hides them", async () => {
      const ctx = await browser.createBrowserContext();
      try {
        const hp = await opened(ctx);
        await hp.setViewport({ width: 1280, height: 720 });
        await hp.goto(`${base}?seed=7&lang=hu`);
        await hp.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 10000 });
        await until(hp, "the first hint", (s) => field(s, "hint") === "0");
        await hp.screenshot({ path: path.join(shots, "hint-hu.png") });
        await hp.keyboard.press("h");  // hidden: the hint is "done" (14), none shown
        await until(hp, "H hides it", (s) => field(s, "hint") === "14");
        await hp.keyboard.press("h");
        await until(hp, "H shows it", (s) => field(s, "hint") === "0");
        // The page keeps a win in local storage, as matchEnded does when the module says so.
        await hp.evaluate(() => localStorage.setItem("skirmish.hintsDone", "1"));
        await hp.reload();
        await hp.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 10000 });
        await until(hp, "no hints after a win", (s) => field(s, "hint") === "14");
        // H brings them back, and a match left so forgets the win.
        await hp.keyboard.press("h");
        await until(hp, "H brings them back", (s) => field(s, "hint") === "0");
        await hp.keyboard.press("Escape");
        await hp.keyboard.press("y");
        await hp.waitForFunction(() => localStorage.getItem("skirmish.hintsDone") === null, { timeout: 10000 });
      } finally {
        await ctx.close();
      }
    });

    await check("at devicePixelRatio 2 the screen is drawn on the device's pixels, its text sharp", async () => {
      const ctx = await browser.createBrowserContext();
      try {
        const p2 = await opened(ctx);
        await p2.setViewport({ width: 1280, height: 720, deviceScaleFactor: 2 });
        await p2.goto(`${base}?seed=7&lang=en`);
        await p2.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 10000 });
        const r = await p2.evaluate(() => {
          const c = document.getElementById("game"), b = c.getBoundingClientRect();
          return { dpr: devicePixelRatio, w: c.width, h: c.height, cssW: b.width, cssH: b.height, left: b.left, top: b.top,
                   game: window.skirmish.screen(), drawn: window.skirmish.drawnScale() };
        });
        // The frame is drawn at the device's pixels: its canvas shown one to one, two of them to
        // each game pixel across.
        expect(r.dpr === 2 && r.drawn === 2 && r.w === 2 * r.game[0] && r.h === 2 * r.game[1],
               `the frame is not drawn at twice the game's pixels: ${JSON.stringify(r)}`);
        expect(r.cssW * r.dpr === r.w && r.cssH * r.dpr === r.h, `the canvas is scaled again: ${JSON.stringify(r)}`);
        expect(Number.isInteger(r.left * r.dpr) && Number.isInteger(r.top * r.dpr), `off the device's pixel grid: ${JSON.stringify(r)}`);
        // Pictures, fills and lines are 2 x 2 blocks; the letters are not: a frame of doubled
        // pixels would have no block with two colours in it. In the panel ("Esc: X", the words)
        // some have, and in the battlefield's plain middle none.
        const blocks = await p2.evaluate(() => {
          const c = document.getElementById("game"), g = c.getContext("2d");
          const mixed = (x0, y0, w, h) => {
            const d = g.getImageData(x0, y0, w, h).data;
            let n = 0;
            for (let y = 0; y + 1 < h; y += 2)
              for (let x = 0; x + 1 < w; x += 2) {
                const at = (dx, dy) => ((y + dy) * w + x + dx) * 4;
                for (const o of [at(1, 0), at(0, 1), at(1, 1)])
                  if (d[o] !== d[at(0, 0)] || d[o + 1] !== d[at(0, 0) + 1] || d[o + 2] !== d[at(0, 0) + 2]) { ++n; break; }
              }
            return n;
          };
          return { panel: mixed(0, c.height - 256, c.width, 256), plain: mixed(c.width / 2 - 100, c.height / 2 - 200, 200, 100) };
        });
        expect(blocks.panel > 200, `the panel's text is pixel-doubled: ${JSON.stringify(blocks)}`);
        expect(blocks.plain === 0, `the battlefield is not drawn in 2 x 2 blocks: ${JSON.stringify(blocks)}`);
        await p2.screenshot({ path: path.join(shots, "density-2.png") });
      } finally {
        await ctx.close();
      }
    });

    // A phone turned mid-match: the page stays the glass's size (never zoomed out to hold the
    // game at its old size), and the game is scaled to the new room, drawn at the glass's pixels
    // where they are as many.
    await check("a phone turned mid-match keeps the page at the glass's size and the game within it", async () => {
      const ctx = await browser.createBrowserContext();
      try {
        const rp = await opened(ctx);
        const phone = (width, height) => rp.setViewport({ width, height, hasTouch: true, isMobile: true, deviceScaleFactor: 3 });
        await phone(844, 390);
        await rp.goto(`${base}?seed=7&lang=en&difficulty=easy`);
        await rp.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 10000 });
        const seen = () => rp.evaluate(() => {
          const r = document.getElementById("game").getBoundingClientRect();
          return { w: innerWidth, h: innerHeight, zoom: visualViewport.scale, right: r.right, bottom: r.bottom, width: r.width,
                   drawn: window.skirmish.drawnScale(), screen: window.skirmish.screen() };
        });
        const first = await seen();
        for (const [w, h] of [[390, 844], [844, 390]]) {
          await phone(w, h);
          await rp.waitForFunction((vw) => {
            const r = document.getElementById("game").getBoundingClientRect();
            return innerWidth === vw && r.right <= innerWidth + 0.5 && r.bottom <= innerHeight + 0.5;
          }, { timeout: 5000 }, w).catch(() => null);
          const now = await seen();
          expect(now.w === w && now.h === h && now.zoom === 1, `turned to ${w} x ${h}, the page is ${JSON.stringify(now)}`);
          expect(now.right <= w + 0.5 && now.bottom <= h + 0.5 && String(now.screen) === String(first.screen),
                 `turned to ${w} x ${h}, the game: ${JSON.stringify(now)}`);
        }
        const back = await seen();
        expect(back.width === first.width && back.drawn === 3, `turned back: ${JSON.stringify(back)}, at first ${JSON.stringify(first)}`);
      } finally {
        await ctx.close();
      }
    });

    // A whole match on a phone, by touch alone: in portrait and in landscape.
    // Both phones, each in both languages: the words for the fingers begin so.
    for (const [vw, vh, lang, words] of [[390, 844, "en", "Drag to scroll"], [844, 390, "en", "Drag to scroll"],
                                         [390, 844, "hu", "Húzás: görgetés"], [844, 390, "hu", "Húzás: görgetés"]]) {
      await check(`by touch at ${vw} x ${vh} (${lang}): select, deselect, build, train, scroll, speed, groups, map, pause, help, to the match's end`, async () => {
        const ctx = await browser.createBrowserContext();
        try {
          const tp = await opened(ctx);
          const touchErrors = [];
          tp.on("pageerror", (e) => touchErrors.push(e.message));
          await tp.setViewport({ width: vw, height: vh, hasTouch: true, isMobile: true, deviceScaleFactor: 2 });
          // Easy: on a phone's small battlefield the computer's base is near, and its quiet first
          // minutes leave time to play every step.
          await tp.goto(`${base}?seed=7&lang=${lang}&difficulty=easy`);
          await tp.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 10000 });
          const ui = await tp.evaluate(() => {
            const bar = document.getElementById("bar"), c = document.getElementById("game").getBoundingClientRect();
            const pad = [...document.querySelectorAll("#pad button, #saved")].map((b) => b.getBoundingClientRect()).filter((r) => r.width > 0);
            const keys = document.getElementById("keys"), kr = keys.getBoundingClientRect();
            return { touch: document.body.classList.contains("touch"), keys: keys.textContent,
                     keysWhole: keys.scrollWidth <= keys.clientWidth + 1 && kr.left >= 0 && kr.right <= window.innerWidth,
                     wrapped: bar.scrollHeight > bar.clientHeight + 1, padRight: Math.max(...pad.map((b) => b.right)),
                     padHeight: Math.min(...pad.map((b) => b.height)), padWidth: Math.min(...pad.map((b) => b.width)), barBottom: bar.getBoundingClientRect().bottom, canvasTop: c.top,
                     canvasBottom: c.bottom, canvasRight: c.right,
                     helpNames: [document.getElementById("card-help").textContent, document.querySelector('#pad [data-key="F1"]').ariaLabel] };
          });
          expect(ui.touch && ui.keys.startsWith(words), `no touch words: ${JSON.stringify(ui)}`);
          // A touch screen has no F1: the help's link and button do not name it.
          expect(ui.helpNames.every((n) => n && !n.includes("F1")), `the help names F1 on a touch screen: ${JSON.stringify(ui.helpNames)}`);
          expect(!ui.wrapped && ui.padRight <= vw, `the bar does not fit: ${JSON.stringify(ui)}`);
          expect(ui.padHeight >= 44 && ui.padWidth >= 44, `the bar's buttons are not finger-sized (44 x 44): ${JSON.stringify(ui)}`);
          expect(ui.keysWhole, `the touch words are cut: ${JSON.stringify(ui)}`);
          expect(ui.canvasTop >= ui.barBottom - 0.5 && ui.canvasBottom <= vh + 0.5 && ui.canvasRight <= vw + 0.5,
                 `the canvas is cut or under the bar: ${JSON.stringify(ui)}`);
          const where = (what, k = 0) => tp.evaluate((a, b) => window.skirmish.where(a, b), what, k);
          const toPage = ([x, y]) => tp.evaluate((gx, gy) => window.skirmish.toPage(gx, gy), x, y);
          const tap = async (at) => { const [px, py] = await toPage(at); await tp.touchscreen.tap(px, py); };
          const pad = (key) => tp.tap(`#pad button[data-key="${key}"]`);
          // Every text of the next frame drawn lies within the game's screen, none cut at its edge.
          const textsInside = async (when, least = 1) => {
            const f = await tp.evaluate(() => window.skirmish.frames);
            await tp.waitForFunction((n) => window.skirmish.frames > n + 1, { timeout: 10000 }, f);
            const [[W, H], texts] = await tp.evaluate(() => [window.skirmish.screen(), window.skirmish.texts()]);
            const out = texts.filter((t) => t.x < 0 || t.y < 0 || t.x + t.w > W || t.y + t.h > H);
            expect(texts.length >= least, `${when}: ${texts.length} texts drawn, not ${least} or more`);
            expect(out.length === 0, `${when}: texts beyond the ${W} x ${H} screen: ${JSON.stringify(out)}`);
          };
          await textsInside("the first hint");
          const pressAt = async (from, ms) => {
            const [px, py] = await toPage(from);
            await tp.touchscreen.touchStart(px, py);
            await sleep(ms);
            await tp.touchscreen.touchEnd();
          };

          // A worker on the screen as the match starts, clear of the panel.
          const panelTop = (await tp.evaluate(() => window.skirmish.screen()[1])) - 128;
          let worker = null, workerK = 0;
          for (const k of [0, 1]) {
            const at = await where("unit", k);
            if (at && at[1] < panelTop - 8) { worker = at; workerK = k; break; }
          }
          expect(worker, "no worker on the screen at the start");
          await tap(worker);
          await until(tp, "a tap selects the worker", (s) => field(s, "selected") === "1" && field(s, "buttons") === "2");
          await textsInside("a worker's menu");
          const ground = [Math.round(vw / 2), 40];
          await tap(ground);  // a tap on the ground: the worker walks there
          for (let t = 0, last = null; ; ++t) {
            await sleep(250);
            const at = await where("unit", workerK);
            if (last && at && at[0] === last[0] && at[1] === last[1]) { worker = at; break; }
            expect(t < 40, `the worker did not walk to the tap and stop: ${at}`);
            last = at;
          }
          expect(Math.abs(worker[0] - ground[0]) < 30 && Math.abs(worker[1] - ground[1]) < 30, `the worker stopped at ${worker}, not near ${ground}`);
          await pressAt(ground, 800);
          await until(tp, "a long press deselects", (s) => field(s, "selected") === "0" && field(s, "buttons") === "0");
          await tap(worker);
          await until(tp, "selected again", (s) => field(s, "selected") === "1");
          await tp.tap("#deselect");
          await until(tp, "the deselect button", (s) => field(s, "selected") === "0");

          for (let k = 0; k < 4; ++k) await pad("+");
          await until(tp, "the speed buttons", (s) => field(s, "speed") === "200");
          // A barracks beside the worker: the build icon, the barracks icon, the place.
          await tap(worker);
          await until(tp, "the builder's menu", (s) => field(s, "selected") === "1" && field(s, "buttons") === "2");
          await tap(await where("icon", 0));
          await until(tp, "the build menu", (s) => Number(field(s, "buttons")) > 2);
          await textsInside("the build menu");
          await tap(await where("icon", 2));  // the build menu: town hall, house, barracks, tower
          const W = (await tp.evaluate(() => window.skirmish.screen()[0]));
          await tap([Math.min(worker[0] + 150, W - 70), 60]);
          await until(tp, "the barracks placed", (s) => field(s, "buildings") === "4");
          await until(tp, "the barracks built", (s) => field(s, "finished") === "1", 20000);
          // Placed, the barracks was selected too: everything deselected first, then its menu.
          await tp.tap("#deselect");
          await until(tp, "deselected", (s) => field(s, "selected") === "0" && field(s, "buttons") === "0");
          const barracks = await where("barracks", 0);
          expect(barracks, "the barracks is not on the screen");
          await tap(barracks);
          await until(tp, "the barracks' menu", (s) => field(s, "buttons") === "1");
          await tap(await where("icon", 0));
          await until(tp, "a private queued or trained", (s) => Number(field(s, "queued")) > 0 || Number(field(s, "trained")) > 0);
          await textsInside("the barracks' queue", 2);
          await tp.screenshot({ path: path.join(shots, `queue-${vw}x${vh}-${lang}.png`) });

          const camX = Number(field(await status(tp), "camX"));
          const [sx, sy] = await toPage([Math.round(vw * 0.7), 80]);
          await tp.touchscreen.touchStart(sx, sy);
          for (let k = 1; k <= 8; ++k) await tp.touchscreen.touchMove(sx - k * 15, sy);
          await tp.touchscreen.touchEnd();
          await until(tp, "a drag scrolls", (s) => Number(field(s, "camX")) < camX);
          // A control group by touch: the pad's #, a finger held on 1 keeps the selection, a tap
          // on 1 selects it again.
          const one = await where("unit", 0);
          await tap(one);
          await until(tp, "a unit selected for the group", (s) => field(s, "selected") === "1");
          await tp.tap("#groups-button");
          const digit = await tp.evaluate(() => {
            const r = document.querySelector('#groups button[data-digit="1"]').getBoundingClientRect();
            return [r.left + r.width / 2, r.top + r.height / 2, r.right <= window.innerWidth];
          });
          expect(digit[2], "the group buttons run off the screen");
          // The digits are a row of the bar: finger-sized, and over none of the game (its notices
          // at the top).
          const strip = await tp.evaluate(() => {
            const d = [...document.querySelectorAll("#groups button")].map((b) => b.getBoundingClientRect());
            return { bottom: Math.max(...d.map((r) => r.bottom)), right: Math.max(...d.map((r) => r.right)),
                     least: Math.min(...d.map((r) => Math.min(r.width, r.height))),
                     canvasTop: document.getElementById("game").getBoundingClientRect().top };
          });
          expect(strip.least >= 44 && strip.right <= vw && strip.bottom <= strip.canvasTop + 0.5,
                 `the group digits: ${JSON.stringify(strip)}`);
          await tp.touchscreen.touchStart(digit[0], digit[1]);
          await tp.waitForFunction(() => document.querySelector('#groups button[data-digit="1"]').classList.contains("on"), { timeout: 5000 });
          await tp.touchscreen.touchEnd();
          await tp.tap("#deselect");
          await until(tp, "deselected before the group", (s) => field(s, "selected") === "0");
          await tp.touchscreen.tap(digit[0], digit[1]);
          await until(tp, "the group selected by a tap", (s) => field(s, "selected") === "1");
          await tp.tap("#groups-button");
          await tp.tap("#deselect");
          if (vw < 400) {
            // No room for the map in the panel: its button shows it over the battlefield, where a
            // tap on its far corner takes the view there; the button again hides it.
            expect(await where("map") === null, "a map in a panel too narrow for it");
            await pad("Tab");
            await tp.waitForFunction(() => window.skirmish.where("map") !== null, { timeout: 5000 });
            await textsInside("the map over the battlefield");
            const camY = Number(field(await status(tp), "camY"));
            await tap(await where("map"));
            await until(tp, "the map's far corner", (s) => Number(field(s, "camY")) < camY - 500);
            await pad("Tab");
            await tp.waitForFunction(() => window.skirmish.where("map") === null, { timeout: 5000 });
          }

          await pad("p");
          await until(tp, "the pause button", (s) => field(s, "paused") === "1");
          const t1 = Number(field(await status(tp), "tick"));
          await sleep(300);
          expect(Number(field(await status(tp), "tick")) === t1, "the ticks ran on while paused");
          await pad("p");
          await until(tp, "resumed", (s) => field(s, "paused") === "0");
          await pad("F1");
          await until(tp, "the help button", (s) => field(s, "help") === "1");
          await textsInside("the help", 5);
          // On a screen too short for it the help comes in pages, a tap turning each: every page
          // within the screen, and the controls it names are the fingers' and the buttons'.
          const helpTexts = async () => (await tp.evaluate(() => window.skirmish.texts())).map((t) => t.text);
          const pageOf = (texts) => {
            const m = texts.map((t) => /^(?:Page (\d+) of (\d+)|(\d+)\/(\d+)\. oldal)/.exec(t)).find(Boolean);
            return m ? [Number(m[1] || m[3]), Number(m[2] || m[4])] : [1, 1];
          };
          let said = await helpTexts();
          const [, pages] = pageOf(said);
          for (let k = 2; k <= pages; ++k) {
            await tap([Math.round(vw / 2), 100]);
            await tp.waitForFunction((n) => window.skirmish.texts().some((t) => t.text.startsWith(`Page ${n} of`) ||
                                                                           t.text.startsWith(`${n}/`)), { timeout: 5000 }, k)
              .catch(() => { throw new Error(`a tap did not turn the help to page ${k} of ${pages}`); });
            await textsInside(`the help's page ${k}`, 3);
            said = said.concat(await helpTexts());
          }
          const fingers = lang === "en" ? ["Tap: select", "Left click"] : ["Koppintás: kijelölés", "Bal klikk"];
          expect(said.some((t) => t.startsWith(fingers[0])) && !said.some((t) => t.startsWith(fingers[1])),
                 `the help does not speak of taps (${pages} pages): ${JSON.stringify(said)}`);
          await tp.screenshot({ path: path.join(shots, `help-${vw}x${vh}-${lang}.png`) });
          await pad("Escape");
          await until(tp, "the quit button closes the help first", (s) => field(s, "help") === "0" && field(s, "prompt") === "0");
          await pad("Escape");
          await until(tp, "the exit box", (s) => field(s, "prompt") === "1");
          await textsInside("the exit box", 2);
          await tap(await where("no"));
          await until(tp, "No tapped: the match plays on", (s) => field(s, "prompt") === "0" && field(s, "closed") === "0");
          // Played to its end: the computer's raids take the base (a minute of the match, half
          // that at 200 %), and the summary under the outcome's button is within the screen.
          await until(tp, "the match decided", (s) => field(s, "outcome") !== "0", 240000);
          await tp.waitForFunction(() => window.skirmish.where("end") !== null, { timeout: 10000 });
          await textsInside("the summary of the decided match", 4);
          await tp.screenshot({ path: path.join(shots, `decided-${vw}x${vh}-${lang}.png`) });
          await tap(await where("end"));
          await until(tp, "the end button tapped: the match over", (s) => field(s, "closed") === "1");
          // The end box says how it ended, with the kept matches, inside the screen.
          await tp.waitForFunction(() => document.getElementById("overlay").style.display === "flex", { timeout: 10000 });
          const ended = await tp.evaluate(() => document.getElementById("said").textContent);
          expect(ended === (lang === "en" ? ["Victory!", "You lost..."] : ["Győzelem!", "Vesztettél..."])[
            Number(field(await status(tp), "outcome")) - 1], `the end box says ${ended}`);
          const endBox = await tp.evaluate(() => {
            const r = document.querySelector("#overlay .box").getBoundingClientRect();
            return { left: r.left, right: r.right, top: r.top, bottom: r.bottom };
          });
          expect(endBox.left >= 0 && endBox.top >= 0 && endBox.right <= vw && endBox.bottom <= vh,
                 `the end box leaves the screen: ${JSON.stringify(endBox)}`);
          const small = await tp.evaluate(() => [...document.querySelectorAll("#overlay .box :is(a, button, label)")]
            .map((e) => [e.textContent, e.getBoundingClientRect()]).filter(([, r]) => r.width > 0 && (r.width < 44 || r.height < 44))
            .map(([t, r]) => `${t} ${r.width}x${r.height}`));
          expect(small.length === 0, `the end box's controls under 44 x 44: ${small}`);
          await tp.screenshot({ path: path.join(shots, `end-${vw}x${vh}-${lang}.png`) });

          const recorded = await tp.evaluate(() => window.skirmish.recording());
          expect(/\n\d+ key (37|38|39|40)\n/.test(recorded), "the drag's scrolling is not in the recording");
          const file = path.join(os.tmpdir(), `skirmish-touch-${vw}x${vh}.txt`);
          fs.writeFileSync(file, recorded);
          const out = execFileSync(path.resolve(args.sim), ["--replay", file], { cwd: path.resolve(args.assets) }).toString();
          expect(out.includes("replay matches the recording"), `the touch match replayed natively: ${out}`);
          process.stdout.write(`    ${out.trim().split("\n").pop()}\n`);
          expect(touchErrors.length === 0, `page errors: ${touchErrors}`);
        } finally {
          await ctx.close();
        }
      });
    }

    await check("a native recording watched in the page ends on its hash", async () => {
      const text = fs.readFileSync(path.resolve(args.recording), "utf8");
      const hungarian = field(await status(page), "language") === "0";
      await page.evaluate((t) => window.skirmish.watch(t), text);
      for (let k = 0; k < 3; ++k) await page.keyboard.press("+");  // 8x
      await page.waitForFunction(() => window.skirmish.summary() !== "", { timeout: 30000 });
      const said = await page.evaluate(() => window.skirmish.summary());
      // In the language the page was in.
      expect(said.includes(hungarian ? "a visszajátszás egyezik a felvétellel" : "replay matches the recording"), `the page said: ${said}`);
      // Said at once, over the replay's last frame, not only once it is closed.
      const note = await page.evaluate(() => document.getElementById("note").style.display !== "none" && document.getElementById("note-text").textContent);
      expect(note === said && await page.evaluate(() => window.skirmish.mode()) === "watch", `the note at the replay's end: ${note}`);
      process.stdout.write(`    ${said}\n`);
      expect(errors.length === 0, `page errors: ${errors}`);
    });

    // Each frame of a replay asks the watcher for itself once, so that its beams are drawn: the
    // reference player's easy match shoots within its 46 seconds.
    await check("a recording watched in the page shows its beams", async () => {
      const text = fs.readFileSync(path.join(__dirname, "..", "data", "recordings", "reference-easy.txt"), "utf8");
      const wp = await opened(browser);
      try {
        await wp.setViewport({ width: 1280, height: 720 });
        await wp.goto(base);
        await wp.waitForFunction(() => window.skirmish && window.skirmish.mode() === "card", { timeout: 10000 });
        await wp.evaluate((t) => window.skirmish.watch(t, "reference-easy.txt"), text);
        for (let k = 0; k < 3; ++k) await wp.keyboard.press("+");  // 8x
        const seen = await wp.evaluate(() => new Promise((resolve) => {
          let frames = 0, withBeams = 0;
          const look = () => {
            ++frames;
            if (/\bbeams=[1-9]/.test(window.skirmish.status())) ++withBeams;
            if (window.skirmish.summary() !== "") resolve({ frames, withBeams });
            else requestAnimationFrame(look);
          };
          requestAnimationFrame(look);
        }));
        expect(seen.withBeams > 0, `no beam drawn in ${seen.frames} frames of the replay`);
        process.stdout.write(`    beams on ${seen.withBeams} of ${seen.frames} frames\n`);
      } finally {
        await wp.close();
      }
    });

    await check("opened as a file, the page says it needs a web server, in both languages", async () => {
      const fp = await opened(browser);
      try {
        await fp.goto(`file://${path.join(site, "index.html")}`);
        await fp.waitForFunction(() => document.getElementById("loading").textContent.includes("webszerverről kell megnyitni") && document.getElementById("loading").textContent.includes("web server"), { timeout: 5000 });
      } finally {
        await fp.close();
      }
    });
  } finally {
    await browser.close();
    server.close();
  }
  const { passed, failed } = counts;
  process.stdout.write(`${passed} passed, ${failed} failed\n`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => { console.error(e); process.exit(1); });
