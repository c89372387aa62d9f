#!/usr/bin/env node
// How soon the page plays on after a rejoin of a 20-minute match, in headless chromium:
//   node bench/page_rejoin.js [--site build/web/site] [--sim build/bench/skirmish-sim]
//                             [--assets build/test/assets] [--runs 3] [--seed 3]
// A match of two slow reference players is played to tick 120,000 (20 minutes of game time) by
// the runner; a room server of this script's own, on 127.0.0.1, serves the page and, when the
// page joins, gives it what the match server gives a seat taken again: its seat, the start, the
// command lines of the 12,000 turns closed so far in catch-up messages under 64 KB, then a live
// turn every 100 ms. Timed from the page's join to the first live turn run after the catch-up
// (the match played on), and the catch-up alone; the median of the runs, each in a new tab.
"use strict";
const crypto = require("crypto");
const fs = require("fs");
const http = require("http");
const os = require("os");
const path = require("path");
const { execFileSync } = require("child_process");
const puppeteer = require(path.resolve(__dirname, "../tests/web/node_modules/puppeteer-core"));
const { options } = require("../tests/web/checks");

const args = options();
const site = path.resolve(args.site || "build/web/site");
const sim = path.resolve(args.sim || "build/bench/skirmish-sim");
const assets = path.resolve(args.assets || "build/test/assets");
const runs = Number(args.runs || 3);
const TICKS = 120000, TURN_TICKS = 10, MOST_BYTES = 60000;
const CODE = "0123456789abcdef";
const median = (v) => v.slice().sort((a, b) => a - b)[Math.floor(v.length / 2)];

// The 20-minute match: its header (the room's start) and its command lines by turn.
function match() {
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "skirmish-rejoin-")), "match.txt");
  const said = execFileSync(sim, ["--players", "reference:3000,reference:3000", "--seed", args.seed || "3",
                                  "--ticks", String(TICKS), "--record", file], { cwd: assets, encoding: "utf8" });
  if (!/undecided at tick 120000/.test(said)) throw new Error(`the match ended before 20 minutes: ${said}`);
  const lines = fs.readFileSync(file, "utf8").split("\n");
  const first = lines.findIndex((l) => /^\d/.test(l));
  const commands = lines.slice(first).filter((l) => /^\d+ [a-z]/.test(l));
  return { header: lines.slice(0, first), commands };
}

// The catch-up: "catchup TO OF" and the command lines of the turns up to TO, a turn never split.
function catchUp(commands) {
  const out = [];
  let from = 0, body = [], bytes = 0;
  for (const line of commands) {
    const turn = Math.floor(Number(line.split(" ")[0]) / TURN_TICKS);
    if (bytes + line.length > MOST_BYTES && turn > from) {
      out.push([`catchup ${turn} ${TICKS / TURN_TICKS}`, ...body].join("\n"));
      from = turn; body = []; bytes = 0;
    }
    body.push(line);
    bytes += line.length + 1;
  }
  out.push([`catchup ${TICKS / TURN_TICKS} ${TICKS / TURN_TICKS}`, ...body].join("\n"));
  return out;
}

// A WebSocket's text frame from the server (unmasked).
function frame(text) {
  const data = Buffer.from(text, "utf8"), n = data.length;
  const head = n < 126 ? Buffer.from([0x81, n]) : n < 65536 ? Buffer.from([0x81, 126, n >> 8, n & 255])
    : Buffer.concat([Buffer.from([0x81, 127]), (() => { const b = Buffer.alloc(8); b.writeBigUInt64BE(BigInt(n)); return b; })()]);
  return Buffer.concat([head, data]);
}

// The client's frames (masked), each text one handed to `got`.
function reader(got) {
  let buf = Buffer.alloc(0);
  return (chunk) => {
    buf = Buffer.concat([buf, chunk]);
    for (;;) {
      if (buf.length < 2) return;
      let n = buf[1] & 127, at = 2;
      if (n === 126) { if (buf.length < 4) return; n = buf.readUInt16BE(2); at = 4; }
      else if (n === 127) { if (buf.length < 10) return; n = Number(buf.readBigUInt64BE(2)); at = 10; }
      if (buf.length < at + 4 + n) return;
      const mask = buf.subarray(at, at + 4), data = Buffer.from(buf.subarray(at + 4, at + 4 + n));
      for (let k = 0; k < n; ++k) data[k] ^= mask[k & 3];
      if ((buf[0] & 15) === 1) got(data.toString("utf8"));
      buf = buf.subarray(at + 4 + n);
    }
  };
}

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".png": "image/png" };

function roomServer(m) {
  const messages = catchUp(m.commands);
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://x").pathname.replace(/^\/$/, "/index.html");
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site) || !fs.existsSync(file)) { res.writeHead(404); return res.end(); }
    res.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream", "Cache-Control": "no-cache" });
    fs.createReadStream(file).pipe(res);
  });
  server.on("upgrade", (req, socket) => {
    const accept = crypto.createHash("sha1").update(req.headers["sec-websocket-key"] + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest("base64");
    socket.write(`HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: ${accept}\r\n\r\n`);
    let turn = TICKS / TURN_TICKS, clock = null;
    socket.on("data", reader((text) => {
      if (!text.startsWith("join ")) return;
      server.joinedAt = Date.now();
      socket.write(frame(`room ${CODE} 1`));
      socket.write(frame(["start", ...m.header].join("\n")));
      for (const c of messages) socket.write(frame(c));
      clock = setInterval(() => socket.write(frame(`turn ${turn++}`)), 100);
    }));
    socket.on("error", () => socket.destroy());
    socket.on("close", () => clearInterval(clock));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

async function main() {
  const m = match();
  const server = await roomServer(m);
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
                                           args: ["--no-sandbox", "--disable-gpu"] });
  const on = [], caught = [];
  try {
    for (let k = 0; k < runs; ++k) {
      const page = await browser.newPage();
      await page.setViewport({ width: 1280, height: 720 });
      await page.goto(`http://127.0.0.1:${server.address().port}/?join=${CODE}`);
      // Caught up: the last tick of the catch-up run; played on: a live turn's ticks run after it.
      const tick = () => page.evaluate(() => Number((/\btick=(\d+)/.exec(window.skirmish.status()) || [0, 0])[1]));
      await page.waitForFunction((t) => window.skirmish && window.skirmish.mod && /\btick=(\d+)/.exec(window.skirmish.status()) &&
        Number(/\btick=(\d+)/.exec(window.skirmish.status())[1]) >= t, { timeout: 300000, polling: "raf" }, TICKS);
      caught.push((Date.now() - server.joinedAt) / 1000);
      await page.waitForFunction((t) => Number(/\btick=(\d+)/.exec(window.skirmish.status())[1]) > t, { timeout: 60000, polling: "raf" }, TICKS);
      on.push((Date.now() - server.joinedAt) / 1000);
      process.stdout.write(`run ${k + 1}: caught up in ${caught[k].toFixed(2)} s, played on at ${on[k].toFixed(2)} s (tick ${await tick()})\n`);
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  process.stdout.write(`a rejoin of a 20-minute match (${TICKS} ticks, ${m.commands.length} commands): the page played on ` +
                       `${median(on).toFixed(2)} s after its join (the catch-up ${median(caught).toFixed(2)} s), median of ${runs}\n`);
}

main().catch((e) => { console.error(e); process.exit(1); });
