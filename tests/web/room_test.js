#!/usr/bin/env node
// The page as a client of the match server, in Debian's chromium (headless, driven by
// puppeteer-core): the page opens the link of a room a runner made and plays it to its end with
// the page's own reference player, and its recording is the server's and the runner's, byte for
// byte; the page watches a room of two runners by ?watch=CODE to its end, with those bytes too;
// a page reloaded mid-match comes back into its room and still ends with those bytes; a
// connection cut mid-match is said and the room rejoined from the page's button; the page makes
// a room ("Play a friend"), shows and copies its link, and a runner joins it; with --game, the
// real window on a virtual display of its own (Xvfb) makes a room and the page plays it against
// the window to the end, reloaded mid-match. What must be refused is: a pasted link that is not a
// room's, a code no room has (to play or to watch), a watch link with a bad code, and "Play a
// friend" on a plain file server, which has no rooms.
//   node tests/web/room_test.js --site build/web/site --sim build/test/skirmish-sim \
//        --server build/test/skirmish-server --assets build/test/assets [--game build/test/skirmish]
//        [--ticks 1500]
// Every server and runner is started here on 127.0.0.1 with a port the system gives, and
// stopped at the end.
"use strict";
const fs = require("fs");
const net = require("net");
const os = require("os");
const path = require("path");
const { spawn, execFileSync } = require("child_process");
const puppeteer = require("puppeteer-core");

const { options, checks, expect } = require("./checks");

const args = options();
const site = path.resolve(args.site || "build/web/site");
const sim = path.resolve(args.sim || "build/test/skirmish-sim");
const serverProgram = path.resolve(args.server || "build/test/skirmish-server");
const assets = path.resolve(args.assets || "build/test/assets");
const game = args.game && path.resolve(args.game);
// Each room's match ends at this tick: the server's clock runs a hundred ticks a second.
const TICKS = Number(args.ticks || 1500);
// Generous: a busy machine is slower, never wrong. What is waited for is a line, a state of the
// page or a file, never a time; these only bound the wait.
const LINE_WAIT = 120000, MATCH_WAIT = LINE_WAIT + TICKS * 10 * 3;
const out = fs.mkdtempSync(path.join(os.tmpdir(), "skirmish-room-test-"));

const started = [];
// A program started here: its standard output line by line, its errors in a file of `out`.
function program(file, argv, name, cwd = out, env = process.env) {
  const err = fs.openSync(path.join(out, `${name}.err`), "w");
  const p = spawn(file, argv, { cwd, env, stdio: ["pipe", "pipe", err] });
  fs.closeSync(err);
  started.push(p);
  p.name = name;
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
  // The first line said from `from` on that `test` takes (its match), or a failure once the
  // program has ended or the wait is over.
  p.line = (test, from = 0, ms = LINE_WAIT) => new Promise((resolve, reject) => {
    let over = false;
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

// The match server with the page's site, its rooms' recordings in `matches`.
async function startServer(name) {
  const matches = path.join(out, `${name}-matches`);
  fs.mkdirSync(matches, { recursive: true });
  const s = program(serverProgram, ["--port", "0", "--site", site, "--matches", matches, "--assets", assets,
                                    "--ticks", String(TICKS), "--stop-with-stdin"], name);
  const m = await s.line((l) => /^serving (http:\/\/127\.0\.0\.1:(\d+)\/)$/.exec(l));
  return { proc: s, url: m[1], port: Number(m[2]), matches };
}

// A virtual X display of its own: Xvfb picks a free number and says it (-displayfd).
function display() {
  const x = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x720x24", "-nolisten", "tcp", "-noreset"],
                  { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  started.push(x);
  return new Promise((resolve, reject) => {
    let said = "";
    x.stdio[3].on("data", (d) => { said += d; if (said.includes("\n")) resolve(`:${said.trim()}`); });
    x.on("exit", (code) => reject(new Error(`Xvfb stopped (${code}) before it said its display`)));
  });
}

// A door to the server that the test can cut: every connection through it closed at once.
function door(port) {
  const open = new Set();
  const front = net.createServer((c) => {
    const back = net.connect(port, "127.0.0.1");
    for (const [a, b] of [[c, back], [back, c]]) {
      a.on("error", () => b.destroy());
      a.on("close", () => b.destroy());
    }
    open.add(c);
    c.on("close", () => open.delete(c));
    c.pipe(back).pipe(c);
  });
  return new Promise((resolve) => front.listen(0, "127.0.0.1", () => resolve({
    port: front.address().port,
    cut: () => { for (const c of open) c.destroy(); },
    close: () => { for (const c of open) c.destroy(); front.close(); },
  })));
}

const { check, counts } = checks(args.only);

const room = (page) => page.evaluate(() => window.skirmish.room());
const tickOf = async (page) => Number((/\btick=(\d+)/.exec(await page.evaluate(() => window.skirmish.status())) || [0, -1])[1]);
// Until the page's room is in state `want` (and `test` holds of it), or a failure saying where
// it is instead.
async function roomIs(page, want, test = () => true, ms = LINE_WAIT) {
  try {
    await page.waitForFunction((w) => window.skirmish && window.skirmish.mod && window.skirmish.room().state === w, { timeout: ms, polling: 50 }, want);
  } catch (e) {
    const r = await room(page).catch(() => null);
    throw new Error(`the page's room is not ${want} within ${ms} ms: ${JSON.stringify(r)}`);
  }
  const r = await room(page);
  expect(test(r), `the page's room: ${JSON.stringify(r)}`);
  return r;
}

// A new tab in English whose dialogs (the page asks before a running match is left) are
// accepted and their kinds kept ("beforeunload", ...), its page errors kept.
async function opened(where) {
  const p = await where.newPage();
  await p.setViewport({ width: 1280, height: 720 });
  p.errors = [];
  p.on("pageerror", (e) => p.errors.push(e.message));
  p.dialogs = [];
  p.on("dialog", (d) => { p.dialogs.push(d.type()); d.accept().catch(() => { /* gone with its page */ }); });
  return p;
}

// The room's recordings must be one: the page's, the runner's --record and the server's
// CODE.txt; both players' commands in it; and it replays to its end hash.
async function sameBytes(page, code, runnerFile, server, runner) {
  const mine = await page.evaluate(() => window.skirmish.recording());
  expect(/\nend \d+ [0-9a-f]{16} \d+\n?$/.test(mine), `the page's recording has no end line: ...${mine.slice(-200)}`);
  await runner.exited;
  const theirs = fs.readFileSync(runnerFile, "utf8");
  await server.proc.line((l) => new RegExp(`^room ${code} ended\\b`).test(l));
  const kept = fs.readFileSync(path.join(server.matches, `${code}.txt`), "utf8");
  // The referee found every machine's hash its own (a caught-up page's too): the page was told
  // of no desync, and no evidence was kept.
  const { desync } = await room(page);
  const evidence = fs.readdirSync(server.matches).filter((f) => f.startsWith(`${code}-desync-`));
  expect(desync === "" && evidence.length === 0, `the referee named a desync: ${JSON.stringify(desync)}, ${evidence}`);
  expect(mine === theirs, `the page's recording (${mine.length} bytes) is not the runner's (${theirs.length})`);
  expect(mine === kept, `the page's recording (${mine.length} bytes) is not the server's (${kept.length})`);
  // Kept among the page's saved matches as its own are, once, whole (a reloaded page's part of
  // it too, which the page before the reload had written as it went).
  // (A read that meets the page's own write of the end box is read again.)
  await page.waitForFunction(async (m, c) => {
    try {
      const rows = (await window.skirmish.recordings()).filter((r) => r.match === `room-${c}`);
      return rows.length === 1 && rows[0].text === m;
    } catch (e) {
      return false;
    }
  }, { timeout: LINE_WAIT, polling: 100 }, mine, code).catch(async (e) => {
    const rows = await page.evaluate(async () => (await window.skirmish.recordings()).map((r) => [r.match, r.text]));
    rows.forEach(([m, text], k) => fs.writeFileSync(path.join(out, `${code}-saved-${k}.txt`), text));
    fs.writeFileSync(path.join(out, `${code}-page.txt`), mine);
    throw new Error(`the saved matches: ${JSON.stringify(rows.map(([m, text]) => [m, text.length]))}, not the room's ${mine.length} bytes once (${e.message}); kept in ${out}`);
  });
  const givers = new Set([...mine.matchAll(/^\d+ [a-z]+ ([01]) /gm)].map((m) => m[1]));
  expect(givers.has("0") && givers.has("1"), `commands of players ${[...givers]} alone`);
  const file = path.join(out, `${code}-page.txt`);
  fs.writeFileSync(file, mine);
  const replay = execFileSync(sim, ["--replay", file], { cwd: assets, encoding: "utf8" });
  expect(replay.includes("replay matches the recording"), `the replay: ${replay}`);
  const last = runner.said[runner.said.length - 1];
  expect(/^(side [01] won|undecided) at tick \d+$/.test(last), `the runner ended with ${JSON.stringify(last)}`);
  process.stdout.write(`    room ${code}: ${mine.split("\n").length} lines, the runner ${last}; the page's bytes are the server's and the runner's\n`);
}

// A runner that makes a room and plays it (or, with `env`, the window on that display); its link
// is its first line.
async function runnerRoom(server, name, env = null) {
  const file = path.join(out, `${name}.txt`);
  const runner = env
    ? program(game, ["--create", server.url, "--player", "reference", "--reaction", "1000", "--window", "1024x576",
                          "--mute", "--record", file], name, assets, env)
    : program(sim, ["--create", server.url, "--player", "reference", "--record", file], name, assets);
  const m = await runner.line((l) => new RegExp(`^${server.url.replace(/[.?]/g, "\\$&")}\\?join=([0-9a-f]{16})$`).exec(l));
  return { runner, file, link: m[0], code: m[1] };
}

// The page plays the room of `link` with its reference player; once a third of the match is
// played and the page has given commands it is reloaded, comes back into the room as the same
// player and plays on to the end.
async function playReloaded(page, link, code) {
  await page.goto(`${link}&lang=en`);
  await roomIs(page, "playing", (x) => x.code === code && x.player === 1);
  await page.evaluate(() => window.skirmish.autoplay(300));
  await page.waitForFunction((t) => /\btick=(\d+)/.exec(window.skirmish.status())[1] >= t &&
    /^\d+ [a-z]+ 1 /m.test(window.skirmish.recording()), { timeout: MATCH_WAIT, polling: 100 }, TICKS / 3);
  const before = await tickOf(page);
  // A key pressed (F2 there and back) makes the page one the person has used: the running
  // room's match asks before the page is left.
  await page.focus("#game");
  for (const k of ["F2", "F2"]) await page.keyboard.press(k);
  await page.reload();
  expect(page.dialogs.includes("beforeunload"), `no question before leaving a running room's match: ${page.dialogs}`);
  const back = await roomIs(page, "playing", (x) => x.code === code && x.player === 1);
  expect(back.link === link, `back in ${back.link}, not ${link}`);
  // Caught up: the match so far was run again here, past where the page was reloaded.
  await page.waitForFunction((t) => /\btick=(\d+)/.exec(window.skirmish.status())[1] > t, { timeout: LINE_WAIT, polling: 50 }, before);
  await page.evaluate(() => window.skirmish.autoplay(300));
  await roomIs(page, "over", () => true, MATCH_WAIT);
}

async function main() {
  const server = await startServer("server");
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--autoplay-policy=no-user-gesture-required"],
  });
  try {
    await check("the page joins a runner's room by its link and plays it to the end: the same bytes", async () => {
      const { runner, file, link, code } = await runnerRoom(server, "creator");
      const page = await opened(browser);
      await page.goto(`${link}&lang=en`);
      const r = await roomIs(page, "playing", (x) => x.code === code && x.player === 1);
      expect(r.link === link, `the page's link ${r.link} is not the runner's ${link}`);
      // The match is drawn at its own screen, fitted to the window: the panel and the field's
      // colours, not a blank or a default canvas.
      await page.waitForFunction(() => window.skirmish.frames > 0, { timeout: LINE_WAIT });
      const drawn = await page.evaluate(() => {
        const c = document.getElementById("game"), [w, h] = window.skirmish.screen();
        const px = c.getContext("2d").getImageData(0, 0, c.width, c.height).data, colours = new Set();
        for (let k = 0; k < px.length; k += 4 * 97) colours.add((px[k] << 16) | (px[k + 1] << 8) | px[k + 2]);
        return { w, h, cw: c.width, ch: c.height, shown: c.getBoundingClientRect().width, colours: colours.size };
      });
      expect(drawn.w >= 640 && drawn.cw % drawn.w === 0 && drawn.cw / drawn.w === drawn.ch / drawn.h &&
             drawn.shown > 1000 && drawn.colours > 8, `the frame: ${JSON.stringify(drawn)}`);
      // F2 shows the link figures over the match, and hides them again.
      const figures = () => page.evaluate(() => window.skirmish.texts().some((x) => /input delay|késleltetés/.test(x.text)));
      for (const shown of [true, false]) {
        await page.focus("#game");
        await page.keyboard.press("F2");
        await page.waitForFunction((want) => window.skirmish.texts().some((x) => /input delay|késleltetés/.test(x.text)) === want,
          { timeout: LINE_WAIT, polling: 50 }, shown).catch(async () => { throw new Error(`F2: the figures shown ${await figures()}, not ${shown}`); });
      }
      await page.evaluate(() => window.skirmish.autoplay(300));
      await roomIs(page, "over", () => true, MATCH_WAIT);
      // The room's end stays shown, the address no longer naming the room, until the person
      // leaves it: Esc, the exit box's Yes, and the end box.
      expect(!(await page.evaluate(() => location.search)).includes("join="), "the ended room is still in the address");
      expect(await page.evaluate(() => document.getElementById("overlay").style.display) !== "flex", "the end box came by itself");
      await page.keyboard.press("Escape");
      await page.waitForFunction(() => window.skirmish.where("yes") !== null, { timeout: LINE_WAIT });
      const [yx, yy] = await page.evaluate(() => window.skirmish.toPage(...window.skirmish.where("yes")));
      await page.mouse.click(yx, yy);
      await page.waitForFunction(() => document.getElementById("overlay").style.display === "flex", { timeout: LINE_WAIT });
      await sameBytes(page, code, file, server, runner);
      // The end box's New match leads back to the start card (a friend again, or a level).
      await page.click("#again");
      const after = await page.evaluate(() => [window.skirmish.mode(), document.getElementById("overlay").style.display,
                                              document.getElementById("card-main").style.display, window.skirmish.room().state]);
      expect(after.join() === "card,none,,none", `after New match: ${after}`);
      expect(page.errors.length === 0, `page errors: ${page.errors}`);
      await page.close();
    });

    await check("a page reloaded mid-match comes back into its room and ends with the same bytes", async () => {
      const { runner, file, link, code } = await runnerRoom(server, "reloaded");
      const page = await opened(browser);
      await playReloaded(page, link, code);
      await sameBytes(page, code, file, server, runner);
      await page.close();
    });

    if (game) {
      await check("the window makes a room and the page plays it against the window to the end, reloaded mid-match: the same bytes", async () => {
        const env = { ...process.env, DISPLAY: await display(), SDL_RENDER_DRIVER: "software", SDL_AUDIODRIVER: "dummy",
                      LANG: "C.UTF-8", XDG_CONFIG_HOME: path.join(out, "config") };
        const { runner: game, file, link, code } = await runnerRoom(server, "window", env);
        const page = await opened(browser);
        await playReloaded(page, link, code);
        await sameBytes(page, code, file, server, game);
        expect(await game.exited === 0, `the window's status: ${await game.exited}${errors("window")}`);
        await page.close();
      });
    }

    await check("the page watches a room of two runners by ?watch=CODE, from before its start to its end: the same bytes", async () => {
      const { runner, file, code } = await runnerRoom(server, "watched");
      const page = await opened(browser);
      await page.goto(`${server.url}?watch=${code}&lang=en`);
      const before = await roomIs(page, "waiting", (x) => x.code === code && x.player === -1);
      expect(before.lines.includes(`Watching room ${code}`) && before.link === `${server.url}?watch=${code}`,
             `the box before the start: ${JSON.stringify(before)}`);
      const joiner = program(sim, ["--join", `${server.url}?join=${code}`, "--player", "reference"], "watched-joiner", assets);
      await roomIs(page, "playing", (x) => x.code === code && x.player === -1);
      // Said over the match, and the address watches the room again on a reload.
      await page.waitForFunction((c) => window.skirmish.texts().some((x) => x.text.includes(`Watching room ${c}`)),
        { timeout: LINE_WAIT, polling: 50 }, code);
      const search = await page.evaluate(() => location.search);
      expect(search.includes(`watch=${code}`) && !search.includes("join="), `the address: ${search}`);
      await roomIs(page, "over", () => true, MATCH_WAIT);
      await sameBytes(page, code, file, server, runner);
      expect(await joiner.exited === 0, `the joiner's status: ${await joiner.exited}${errors("watched-joiner")}`);
      expect(page.errors.length === 0, `page errors: ${page.errors}`);
      await page.close();
    });

    await check("a connection cut mid-match is said, and the page's button takes the seat again", async () => {
      const d = await door(server.port);
      try {
        const { runner, file, link, code } = await runnerRoom(server, "cut");
        const page = await opened(browser);
        await page.goto(`http://127.0.0.1:${d.port}/?join=${code}&lang=en`);
        await roomIs(page, "playing", (x) => x.code === code);
        await page.evaluate(() => window.skirmish.autoplay(300));
        await page.waitForFunction((t) => /\btick=(\d+)/.exec(window.skirmish.status())[1] >= t, { timeout: MATCH_WAIT, polling: 100 }, TICKS / 3);
        d.cut();
        const lost = await roomIs(page, "failed", (x) => x.code === code);
        // In the person's words (the page's language or the match's).
        expect(/^(The connection to the server is lost|A kapcsolat a szerverrel megszakadt)/.test(lost.error), `the room's error: ${lost.error}`);
        // Said over the match (its lines wrapped as they fit) and in the note, whose button rejoins.
        await page.waitForFunction((e) => window.skirmish.texts().map((x) => x.text).join(" ").includes(e), { timeout: LINE_WAIT, polling: 50 }, lost.error)
          .catch(async () => { throw new Error(`not over the match: ${JSON.stringify(await page.evaluate(() => window.skirmish.texts()))}`); });
        const note = await page.evaluate(() => [getComputedStyle(document.getElementById("note")).display,
          document.getElementById("note-text").textContent, getComputedStyle(document.getElementById("note-rejoin")).display]);
        expect(note[0] !== "none" && note[1] === lost.error && note[2] !== "none", `the note: ${JSON.stringify(note)}`);
        await page.click("#note-rejoin");
        await roomIs(page, "playing", (x) => x.code === code && x.link === link.replace(server.url, `http://127.0.0.1:${d.port}/`));
        await page.evaluate(() => window.skirmish.autoplay(300));
        await roomIs(page, "over", () => true, MATCH_WAIT);
        await sameBytes(page, code, file, server, runner);
        await page.close();
      } finally {
        d.close();
      }
    });

    await check("Play a friend: the page makes a room, shows and copies its link, and a runner joins it", async () => {
      const ctx = await browser.createBrowserContext();
      try {
        await ctx.overridePermissions(server.url.slice(0, -1), ["clipboard-read", "clipboard-write", "clipboard-sanitized-write"]);
        const page = await opened(ctx);
        await page.goto(`${server.url}?lang=en`);
        await page.waitForFunction(() => document.getElementById("card").style.display === "flex", { timeout: LINE_WAIT });
        const label = await page.$eval("#card-friend", (b) => b.textContent);
        expect(label === "Play a friend", `the card's button says ${JSON.stringify(label)}`);
        await page.click("#card-friend");
        const r = await roomIs(page, "waiting", (x) => /^[0-9a-f]{16}$/.test(x.code) && x.player === 0);
        const link = `${server.url}?join=${r.code}`;
        expect(r.link === link, `the room's link is ${r.link}`);
        await page.waitForFunction((l) => document.getElementById("room-link").value === l &&
          document.getElementById("room-lines").textContent.includes("Waiting for player 2"), { timeout: LINE_WAIT }, link);
        // And the link that watches it, beside.
        const watching = `${server.url}?watch=${r.code}`;
        expect(r.watchLink === watching && (await room(page)).lines.includes(`Anyone may watch it by this link:\n${watching}`),
               `the watch link: ${JSON.stringify(await room(page))}`);
        // The line that says to send the link is right above the link's box, the watch link after it.
        const order = await page.evaluate(() => ["room-lines", "room-share", "room-more"].map((id) => {
          const e = document.getElementById(id);
          return [e.getBoundingClientRect().top, id === "room-lines" ? e.textContent.split("\n").pop() : e.textContent];
        }));
        expect(order[0][1] === "Send your friend this link:" && order[2][1] === `Anyone may watch it by this link:\n${watching}` &&
               order[0][0] < order[1][0] && order[1][0] < order[2][0], `the room box's order: ${JSON.stringify(order)}`);
        // The address names the room: a reload comes back into it.
        expect((await page.evaluate(() => location.search)).includes(`join=${r.code}`), "the address does not name the room");
        await page.click("#room-copy");
        await page.waitForFunction(() => document.getElementById("room-copied").textContent === "The link is on the clipboard", { timeout: LINE_WAIT });
        const copied = await page.evaluate(() => navigator.clipboard.readText());
        expect(copied === link, `the clipboard holds ${JSON.stringify(copied)}`);
        const file = path.join(out, "joiner.txt");
        const joiner = program(sim, ["--join", copied, "--player", "reference", "--record", file], "joiner", assets);
        await roomIs(page, "playing", (x) => x.code === r.code && x.player === 0);
        await page.evaluate(() => window.skirmish.autoplay(300));
        await roomIs(page, "over", () => true, MATCH_WAIT);
        await sameBytes(page, r.code, file, server, joiner);
        expect(page.errors.length === 0, `page errors: ${page.errors}`);
        // Its match over and kept, the page is left without a question.
        await page.waitForFunction(() => !location.search.includes("join="), { timeout: LINE_WAIT });
        await page.reload();
        await page.waitForFunction(() => document.getElementById("card").style.display === "flex", { timeout: LINE_WAIT });
        expect(!page.dialogs.includes("beforeunload"), `asked before leaving a room whose match is over: ${page.dialogs}`);
        // Its watch link now says the match is over, and offers no way back into the room.
        await page.goto(`${watching}&lang=en`);
        await page.waitForFunction(() => document.getElementById("room-lines").textContent.includes("refused: the room's match is over"), { timeout: LINE_WAIT })
          .catch(async () => { throw new Error(`the ended room's watch: ${JSON.stringify(await room(page))}`); });
        expect(await page.$eval("#room-rejoin", (b) => getComputedStyle(b).display) === "none", "the refused watch offers to go back into the room");
      } finally {
        await ctx.close();
      }
    });

    await check("the card's \"A friend with me against the computer\" makes a room of two on one side that a runner joins: the same bytes", async () => {
      const page = await opened(browser);
      await page.goto(`${server.url}?lang=en`);
      await page.waitForFunction(() => document.getElementById("card").style.display === "flex", { timeout: LINE_WAIT });
      const said = () => page.$eval("#card-friends", (b) => b.textContent);
      expect(await said() === "A friend against me", `the friends' button says ${JSON.stringify(await said())}`);
      // Touched, as a finger does, it turns to the next choice, the computer's level the card's.
      await page.tap("#card-friends");
      expect(await said() === "A friend with me against the computer (Normal)", `the friends' button says ${JSON.stringify(await said())}`);
      await page.click("#card-friend");
      const r = await roomIs(page, "waiting", (x) => /^[0-9a-f]{16}$/.test(x.code) && x.player === 0);
      await page.waitForFunction(() => document.getElementById("room-lines").textContent.includes("Waiting for player 2"), { timeout: LINE_WAIT });
      const file = path.join(out, "team-joiner.txt");
      const joiner = program(sim, ["--join", r.link, "--player", "reference", "--record", file], "team-joiner", assets);
      await roomIs(page, "playing", (x) => x.code === r.code && x.player === 0);
      await page.evaluate(() => window.skirmish.autoplay(300));
      await roomIs(page, "over", () => true, MATCH_WAIT);
      await sameBytes(page, r.code, file, server, joiner);
      const sides = [...fs.readFileSync(file, "utf8").matchAll(/^player (\d) /gm)].map((m) => m[1]);
      expect(sides.join() === "0,0", `the room's players are on sides ${sides}, not two on side 0`);
      expect(page.errors.length === 0, `page errors: ${page.errors}`);
      await page.close();
    });

    // What the room box says when it cannot be: the words are the module's, in English here.
    for (const [what, open, says] of [
      ["a pasted link that is not a room's", async (p) => { await p.click("#card-join"); await p.type("#join-link", "http://127.0.0.1/?join=12ab"); await p.click("#join-go"); },
       "Not a room's link: http://127.0.0.1/?join=12ab"],
      ["a code no room has", async (p) => { await p.click("#card-join"); await p.type("#join-link", `${server.url}?join=0123456789abcdef`); await p.keyboard.press("Enter"); },
       "refused: no such room"],
      ["a watch link with a bad code", (p) => p.goto(`${server.url}?watch=12ab&lang=en`), "Not a room's link: "],
      ["a watch of a code no room has", (p) => p.goto(`${server.url}?watch=0123456789abcdef&lang=en`), "refused: no such room"],
    ]) {
      await check(`the room box says what is wrong: ${what}`, async () => {
        const page = await opened(browser);
        await page.goto(`${server.url}?lang=en`);
        await page.waitForFunction(() => document.getElementById("card").style.display === "flex", { timeout: LINE_WAIT });
        await open(page);
        await page.waitForFunction((s) => (document.getElementById("join-said").textContent + document.getElementById("room-lines").textContent).includes(s),
          { timeout: LINE_WAIT }, says).catch(async () => {
          throw new Error(`not said: ${JSON.stringify(await page.evaluate(() => [document.getElementById("join-said").textContent, document.getElementById("room-lines").textContent]))}`);
        });
        // A refusal is not undone by trying again: no button to go back into the room.
        expect(await page.$eval("#room-rejoin", (b) => getComputedStyle(b).display) === "none", "a refused room offers to go back into it");
        // Back to the card, which plays on as ever.
        await page.keyboard.press("Escape");
        await page.waitForFunction(() => document.getElementById("card-main").style.display === "" && window.skirmish.room().state === "none", { timeout: LINE_WAIT });
        await page.close();
      });
    }

    await check("on a plain file server, Play a friend says the match server is needed", async () => {
      const plain = program("python3", [path.join(__dirname, "..", "..", "scripts", "serve_web.py"), "--port", "0", "--directory", site], "plain");
      const m = await plain.line((l) => /http:\/\/127\.0\.0\.1:(\d+)\//.exec(l));
      const page = await opened(browser);
      await page.goto(`http://127.0.0.1:${m[1]}/?lang=en`);
      await page.waitForFunction(() => document.getElementById("card").style.display === "flex", { timeout: LINE_WAIT });
      await page.click("#card-friend");
      await page.waitForFunction(() => document.getElementById("room-lines").textContent.includes("./play --server"), { timeout: LINE_WAIT });
      const shown = await page.evaluate(() => [window.skirmish.room().state, getComputedStyle(document.getElementById("room-share")).display]);
      expect(shown[0] === "failed" && shown[1] === "none", `the room: ${shown}`);
      await page.close();
      plain.kill();
    });
  } finally {
    await browser.close();
    server.proc.stdin.end();
    for (const p of started) if (p.exitCode === null && p.signalCode === null) p.kill();
  }
  const { passed, failed } = counts;
  process.stdout.write(`${passed} passed, ${failed} failed\n`);
  if (!failed) fs.rmSync(out, { recursive: true, force: true });
  else process.stdout.write(`    the programs' errors are in ${out}\n`);
  process.exit(failed ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  for (const p of started) if (p.exitCode === null && p.signalCode === null) p.kill();
  process.exit(1);
});
