#!/usr/bin/env node
// The real window against the page, through the match server, each played by its input: the
// window on a virtual display of its own (Xvfb) makes a room and is driven by xdotool, the page
// in Debian's headless chromium (puppeteer-core) takes the other seat by ?join=CODE and is driven
// by puppeteer's mouse. Each selects a worker of its own and sends it across the field, and that
// click is seen by the other: the window's on the page, as it plays, the page's in the window's
// recording. Mid-match the page is reloaded: it takes its seat again, catches up and plays on (a
// second click of its own, after the reload, in the room's turns). At the end (undecided at the
// server's --ticks) the window's recording, the page's and the server's are the same bytes, and
// they replay.
//   node tests/web/window_page_test.js --site build/web/site --game build/test/skirmish \
//        --sim build/test/skirmish-sim --server build/test/skirmish-server \
//        --assets build/test/assets [--ticks 6000]
// Every program is started here (the server on 127.0.0.1, a port the system gives) and stopped
// at the end. Every wait is for a line, a file, a pixel or a state of the page, bounded by a
// generous deadline.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { spawn, execFileSync } = require("child_process");
const puppeteer = require("puppeteer-core");

const { options, expect } = require("./checks");

const args = options();
const site = path.resolve(args.site || "build/web/site");
const game = path.resolve(args.game || "build/test/skirmish");
const sim = path.resolve(args.sim || "build/test/skirmish-sim");
const serverProgram = path.resolve(args.server || "build/test/skirmish-server");
const assets = path.resolve(args.assets || "build/test/assets");
// The room's match ends at this tick, a hundred ticks a second on the server's clock: time for
// both clicks, the reload and a click after it on a busy machine of two cores (a minute: the
// steps take some 20 s on a fast one).
const TICKS = Number(args.ticks || 6000);
// Generous: a busy machine is slower, never wrong. These only bound a wait for what is needed.
const WAIT = 120000, MATCH_WAIT = WAIT + TICKS * 10 * 3;
// The room's screen (the server's rooms are played at 1920x1080): the window is made that size
// on a display of that size, so a point of the display is the same point of the game's screen.
const W = 1920, H = 1080, PANEL_TOP = H - 128;
const GOLD = [250, 196, 30];        // the player's team colour
const ICON_BACK = [214, 222, 200];  // behind the panel's command icons: a worker's menu is open
const FACE_HOVER = [229, 241, 251]; // a push button under the pointer
const BOX_TITLE = [19, 69, 139];    // the exit box's title bar
const out = fs.mkdtempSync(path.join(os.tmpdir(), "skirmish-window-page-"));

const started = [];
// A program started here: its standard output line by line, its errors in a file of `out`.
function program(file, argv, name, env = process.env, cwd = out) {
  const err = fs.openSync(path.join(out, `${name}.err`), "w");
  const p = spawn(file, argv, { cwd, env, stdio: ["pipe", "pipe", err] });
  fs.closeSync(err);
  started.push(p);
  p.said = [];
  p.waiting = [];
  p.exited = new Promise((resolve) => {
    p.on("exit", (code, signal) => resolve(signal ? `signal ${signal}` : code));
    p.on("error", (e) => { fs.appendFileSync(path.join(out, `${name}.err`), `${e.message}\n`); resolve(e.message); });
  });
  let rest = "";
  p.stdout.on("data", (d) => {
    const lines = (rest + d).split("\n");
    rest = lines.pop();
    for (const l of lines) {
      p.said.push(l);
      for (const w of p.waiting.splice(0)) w();
    }
  });
  p.on("exit", () => { for (const w of p.waiting.splice(0)) w(); });
  // The first line said that `test` takes (its match), or a failure once the program has ended
  // or the wait is over.
  p.line = (test, ms = WAIT) => new Promise((resolve, reject) => {
    let from = 0, over = false;
    const timer = setTimeout(() => { over = true; look(); }, ms);
    const look = () => {
      for (let k = from; k < p.said.length; ++k) {
        const m = test(p.said[k]);
        if (m) return clearTimeout(timer), resolve(m);
      }
      if (p.exitCode !== null || p.signalCode !== null || over) {
        clearTimeout(timer);
        return reject(new Error(`${name} said no such line (${JSON.stringify(p.said)})${errors(name)}`));
      }
      from = p.said.length;
      p.waiting.push(look);
    };
    look();
  });
  return p;
}
function errors(name) {
  const f = path.join(out, `${name}.err`);
  const text = fs.existsSync(f) ? fs.readFileSync(f, "utf8").trim() : "";
  return text ? `; its errors: ${text}` : "";
}

// A virtual X display of its own: Xvfb picks a free number and says it (-displayfd).
function display() {
  const x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", `${W}x${H}x24`, "-nolisten", "tcp", "-noreset"],
                  { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  started.push(x);
  return new Promise((resolve, reject) => {
    let said = "";
    x.stdio[3].on("data", (d) => { said += d; if (said.includes("\n")) resolve(`:${said.trim()}`); });
    x.on("exit", (code) => reject(new Error(`Xvfb ended (${code}) before saying its display`)));
  });
}

// A step done, with the seconds since the test began (where a slow run spent its time).
const began = Date.now();
const say = (line) => process.stdout.write(`[${Math.round((Date.now() - began) / 1000)} s] ${line}\n`);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Looks again (`look` returns what was waited for, or a falsy value) until it is there, a short
// pause between looks; the deadline only bounds the wait, its failure says what was last seen.
async function until(what, look, ms = WAIT) {
  const deadline = Date.now() + ms;
  for (;;) {
    const got = await look();
    if (got) return got;
    if (Date.now() > deadline) throw new Error(`${what}: not seen within ${ms / 1000} s`);
    await sleep(100);
  }
}

// The window's side: xdotool for its input, ImageMagick's import for what the display shows.
let xenv = null;
const xdo = (...a) => execFileSync("xdotool", a.map(String), { env: xenv, timeout: 60000 });
function shot() {
  const ppm = execFileSync("import", ["-window", "root", "-depth", "8", "ppm:-"],
                           { env: xenv, timeout: 60000, maxBuffer: 64 << 20 });
  // P6 <w> <h> 255 and the pixels: the header's four words, each followed by one white space.
  let at = 0;
  const words = [];
  while (words.length < 4) {
    while (/\s/.test(String.fromCharCode(ppm[at]))) ++at;
    const from = at;
    while (!/\s/.test(String.fromCharCode(ppm[at]))) ++at;
    words.push(ppm.toString("latin1", from, at));
  }
  const [w, h] = [Number(words[1]), Number(words[2])];
  const data = ppm.subarray(at + 1);
  const is = (x, y, c) => { const i = (y * w + x) * 3; return data[i] === c[0] && data[i + 1] === c[1] && data[i + 2] === c[2]; };
  return {
    is,
    count: (c, x0, y0, x1, y1) => {
      let n = 0;
      for (let y = y0; y < y1; ++y) for (let x = x0; x < x1; ++x) n += is(x, y, c);
      return n;
    },
    // The groups of gold above the panel (every second pixel looked at): their centres and sizes.
    gold: () => {
      const groups = [];
      for (let y = 0; y < PANEL_TOP; y += 2) for (let x = 0; x < w; x += 2) {
        if (!is(x, y, GOLD)) continue;
        const g = groups.find((c) => Math.abs(c.x / c.n - x) < 20 && Math.abs(c.y / c.n - y) < 20);
        if (g) { g.x += x; g.y += y; g.n += 1; } else groups.push({ x, y, n: 1 });
      }
      return groups.map((g) => ({ x: Math.round(g.x / g.n), y: Math.round(g.y / g.n), n: g.n }));
    },
  };
}
const goldCentre = (s) => {
  const g = s.gold();
  return g.length ? { x: g.reduce((a, c) => a + c.x, 0) / g.length, y: g.reduce((a, c) => a + c.y, 0) / g.length } : null;
};
async function wclick(x, y) {
  xdo("mousemove", x, y);
  xdo("click", 1);
}

// The page's side: its status line's fields, and a click at a point of the game's screen.
const status = (page) => page.evaluate(() => window.skirmish.status());
const field = (s, name) => (new RegExp(`\\b${name}=(\\S+)`).exec(s) || [])[1];
const room = (page) => page.evaluate(() => window.skirmish.room());
async function roomIs(page, want, ms = WAIT) {
  await page.waitForFunction((w) => window.skirmish && window.skirmish.mod && window.skirmish.room().state === w,
    { timeout: ms, polling: 50 }, want).catch(async () => {
    throw new Error(`the page's room is not ${want} within ${ms / 1000} s: ${JSON.stringify(await room(page).catch(() => null))}`);
  });
  return room(page);
}
async function gclick(page, x, y) {
  const [px, py] = await page.evaluate((gx, gy) => window.skirmish.toPage(gx, gy), x, y);
  await page.mouse.click(px, py);
}
// The walks `player` ordered in a recording (a room's turns carry the game's commands, not the
// clicks), as [tick, x, y] on the field.
const presses = (text, player) =>
  [...text.matchAll(new RegExp(`^(\\d+) walk ${player} (\\d+) (\\d+)\\b`, "gm"))].map((m) => m.slice(1, 4).map(Number));
const near = (p, x, y) => Math.abs(p[1] - x) <= 2 && Math.abs(p[2] - y) <= 2;

// The page selects a worker of its own (the first unit on its screen: at the start the other
// side's are far off, behind the fog) and sends it to (gx, gy): the press of that click, once it
// is in the room's turns here.
async function pageSends(page, gx, gy, what) {
  const units = Number(field(await status(page), "units"));
  let worker = null;
  for (let k = 0; k < units && !worker; ++k) {
    const at = await page.evaluate((i) => window.skirmish.where("unit", i), k);
    if (at && at[1] < PANEL_TOP - 8) worker = { k, at };
  }
  expect(worker, `${what}: no unit on the page's screen (${await status(page)})`);
  await gclick(page, worker.at[0], worker.at[1]);
  await until(`${what}: the page's worker menu`, async () => {
    const s = await status(page);
    return field(s, "selected") === "1" && field(s, "buttons") === "2";
  });
  const s = await status(page), fx = gx - Number(field(s, "camX")), fy = gy - Number(field(s, "camY"));
  await gclick(page, gx, gy);
  const press = await until(`${what}: the page's walk to ${fx},${fy} in the room's turns`, async () =>
    presses(await page.evaluate(() => window.skirmish.recording()), 1).find((p) => near(p, fx, fy)), MATCH_WAIT);
  // It walks there on the page's screen.
  await until(`${what}: the page's worker walking`, async () => {
    const now = await page.evaluate((i) => window.skirmish.where("unit", i), worker.k);
    return !now || now[0] !== worker.at[0] || now[1] !== worker.at[1];
  });
  return press;
}

async function main() {
  const matches = path.join(out, "matches");
  fs.mkdirSync(matches);
  const server = program(serverProgram, ["--port", "0", "--site", site, "--matches", matches, "--assets", assets,
                                         "--ticks", String(TICKS), "--stop-with-stdin"], "server");
  const url = (await server.line((l) => /^serving (http:\/\/127\.0\.0\.1:\d+\/)$/.exec(l)))[1];
  xenv = { ...process.env, DISPLAY: await display(), SDL_RENDER_DRIVER: "software", SDL_AUDIODRIVER: "dummy",
           LANG: "C.UTF-8", XDG_CONFIG_HOME: path.join(out, "config") };
  const windowFile = path.join(out, "window.txt");
  const win = program(game, ["--create", url, "--window", `${W}x${H}`, "--mute", "--record", windowFile], "window",
                      xenv, assets);
  const [link, code] = await win.line((l) => new RegExp(`^${url.replace(/[.?]/g, "\\$&")}\\?join=([0-9a-f]{16})$`).exec(l));
  say(`the window made room ${code}`);

  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--autoplay-policy=no-user-gesture-required"],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    const pageErrors = [];
    page.on("pageerror", (e) => pageErrors.push(e.message));
    const pageLog = path.join(out, "page.log");
    page.on("console", (m) => fs.appendFileSync(pageLog, `${m.type()}: ${m.text()}\n`));
    page.on("dialog", (d) => d.accept().catch(() => { /* gone with its page */ }));
    await page.goto(`${url}?join=${code}&lang=en`);
    const seat = await roomIs(page, "playing");
    expect(seat.code === code && seat.player === 1, `the page's seat: ${JSON.stringify(seat)}`);
    say("the page took seat 1 by ?join=CODE");

    // The window: its match on the screen, and the pointer answered (the exit button lit under
    // it; a move the game missed is made again a pixel over on each look).
    let nudge = 0;
    await until("the window's exit button lit under the pointer", async () => {
      const s = shot();
      if (s.is(10, PANEL_TOP + 2, FACE_HOVER)) return true;
      xdo("mousemove", 10 + (nudge++ % 2), PANEL_TOP + 2);
      return false;
    });
    // A worker: a group of gold with one other at most near it (the other worker: the two may
    // stand close together), where the town hall's gold lies in five groups side by side.
    const worker = await until("a worker of the window's on its screen", async () => {
      const g = shot().gold();
      const near = (a, b) => b !== a && Math.abs(a.x - b.x) + Math.abs(a.y - b.y) <= 150;
      const workers = g.filter((a) => a.n > 10 && g.filter((b) => near(a, b)).length <= 1);
      return workers.length ? workers.reduce((a, b) => (b.n > a.n ? b : a)) : null;
    });
    await wclick(worker.x, worker.y);
    await until("the window's worker menu", async () => shot().count(ICON_BACK, 0, PANEL_TOP, 400, H) > 500);
    const before = goldCentre(shot());
    // Far across the field from the worker, clear of the panel and the room's lines at the top.
    const wx = worker.x < W / 2 ? W - 300 : 300, wy = Math.round(PANEL_TOP / 2);
    await wclick(wx, wy);
    await until("the window's worker walking on its screen", async () => {
      const c = goldCentre(shot());
      return c && Math.abs(c.x - before.x) + Math.abs(c.y - before.y) > 10;
    });
    // The window's click reaches the page: its press, at the point clicked, in the turns the
    // page runs.
    const windowPress = await until("the window's press in the page's turns", async () =>
      presses(await page.evaluate(() => window.skirmish.recording()), 0).find((p) => near(p, wx, wy)), MATCH_WAIT);
    say(`the window's click at ${wx},${wy} (tick ${windowPress[0]}) reached the page`);

    const firstPress = await pageSends(page, W / 2, 120, "before the reload");
    say(`the page sent its worker to ${firstPress[1]},${firstPress[2]} (tick ${firstPress[0]}), in its turns`);

    // Reloaded mid-match: the same seat again, the match so far caught up, and on it plays.
    const left = Number(field(await status(page), "tick"));
    await page.reload();
    const back = await roomIs(page, "playing");
    expect(back.code === code && back.player === 1, `back in ${JSON.stringify(back)}`);
    await until("the reloaded page caught up past where it was", async () => Number(field(await status(page), "tick")) > left);
    await server.line((l) => new RegExp(`^room ${code}: player 1 is back at turn \\d+`).exec(l));
    const again = await pageSends(page, W / 2, PANEL_TOP - 150, "after the reload");
    expect(again[0] > left, `the page's click after the reload ran at tick ${again[0]}, not after ${left}`);
    say(`reloaded at tick ${left}: the page took its seat again, caught up, and its click ran at tick ${again[0]}`);

    // The end: undecided at the server's tick; the window leaves the room's end by Esc and Yes.
    await roomIs(page, "over", MATCH_WAIT);
    const pageText = await page.evaluate(() => window.skirmish.recording());
    say(`the match ended on the page at tick ${field(await status(page), "tick")}`);
    await server.line((l) => new RegExp(`^room ${code} ended\\b`).exec(l), MATCH_WAIT);
    xdo("key", "Escape");
    await until("the window's exit box", async () => shot().count(BOX_TITLE, 0, 0, W, H) > 3000);
    xdo("key", "y");
    // The deadline's timer keeps nothing waiting once the window has ended.
    const status0 = await Promise.race([win.exited, new Promise((r) => setTimeout(r, WAIT, "still running").unref())]);
    expect(status0 === 0, `the window's status: ${status0}${errors("window")}`);
    say("the window left the room's end by Esc and Yes");

    const windowText = fs.readFileSync(windowFile, "utf8");
    const serverText = fs.readFileSync(path.join(matches, `${code}.txt`), "utf8");
    expect(windowText === serverText, `the window's recording (${windowText.length} bytes) is not the server's (${serverText.length})`);
    expect(pageText === serverText, `the page's recording (${pageText.length} bytes) is not the server's (${serverText.length})`);
    // The page's clicks, before and after its reload, are in the window's recording as well.
    for (const p of [firstPress, again])
      expect(presses(windowText, 1).some((q) => q.join() === p.join()), `the page's press ${p} is not in the window's recording`);
    expect(/\nend \d+ [0-9a-f]{16} \d+\n?$/.test(windowText), `the recording has no end line: ...${windowText.slice(-200)}`);
    const evidence = fs.readdirSync(matches).filter((f) => f.startsWith(`${code}-desync-`));
    expect(evidence.length === 0, `the referee kept evidence of a desync: ${evidence}`);
    const replay = execFileSync(sim, ["--replay", windowFile], { cwd: assets, encoding: "utf8", timeout: WAIT });
    expect(replay.includes("replay matches the recording"), `the replay: ${replay}`);
    expect(pageErrors.length === 0, `page errors: ${pageErrors}`);
    say(`room ${code}: the window's, the page's and the server's recordings are the same ` +
        `${serverText.length} bytes, and it replays`);
  } catch (e) {
    // What the window's display showed, beside the programs' errors.
    try { execFileSync("import", ["-window", "root", path.join(out, "display.png")], { env: xenv, timeout: 60000 }); } catch { /* none */ }
    fs.writeFileSync(path.join(out, "server.out"), server.said.join("\n"));
    throw e;
  } finally {
    await browser.close();
    server.stdin.end();
    for (const p of started) if (p.exitCode === null && p.signalCode === null) p.kill();
  }
  fs.rmSync(out, { recursive: true, force: true });
  say("the window played the page through the match server");
}

main().catch((e) => {
  // What the window's display showed last, beside the programs' errors.
  say(`FAILED: ${e.message}\n    the programs' errors and the display's last picture are in ${out}`);
  for (const p of started) if (p.exitCode === null && p.signalCode === null) p.kill();
  process.exit(1);
});
