#!/usr/bin/env node
// The browser build against the native one, on this machine, in one run:
//   node bench/web_bench.js [--site build/web/site] [--native build/bench/skirmish-sim]
//                           [--node-sim build/web/skirmish-sim.js] [--assets build/test/assets]
// - the page's size, gzipped (module, scripts, page, pictures, sounds);
// - the time from navigation to the first frame in headless chromium: warm (one browser, median
//   of 7 loads) and cold (5 loads in a new empty profile of a running browser, and 5 in a new
//   browser process with an empty profile, the page served by scripts/serve_web.py as
//   ./play --web serves it), with the bytes that crossed the wire before the first frame;
// - a tick of a 2,000-unit battle (two blocks of 1,000 privates) in the browser, under node
//   and natively: the same script, seed and screen, 20 ticks to warm up and 200 timed.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const { execFileSync } = require("child_process");
const puppeteer = require(path.resolve(__dirname, "../tests/web/node_modules/puppeteer-core"));

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, "")] = process.argv[i + 1];
const site = path.resolve(args.site || "build/web/site");
const native = path.resolve(args.native || "build/bench/skirmish-sim");
const nodeSim = path.resolve(args["node-sim"] || "build/web/skirmish-sim.js");
const assets = path.resolve(args.assets || "build/test/assets");
const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];

function battle() {
  const lines = ["0 clear"];
  for (let k = 0; k < 1000; ++k) {
    const cx = k % 32, cy = Math.floor(k / 32);
    lines.push(`0 unit kozkatona ${200 + cx * 38} ${200 + cy * 38} 0`);
    lines.push(`0 unit ellkozkatona ${200 + (32 + cx) * 38 + 160} ${200 + cy * 38} 1`);
  }
  return lines.join("\n") + "\n";
}

function sizes() {
  let total = 0;
  const rows = [];
  const walk = (dir) => {
    for (const f of fs.readdirSync(dir)) {
      const p = path.join(dir, f);
      if (fs.statSync(p).isDirectory()) { walk(p); continue; }
      const gz = zlib.gzipSync(fs.readFileSync(p), { level: 9 }).length;
      total += gz;
      const group = p.endsWith(".bmp") ? "pictures" : p.endsWith(".wav") ? "sounds" : path.basename(p);
      const row = rows.find((r) => r.group === group) || rows[rows.push({ group, gz: 0 }) - 1];
      row.gz += gz;
    }
  };
  walk(site);
  return { rows, total };
}

function perTick(cmd, argv) {
  const time = (ticks) => {
    const t0 = process.hrtime.bigint();
    execFileSync(cmd, [...argv, "--ticks", String(ticks)], { cwd: assets });
    return Number(process.hrtime.bigint() - t0) / 1e6;
  };
  const runs = [0, 1, 2].map(() => (time(220) - time(20)) / 200);
  return median(runs);
}

// The page served as ./play --web serves it; resolves with its port and a way to stop it.
function realServer() {
  const { spawn } = require("child_process");
  const proc = spawn("python3", [path.resolve(__dirname, "../scripts/serve_web.py"), "--port", "0", "--directory", site],
                     { stdio: ["ignore", "pipe", "ignore"] });
  return new Promise((resolve, reject) => {
    let out = "";
    proc.stdout.on("data", (d) => {
      out += d;
      const m = /127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) resolve({ port: Number(m[1]), close: () => proc.kill() });
    });
    proc.on("exit", () => reject(new Error("the server stopped")));
  });
}

// Cold loads: nothing cached, no compiled code kept, no service worker. `fresh` true: each load in
// a new browser process with an empty profile on disk (the browser's own start competes with the
// page); false: each load in a new, empty profile (an incognito context) of one running browser.
// Five of each, interleaved; ms to the first frame and bytes over the wire by then.
async function coldLoads() {
  const server = await realServer();
  const loads = { fresh: [], context: [] };
  const chromium = { executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, args: ["--no-sandbox", "--disable-gpu"] };
  const running = await puppeteer.launch(chromium);
  const load = async (context, into) => {
    const page = await context.newPage();
    const cdp = await page.target().createCDPSession();
    await cdp.send("Network.enable");
    let bytes = 0;
    cdp.on("Network.loadingFinished", (e) => { bytes += e.encodedDataLength; });
    await page.setViewport({ width: 1280, height: 720 });
    await page.goto(`http://127.0.0.1:${server.port}/?seed=7`);
    await page.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 20000 });
    into.push({ ms: await page.evaluate(() => window.skirmish.firstFrameAt), bytes });
  };
  try {
    for (let k = 0; k < 5; ++k) {
      const profile = fs.mkdtempSync(path.join(require("os").tmpdir(), "skirmish-cold-"));
      const browser = await puppeteer.launch({ ...chromium, userDataDir: profile });
      try {
        await load(browser.defaultBrowserContext(), loads.fresh);
      } finally {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
      }
      const context = await running.createBrowserContext();
      try {
        await load(context, loads.context);
      } finally {
        await context.close();
      }
    }
  } finally {
    await running.close();
    server.close();
  }
  return loads;
}

async function main() {
  const script = path.join(require("os").tmpdir(), "skirmish-battle-2000.txt");
  fs.writeFileSync(script, battle());
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(new URL(req.url, "http://x").pathname);
    const file = path.join(site, url === "/" ? "index.html" : url);
    if (!file.startsWith(site) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { "Content-Type": file.endsWith(".wasm") ? "application/wasm" : file.endsWith(".html") ? "text/html" : "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  const base = `http://127.0.0.1:${server.address().port}/?seed=7`;
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
                                           args: ["--no-sandbox", "--disable-gpu"] });
  const first = [];
  let browserTick = [];
  try {
    for (let k = 0; k < 7; ++k) {
      const page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 720 });
      await page.goto(base);
      await page.waitForFunction(() => window.skirmish && window.skirmish.frames > 0, { timeout: 20000 });
      first.push(await page.evaluate(() => window.skirmish.firstFrameAt));
      if (k === 6) {
        const text = battle();
        for (let r = 0; r < 3; ++r)
          browserTick.push(await page.evaluate((t) => {
            window.skirmish.mod.FS.writeFile("/battle.txt", t);
            return window.skirmish.mod.ccall("sk_bench", "number", ["string", "number", "number"], ["/battle.txt", 20, 200]);
          }, text));
      }
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  const cold = await coldLoads();
  const simArgs = ["--seed", "8", "--screen", "1920x1080", "--script", script, "--assets", assets];
  const nativeTick = perTick(native, simArgs);
  const nodeTick = perTick("node", [nodeSim, ...simArgs]);
  const { rows, total } = sizes();
  console.log("| part | gzipped |\n|---|---|");
  for (const r of rows) console.log(`| ${r.group} | ${(r.gz / 1024).toFixed(1)} KB |`);
  console.log(`| the whole page | ${(total / 1024).toFixed(1)} KB |`);
  console.log(`\nfirst frame after navigation, headless chromium: median ${median(first).toFixed(0)} ms (${first.map((v) => v.toFixed(0)).join(", ")})`);
  for (const [what, runs] of [["a new empty profile in a running browser", cold.context], ["a new browser process with an empty profile", cold.fresh]])
    console.log(`first frame of a cold load, ${what} (./play --web's server): median ${median(runs.map((c) => c.ms)).toFixed(0)} ms (${runs.map((c) => c.ms.toFixed(0)).join(", ")}); ${(median(runs.map((c) => c.bytes)) / 1024).toFixed(1)} KB over the wire by then`);
  const b = median(browserTick);
  console.log(`\n| a tick of the 2,000-unit battle | ms |\n|---|---|`);
  console.log(`| native (${path.relative(process.cwd(), native)}) | ${nativeTick.toFixed(3)} |`);
  console.log(`| browser (chromium) | ${b.toFixed(3)} (${(b / nativeTick).toFixed(2)}x native) |`);
  console.log(`| node (wasm runner) | ${nodeTick.toFixed(3)} (${(nodeTick / nativeTick).toFixed(2)}x native) |`);
}

main().catch((e) => { console.error(e); process.exit(1); });
