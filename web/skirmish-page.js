// The page's side of the game: loading, the browser's events handed to the module by the
// browser's own names (the module's session decides what each means, the clock, the speed, the
// pause, the help, the groups, the notices and the cues, as in the window), the time between
// animation frames, the frame from the module's pixel buffer, the sound of each cue, and the
// recordings (downloaded, opened, and the last 20 kept in the browser's IndexedDB, each match
// once: written there as the match goes, so that a page reloaded, left, closed or killed
// mid-match keeps it up to its last completed write, and kept for good when the module says it
// has ended or another page finds it left; a write the browser refuses is said at once), and the
// settings kept for the next visit in local storage (the language, the speed, the sound). Built after the module's own script into one file, which web/strict.js puts in
// strict mode.

// The cues' sounds, bit k of the module's cues being cue k: made by the module at the first
// gesture (a browser lets sound start only then), nothing to fetch.
let CUE_COUNT = 0;
const KEEP = 20;
const HINTS_DONE = "skirmish.hintsDone";
const SETTINGS = "skirmish.settings";  // {language, speed, muted}: the last ones chosen
const LEGACY = "skirmish.match.";      // + a match's id: where the page's earlier versions kept it
const BEAT_MS = 2000;                  // how often a running match's recording is written
const ORPHAN_MS = 15000;               // without locks: a match not written for this long is left
const $ = (id) => document.getElementById(id);

const params = new URLSearchParams(location.search);
const state = {
  mod: null, ctx: null, canvas: $("game"),
  mode: "none", alt: false, last: 0, audio: null, sounds: [], summary: "", language: -1, difficulty: "normal",
  boxes: 0,  // end boxes asked for so far: one still reading kept matches shows only if it is the last
};

// The page's words, from the module's table of texts, in the game's language (L switches it).
function t(name) { return state.mod ? state.mod.UTF8ToString(state.mod.ccall("sk_text", "number", ["string"], [name])) : ""; }
function relabel(force = false) {
  const language = state.mod._sk_language();
  if (language === state.language && !force) return;
  state.language = language;
  document.documentElement.lang = state.mod.UTF8ToString(state.mod._sk_language_code());
  keepSettings({ language: document.documentElement.lang });
  $("keys").dataset.text = state.touch ? "pageKeysTouch" : "pageKeys";
  // A touch screen has no F1 to name.
  $("card-help").dataset.text = state.touch ? "pageHelpTouch" : "pageHelp";
  for (const el of document.querySelectorAll('[data-key="F1"]')) el.dataset.title = state.touch ? "pageHelpTouch" : "pageHelp";
  for (const el of document.querySelectorAll("[data-text]")) el.textContent = t(el.dataset.text);
  for (const el of document.querySelectorAll("[data-title]")) el.title = el.ariaLabel = t(el.dataset.title);
  $("card-friends").textContent = friendsCaption();
}

// A touch screen: buttons for the keys and words for the fingers. Known at start from the
// pointer, or from the first touch.
function useTouch(on) {
  if (state.touch === on) return;
  state.touch = on;
  document.body.classList.toggle("touch", on);
  if (state.mod) { state.mod._sk_set_touch(on ? 1 : 0); relabel(true); fit(); }
}

// ---- text: the browser's font, painted into the module's pixel buffer in drawing order ------
const textCanvas = document.createElement("canvas");
const textCtx = textCanvas.getContext("2d", { willReadFrequently: true });
const FONT_PX = 15;
const FONT = `${FONT_PX}px 'DejaVu Sans', Verdana, sans-serif`;
const TEXT_HEIGHT = 18;
const textCache = new Map();

const sizeCache = new Map();
function textSize(s) {
  let packed = sizeCache.get(s);
  if (packed !== undefined) return packed;
  if (sizeCache.size > 1024) sizeCache.clear();
  textCtx.font = FONT;
  packed = (Math.ceil(textCtx.measureText(s).width) << 16) | TEXT_HEIGHT;
  sizeCache.set(s, packed);
  return packed;
}

// `s` in `color`, `scale` times the game's size, measured at the game's size so that it never
// runs past the box the game laid out for it.
function rendered(s, color, scale = 1) {
  const key = s + "\0" + color + "\0" + scale;
  let t = textCache.get(key);
  if (t) return t;
  if (textCache.size > 512) textCache.clear();
  textCtx.font = FONT;
  const w = Math.max(1, Math.ceil(textCtx.measureText(s).width) * scale), h = TEXT_HEIGHT * scale;
  textCanvas.width = w; textCanvas.height = h;
  textCtx.font = scale === 1 ? FONT : FONT.replace(/^\d+px/, `${FONT_PX * scale}px`);
  textCtx.textBaseline = "top";
  textCtx.clearRect(0, 0, w, h);
  textCtx.fillStyle = `rgb(${color & 255},${(color >> 8) & 255},${(color >> 16) & 255})`;
  textCtx.fillText(s, 0, 2 * scale);
  t = { w, h, data: textCtx.getImageData(0, 0, w, h).data };
  textCache.set(key, t);
  return t;
}

function textPaint(ptr, W, H, x, y, s, color, scale) {
  if (!s) return;
  const t = rendered(s, color, scale);
  const px = new Uint8Array(state.mod.HEAPU8.buffer, ptr, W * H * 4);
  for (let ty = 0; ty < t.h; ++ty) {
    const yy = y + ty;
    if (yy < 0 || yy >= H) continue;
    for (let tx = 0; tx < t.w; ++tx) {
      const xx = x + tx;
      if (xx < 0 || xx >= W) continue;
      const s4 = (ty * t.w + tx) * 4, a = t.data[s4 + 3];
      if (!a) continue;
      const d = (yy * W + xx) * 4;
      for (let c = 0; c < 3; ++c) px[d + c] = (t.data[s4 + c] * a + px[d + c] * (255 - a)) / 255;
    }
  }
}

// ---- recordings kept in the browser ----------------------------------------------------------
// One IndexedDB database: "matches", the kept matches (the last KEEP, each once); "running",
// each running match's row by its id (when it began, its last write), and "pieces", its
// recording so far, each write adding what is new since the last (a page reloaded, left, closed
// or killed mid-match keeps what its last completed write holds, and another page keeps it for
// good; a long match costs each write only its new lines); "unreadable", kept rows the page
// cannot read, set aside. Every write asks to be on the disk when it completes ("strict"): once
// it has, a killed browser keeps it.
let opening = null;
function db() {
  opening = opening || new Promise((resolve, reject) => {
    const r = indexedDB.open("skirmish", 3);
    r.onupgradeneeded = () => {
      for (const [name, key] of [["matches", { keyPath: "id", autoIncrement: true }], ["running", { keyPath: "match" }],
                                 ["pieces", { keyPath: ["match", "at"] }], ["unreadable", { keyPath: "id" }]])
        if (!r.result.objectStoreNames.contains(name)) r.result.createObjectStore(name, key);
    };
    r.onsuccess = () => {
      // A newer page's database: this one lets go (its next write opens it again).
      r.result.onversionchange = () => { r.result.close(); opening = null; };
      resolve(r.result);
    };
    r.onerror = () => { opening = null; reject(r.error); };
  });
  return opening;
}

// `work(stores, done)` in one transaction over the stores `names`; resolves with what `done`
// was given once the transaction has completed, rejects with what stopped it (a
// QuotaExceededError when the storage is full).
async function inTransaction(names, work, mode = "readwrite") {
  const d = await db();
  return new Promise((resolve, reject) => {
    const tx = d.transaction(names, mode, { durability: "strict" });
    let result;
    tx.oncomplete = () => resolve(result);
    tx.onabort = () => reject(tx.error || new DOMException("the write was not completed", "AbortError"));
    work(Object.fromEntries(names.map((n) => [n, tx.objectStore(n)])), (v) => { result = v; }, tx);
  });
}
const allOf = (store) => (stores, done) => { const r = stores[store].getAll(); r.onsuccess = () => done(r.result); };
// A running match's pieces, in the order of where they begin.
const piecesOf = (match) => IDBKeyRange.bound([match, 0], [match, Infinity]);
// Its recording: the pieces as far as they run on without a gap.
function joined(pieces) {
  let text = "";
  for (const p of pieces) if (p.at === text.length && typeof p.text === "string") text += p.text;
  return text;
}

// How far a copy of a match's recording goes, as [whole, end tick, length]: a whole one (with its
// end line) past any part of it, then the later end (a running room's copy is whole at each
// write, its end line where it then stood), then the longer; null for what is no recording's text.
function reach(text) {
  if (typeof text !== "string") return null;
  const end = /\nend (\d+) [0-9a-f]{16}\b[^\n]*\n?$/.exec(text.slice(-200));
  return end ? [1, Number(end[1]), text.length] : [0, 0, text.length];
}
// Whether copy `a` goes further than copy `b`.
function further(a, b) {
  const x = reach(a), y = reach(b);
  if (!x || !y) return Boolean(x);
  for (let k = 0; k < 3; ++k) if (x[k] !== y[k]) return x[k] > y[k];
  return false;
}

// Keeps match `match`'s recording: `text`, or what its pieces hold if that goes further,
// in place of what was kept of it before unless that goes as far (a kept match is never
// replaced by an older or shorter copy of itself). Read and written in one transaction, so that
// two pages keeping the same match (both finding what a killed one left) leave one row.
async function keepRecording(text, match, when = new Date().toISOString()) {
  await inTransaction(["matches", "running", "pieces"], ({ matches, running, pieces }) => {
    const left = match ? running.get(match) : null;
    const parts = match ? pieces.getAll(piecesOf(match)) : null;
    const rows = matches.getAll();
    rows.onsuccess = () => {
      const same = rows.result.filter((r) => match && r.match === match);
      const written = left && left.result ? [{ when: left.result.when, text: joined(parts.result) }] : [];
      const copies = [...same, ...written, { when, text }];
      const best = copies.reduce((a, b) => (further(b.text, a.text) ? b : a));
      if (match) {
        running.delete(match);
        pieces.delete(piecesOf(match));
      }
      if (!reach(best.text) || !best.text.length) return;  // nothing to keep
      for (const r of same) if (r !== best) matches.delete(r.id);
      if (same.includes(best)) return;  // kept already, as far as it goes
      const row = { when: typeof best.when === "string" ? best.when : when, text: best.text, match };
      if (same.length) matches.put({ ...row, id: same[0].id }); else matches.add(row);
      const others = rows.result.filter((r) => !match || r.match !== match);
      for (const old of others.slice(0, Math.max(0, others.length + 1 - KEEP))) matches.delete(old.id);
    };
  });
}

// The running match's recording so far: what is new since the last completed write, as a piece
// (or all of it, when what was written is not where it begins), with its row of "running" (no
// other page writes them: the page holds the match's lock), marked as left once the page is
// going. Each write is committed at once, so that one begun as the page goes is not waited on.
function keepGrowing() {
  if (!state.matchId || state.mode !== "play" || state.owned !== state.matchId || state.ended === state.matchId) return;
  state.keptAt = performance.now();
  const match = state.matchId;
  writeRunning().then(() => {
    if (state.refused && state.refused.match === match) storageSaid("pageStorageKeptAgain");
  }).catch((e) => refused(e, match, writeRunning));
}

function writeRunning() {
  const match = state.matchId, text = recordingText(), was = state.pieces;
  const from = was && was.match === match && text.startsWith(was.tail, was.length - was.tail.length) ? was.length : 0;
  const row = { match, when: state.matchWhen, beat: Date.now(), left: Boolean(state.leaving), length: text.length };
  const at = /\btick=(\d+)/.exec(window.skirmish.status()), tick = at ? Number(at[1]) : state.keptTick;
  return inTransaction(["running", "pieces"], ({ running, pieces }, done, tx) => {
    if (!from) pieces.delete(piecesOf(match));
    if (text.length > from) pieces.put({ match, at: from, text: text.slice(from) });
    running.put(row);
    if (tx.commit) tx.commit();
  }).then(() => {
    state.pieces = { match, length: text.length, tail: text.slice(-64) };
    const w = window.skirmish.written;
    window.skirmish.written = { match, length: text.length, writes: w.writes + 1 };
    if (match === state.matchId) state.keptTick = tick;
  });
}

// The browser refused a write: said at once, with what is not kept and how to keep it (the
// download link, or room made by dropping the oldest kept matches, if the person agrees).
function refused(e, match, again, text = null) {
  ++window.skirmish.refusals;
  if (state.refused && state.refused.match === match) return;  // said already
  state.refused = { match, again, text };
  const full = Boolean(e) && e.name === "QuotaExceededError";
  if (!full) return showNote(t("pageStorageRefused").replace("{why}", String(e && (e.message || e.name))), true, false);
  // The game's clock of the last completed write (a hundred ticks a second).
  const time = (tick) => `${Math.floor(tick / 6000)}:${String(Math.floor(tick / 100) % 60).padStart(2, "0")}`;
  const kept = state.keptTick === undefined || match !== state.matchId ? null : time(state.keptTick);
  showNote(kept ? t("pageStorageFull").replace("{time}", kept) : t("pageStorageFullNone"), true, true);
}

// The person's consent: the oldest kept matches dropped, one at a time, until the refused
// write goes in (or none is left).
async function makeRoom() {
  if (!state.refused) return;
  $("note-drop").style.display = "none";
  let dropped = 0;
  for (;;) {
    const oldest = (await inTransaction(["matches"], allOf("matches"), "readonly"))
      .filter((r) => r.match !== state.refused.match)[0];
    if (!oldest) return showNote(t("pageStorageStillFull").replace("{dropped}", dropped), true, false);  // said once
    await inTransaction(["matches"], ({ matches }) => matches.delete(oldest.id));
    ++dropped;
    try {
      await state.refused.again();
      return storageSaid("pageStorageKeptAgain", dropped);
    } catch (e) {
      if (e.name !== "QuotaExceededError") throw e;
    }
  }
}

// A refused match kept after all.
function storageSaid(name, dropped = 0) {
  state.refused = null;
  showNote(t(name).replace("{dropped}", dropped));
}

// Matches other pages left in "running" (reloaded, left, closed, killed), kept for good once
// no page holds them: a page holds its running match's lock until it has kept the match, and
// the browser lets go of a closed or killed page's locks. Without locks in the browser, a
// match written as left, or not written for ORPHAN_MS, is its page's no more.
const LOCK = "skirmish.running.";
const awaited = new Set();  // matches whose locks this page waits for
async function keepLeftMatches() {
  for (const m of await inTransaction(["running"], allOf("running"), "readonly")) {
    if (m.match === state.matchId || awaited.has(m.match)) continue;
    if (navigator.locks) {
      awaited.add(m.match);
      // Refused (a full storage), it stays in "running", kept there, and is tried again.
      navigator.locks.request(LOCK + m.match, () => keepRecording(null, m.match)).catch(() => { /* stays */ })
        .finally(() => awaited.delete(m.match));
    } else if (m.left || !(Date.now() - m.beat < ORPHAN_MS)) {
      await keepRecording(null, m.match).catch(() => { /* stays in "running" */ });
    }
  }
  // Left in local storage by the page's earlier versions: kept the same way.
  for (const key of Object.keys(localStorage).filter((k) => k.startsWith(LEGACY))) {
    let m = null;
    try { m = JSON.parse(localStorage.getItem(key)); } catch (e) { /* unreadable: dropped */ }
    if (m && typeof m.text === "string") await keepRecording(m.text, String(m.match), m.when);
    localStorage.removeItem(key);
  }
}

// The page's new match is its own until it is kept: its lock taken (and let go of once it is).
// A room's match taken up again (its seat taken back after a lost connection) keeps the lock
// it has, or has asked for.
function holdMatch(match) {
  if (state.locking === match) return;
  state.letGo = () => { /* no lock held */ };
  if (!navigator.locks) { state.owned = match; return; }
  state.locking = match;
  navigator.locks.request(LOCK + match, () => new Promise((letGo) => {
    state.owned = match;
    state.letGo = () => {
      if (state.locking === match) state.locking = null;
      letGo();
    };
    if (state.matchId !== match) state.letGo();  // a newer match began meanwhile
  })).catch(() => { /* no lock: written all the same */ state.owned = match; state.locking = null; });
}

function storedSettings() {
  try { return JSON.parse(localStorage.getItem(SETTINGS)) || {}; } catch (e) { return {}; }
}
function keepSettings(change) {
  try { localStorage.setItem(SETTINGS, JSON.stringify({ ...storedSettings(), ...change })); } catch (e) { /* no storage */ }
}

// A kept row the page can read: a recording's text and when it was kept.
const readable = (r) => r && typeof r.text === "string" && typeof r.when === "string" && !Number.isNaN(Date.parse(r.when));

// The kept matches the page can read; the others are set aside (moved to "unreadable") and
// named once, in the note at the top.
async function listRecordings() {
  const all = await inTransaction(["matches"], allOf("matches"), "readonly");
  const bad = all.filter((r) => !readable(r));
  if (bad.length) {
    const named = await inTransaction(["matches", "unreadable"], ({ matches, unreadable }, done) => {
      const moved = [];
      for (const r of bad) {
        const still = matches.get(r.id);  // not set aside by another page meanwhile
        still.onsuccess = () => {
          if (!still.result) return;
          unreadable.put({ id: r.id, row: still.result });
          matches.delete(r.id);
          moved.push(r);
          done(moved);
        };
      }
    }).catch(() => []);
    if (named && named.length) showNote(t("pageRowsSetAside").replace("{rows}", named.map(rowName).join(", ")));
  }
  return all.filter(readable);
}

// A kept row by what can be read of it: its number, and when it was kept if that is a date.
function rowName(r) {
  return `#${r.id}` + (r && typeof r.when === "string" && !Number.isNaN(Date.parse(r.when)) ? ` (${r.when.replace("T", " ").slice(0, 19)})` : "");
}

// A note at the top of the page: the link's, a file's, the storage's. With `notKept`, the
// download of the match the storage refused, and with `full` the button that makes room.
// With `rejoinable`, the button that takes the room's seat again.
function showNote(text, notKept = false, full = notKept, rejoinable = false) {
  $("note-text").textContent = text;
  $("note-download").style.display = notKept ? "" : "none";
  $("note-drop").style.display = full ? "" : "none";
  $("note-rejoin").style.display = rejoinable ? "" : "none";
  if (notKept) downloadLink($("note-download"), state.refused.text || recordingText());
  $("note").style.display = "flex";
}

function downloadLink(a, text) {
  if (a.href) URL.revokeObjectURL(a.href);
  a.href = URL.createObjectURL(new Blob([text], { type: "text/plain" }));
}

// The match's recording so far: the room's (the server's bytes) or the page's own match's file.
function recordingText() {
  if (state.mod && state.mod._sk_room_state() >= 2) return state.mod.UTF8ToString(state.mod._sk_room_recording());
  try { return state.mod.FS.readFile("/match.txt", { encoding: "utf8" }); } catch (e) { return ""; }
}

// ---- sound -------------------------------------------------------------------------------------
function startAudio() {
  if (state.audio) return;
  try {
    state.audio = new AudioContext();
    const mod = state.mod, rate = mod._sk_cue_rate(), at = mod._malloc(4);
    state.sounds = [...Array(CUE_COUNT).keys()].map((k) => {
      const ptr = mod._sk_cue_samples(k, at), n = mod.HEAP32[at >> 2];
      const samples = new Int16Array(mod.HEAP16.buffer, ptr, n);
      const buffer = state.audio.createBuffer(1, Math.max(1, n), rate);
      const data = buffer.getChannelData(0);
      for (let i = 0; i < n; ++i) data[i] = samples[i] / 32768;
      return buffer;
    });
    mod._free(at);
  } catch (e) {
    state.sounds = [];  // no audio: the game plays silently
  }
}

function play(cues) {
  for (let k = 0; k < CUE_COUNT; ++k) {
    if (!(cues & (1 << k))) continue;
    const name = state.mod.UTF8ToString(state.mod._sk_cue_sound(k)).replace(/^.*\//, "").replace(/\.wav$/, "");
    window.skirmish.heard[name] = (window.skirmish.heard[name] || 0) + 1;
  }
  if (!state.audio || !state.sounds.length) return;
  for (let k = 0; k < CUE_COUNT; ++k) {
    if (!(cues & (1 << k)) || !state.sounds[k]) continue;
    const src = state.audio.createBufferSource();
    src.buffer = state.sounds[k];
    src.connect(state.audio.destination);
    src.start();
  }
}

// ---- matches -----------------------------------------------------------------------------------
// The room for the game: the window below the bar.
function room() {
  return { w: window.innerWidth, h: Math.max(1, window.innerHeight - $("bar").offsetHeight) };
}

// A new match's screen: the room, at least the smallest screen the game takes.
function size() {
  const r = room();
  return { w: Math.max(PAGE_SMALLEST_SCREEN.w, r.w), h: Math.max(PAGE_SMALLEST_SCREEN.h, r.h) };
}

// The canvas for a game screen of w x h (fit() sizes it, and keeps it when its size stays).
function setCanvas(w, h) {
  Object.assign(state, { gameW: w, gameH: h });
  state.ctx = state.canvas.getContext("2d");
  fit();
}

// The most pixels a frame is drawn in (a 4K display's): beyond, text is drawn at a smaller
// scale and the browser scales the frame the rest of the way.
const MOST_PIXELS = 3840 * 2160;

// The match keeps its screen; the canvas shows it scaled to fill the room, whole and in
// proportion: by a whole factor of the device's pixels where one fills nine tenths of the room or
// more, otherwise smoothly by what fits (a window made larger mid-match is filled, not left a
// third black), and on the device's pixel grid. The module draws the frame at the device's
// pixels where it can (at devicePixelRatio 2 a screen the window's size is drawn twice its size,
// each game pixel exactly 2 x 2 and the letters on the device's own pixels), so text is sharp.
function fit() {
  const c = state.canvas, r = room(), dpr = window.devicePixelRatio || 1, gw = state.gameW, gh = state.gameH;
  if (!gw || !gh) return;
  let scale = Math.min(r.w * dpr / gw, r.h * dpr / gh);
  if (scale >= 1 && Math.floor(scale) >= 0.9 * scale) scale = Math.floor(scale);
  let drawn = Math.max(1, Math.min(4, Math.round(scale)));
  while (drawn > 1 && gw * gh * drawn * drawn > MOST_PIXELS) --drawn;
  if (state.mod) drawn = state.mod._sk_set_scale(drawn);
  // The module's frame: the screen at that scale, or smaller (a recording's screen larger than
  // the page draws).
  const bw = (state.mod && state.mod._sk_buffer_width()) || gw * drawn, bh = (state.mod && state.mod._sk_buffer_height()) || gh * drawn;
  if (c.width !== bw || c.height !== bh) {
    c.width = bw;
    c.height = bh;
    if (window.skirmish.frames) paint();  // the cleared canvas drawn again at once, never blank
  }
  c.classList.toggle("crisp", Number.isInteger(scale));
  const w = Math.round(gw * scale), h = Math.round(gh * scale);  // device pixels
  const left = Math.floor((r.w * dpr - w) / 2), top = Math.round($("bar").offsetHeight * dpr) + Math.floor((r.h * dpr - h) / 2);
  Object.assign(c.style, { width: `${w / dpr}px`, height: `${h / dpr}px`, left: `${left / dpr}px`, top: `${top / dpr}px` });
}

// A new match: the link's seed (or a random one), the card's or the link's level.
function newMatch(difficulty = state.difficulty) {
  closeRoom();
  const { w, h } = size();
  // The link's values as the module's option parser read them.
  const linkedSeed = state.mod._sk_link_seed();
  const seed = linkedSeed >= 0 ? linkedSeed >>> 0 : (Math.random() * 4294967296) >>> 0;
  // The link's speed and sound, else the ones kept from the last visit.
  const kept = storedSettings();
  const speed = params.has("speed") || !kept.speed ? state.mod._sk_link_speed() : kept.speed;
  const muted = state.mod._sk_link_muted() || (kept.muted ? 1 : 0);
  state.difficulty = difficulty;
  const ok = state.mod.ccall("sk_new_match", "number",
                             ["number", "number", "number", "number", "number", "number", "string", "number"],
                             [seed, w, h, state.mod._sk_language(), speed, muted,
                              difficulty, state.mod._sk_link_full_view()]);
  if (!ok) return fail(state.mod.UTF8ToString(state.mod._sk_error()));
  // A link's speed is remembered as its language is.
  if (params.has("speed")) keepSettings({ speed: state.mod._sk_speed() });
  // A match of its own in the storage, after the one it took over from was ended and kept.
  state.matchId = `${Date.now().toString(36)}-${Math.random().toString(36).slice(2, 10)}`;
  state.matchWhen = new Date().toISOString();
  holdMatch(state.matchId);
  state.keptSpeed = speed;
  state.keptMuted = muted;
  setCanvas(w, h);
  Object.assign(state, { mode: "play", summary: "", last: performance.now() });
  $("overlay").style.display = "none";
  $("card").style.display = "none";
  toGame();
}

// ---- a room of the match server ----------------------------------------------------------------
// Playing a friend: the page's script carries the room's bytes and holds no rule. The socket is
// the browser's: its first message is the module's hello, every message the server sends goes to
// the module, and what the module has to send is sent after each. The site's own server has the
// rooms at /ws (wss:// when the page came by https); a plain file server has none, and the box
// says what does. The room's code goes into the page's address once the seat is given, so that a
// reload (or the link opened again) comes back into the room: the server gives the seat back and
// the match so far, which the module catches up on.
const NAME = "skirmish.name";  // who this tab is to a room, for as long as the tab is open
const ROOM_CODE = /^[0-9a-f]{16}$/;
const ROOM_STATES = ["none", "waiting", "playing", "over", "failed", "left"];

function roomsURL() { return `${location.protocol === "https:" ? "wss:" : "ws:"}//${location.host}/ws`; }
// The address a friend opens: this site's, which the room's link begins with.
function siteURL() { return `${location.protocol}//${location.host}${location.pathname.replace(/[^/]*$/, "")}`; }

function personName() {
  let name = "";
  try { name = sessionStorage.getItem(NAME) || ""; } catch (e) { /* a new name each time */ }
  if (!/^[A-Za-z0-9:+._-]{1,32}$/.test(name)) {
    name = `page-${Math.random().toString(36).slice(2, 10)}`;
    try { sessionStorage.setItem(NAME, name); } catch (e) { /* not kept */ }
  }
  return name;
}

// The room's code in a link pasted or opened (this site's or another's), and whether it is to be
// watched (?watch=CODE), or null.
function linkedRoom(text) {
  let url = null;
  try { url = new URL(String(text).trim(), location.href); } catch (e) { return null; }
  const watch = !url.searchParams.has("join") && url.searchParams.has("watch");
  const code = url.searchParams.get(watch ? "watch" : "join");
  return code && ROOM_CODE.test(code) && /^https?:$/.test(url.protocol) ? { code, url, watch } : null;
}

// The page's address names the room (a reload comes back into it, watching if it watched), or
// no longer does.
function addressRoom(code, watch = false) {
  const q = new URLSearchParams(location.search);
  q.delete("join");
  q.delete("watch");
  if (code) q.set(watch ? "watch" : "join", code);
  const search = q.toString();
  history.replaceState(null, "", `${location.pathname}${search ? `?${search}` : ""}`);
}

// Who the friends of a room made are, the card's button turning through them: one against this
// person, one with them against the computer (on the card's level, the last one played), or one
// with them and one against them. Each is the people of side 0, this person's, and of side 1.
const FRIENDS = [["cardFriendsAgainst", 1, 1], ["cardFriendsWith", 2, 0], ["cardFriendsTwo", 2, 1]];
let friendsChosen = 0;
function friendsCaption() {
  const level = `card${state.difficulty[0].toUpperCase()}${state.difficulty.slice(1)}`;
  return t(FRIENDS[friendsChosen][0]).replace("{level}", t(level));
}

// A room made (`create`), joined by its code, or watched (`watch`): the module's room, then the
// socket.
function openRoom(create, code = "", watch = false) {
  closeRoom();
  const mod = state.mod;
  const [, people0, people1] = create ? FRIENDS[friendsChosen] : FRIENDS[0];
  if (!mod.ccall("sk_room_open", "number", ["number", "string", "string", "string", "string", "number", "number"],
                 [create ? 1 : watch ? 2 : 0, code, personName(), siteURL(), state.difficulty, people0, people1]))
    return fail(mod.UTF8ToString(mod._sk_error()));
  state.room = { create, code, watch, socket: null, opened: false, lines: "", started: false, done: false };
  state.mode = "room";
  showRoomBox("waiting");
  connect(state.room);
}

function connect(room) {
  let ws;
  try {
    ws = new WebSocket(roomsURL());
  } catch (e) {
    return roomLost(room, e.message, false);
  }
  room.socket = ws;
  ws.onopen = () => {
    if (state.room !== room) return ws.close();
    room.opened = true;
    ws.send(state.mod.UTF8ToString(state.mod._sk_room_hello()));
    sendOutgoing();
  };
  ws.onmessage = (e) => {
    if (state.room !== room || typeof e.data !== "string") return;
    // A refusal (no such room, its match over, no seat) is not undone by trying again.
    if (e.data.startsWith("refused ")) room.refused = true;
    toModule(e.data);
    sendOutgoing();
    roomChanged();
  };
  ws.onclose = (e) => {
    if (state.room !== room || room.done) return;
    room.socket = null;
    roomLost(room, e.reason || `WebSocket ${e.code}`, room.opened);
  };
}

// A message into the module through its own memory (a catch-up is long for its stack).
function toModule(text) {
  const mod = state.mod, n = mod.lengthBytesUTF8(text), at = mod._malloc(n + 1);
  mod.stringToUTF8(text, at, n + 1);
  const read = mod._sk_room_received(at, n);
  mod._free(at);
  return read;
}

function sendOutgoing() {
  const room = state.room, mod = state.mod;
  if (!room) return;
  for (let m; (m = mod._sk_room_next());) {
    const bytes = mod.UTF8ToString(m);
    if (room.socket && room.socket.readyState === WebSocket.OPEN) room.socket.send(bytes);
  }
}

// The socket is gone: the module says so (over the match, or in the box before it), and the
// person is offered the room again by its link. A socket that never opened found no rooms here.
function roomLost(room, why, opened) {
  if (state.room !== room) return;
  room.noRooms = !opened;
  state.mod.ccall("sk_room_lost", null, ["string"], [why]);
  roomChanged();
}

// The page's room, once the module has heard something or the socket closed: its code into the
// address, its match begun, ended or failed.
function roomChanged() {
  const room = state.room, mod = state.mod;
  if (!room) return;
  const code = mod.UTF8ToString(mod._sk_room_code());
  if (code && code !== room.code) { room.code = code; }
  if (code && !room.addressed) { room.addressed = true; addressRoom(code, room.watch); }
  const now = ROOM_STATES[mod._sk_room_state()];
  if (now === "playing" && !room.started) roomStarted(room);
  if (state.mode === "room") return showRoomBox(now);
  if (now === "failed" && !room.said) {
    room.said = true;
    showNote(mod.UTF8ToString(mod._sk_room_error()), false, false, Boolean(room.code));
  }
  // Over, or left by the person: the socket is let go, and the address names the room no more.
  // A server that let go of the room first (its turns were all here, some still to run) lost
  // nothing: its note goes.
  if (now === "over" && room.said) { room.said = false; $("note").style.display = "none"; }
  if ((now === "over" || now === "left") && !room.done) {
    room.done = true;
    if (room.socket) room.socket.close(1000);
    addressRoom("");
  }
}

// The room's match has begun: it is played as the page's own are, its recording kept as it goes
// (one row for the room, whoever wrote more of it).
function roomStarted(room) {
  room.started = true;
  setCanvas(state.mod._sk_width(), state.mod._sk_height());
  state.matchId = `room-${room.code}`;
  state.matchWhen = new Date().toISOString();
  holdMatch(state.matchId);
  Object.assign(state, { mode: "play", summary: "", last: performance.now(), keptSpeed: state.mod._sk_speed(), keptMuted: state.mod._sk_muted() });
  $("overlay").style.display = "none";
  $("card").style.display = "none";
  $("note").style.display = "none";
  toGame();
}

// The page is done with the room: its socket closed (the server keeps the seat for a rejoin).
function closeRoom() {
  const room = state.room;
  if (!room) return;
  room.done = true;
  state.room = null;
  if (room.socket) room.socket.close(1000);
  state.mod._sk_room_close();
}

// The room again, by its code: a seat taken back (or the watch again), the match so far caught
// up.
function rejoin() {
  const code = state.room && state.room.code;
  if (code) openRoom(false, code, state.room.watch);
}

// The box before the start, in the start card's place: "Play a friend" (who is in the room, the
// link to send and its copy button), "Join" (a link to paste), and what went wrong.
function showRoomBox(now) {
  const mod = state.mod, room = state.room;
  if ($("room").style.display === "none" || $("card").style.display !== "flex") {
    $("card").style.display = "flex";
    $("card-main").style.display = "none";
    $("room").style.display = "";
    shield(true);
    relabel(true);
  }
  $("join-box").style.display = now === "join" ? "" : "none";
  const link = room ? mod.UTF8ToString(mod._sk_room_link()) : "";
  // A socket that never opened: this page's server has no rooms.
  const lines = !room ? [] : room.noRooms ? [t("pageFriendNeedsServer")]
    : mod.UTF8ToString(mod._sk_room_lines()).split("\n").filter((l) => l);
  // The line that says to send the link stands right above the link's box; the watch link's
  // lines come after it.
  const at = link ? lines.indexOf(link) : -1;
  const text = (at < 0 ? lines : lines.slice(0, at)).join("\n"), more = at < 0 ? "" : lines.slice(at + 1).join("\n");
  if ($("room-lines").textContent !== text) $("room-lines").textContent = text;
  if ($("room-more").textContent !== more) $("room-more").textContent = more;
  $("room-share").style.display = link && now === "waiting" ? "" : "none";
  if ($("room-link").value !== link) $("room-link").value = link;
  $("room-rejoin").style.display = now === "failed" && room && room.code && !room.refused ? "" : "none";
}

// The join box: a friend's link pasted.
function showJoinBox() {
  closeRoom();
  state.mode = "room";
  $("join-said").textContent = "";
  showRoomBox("join");
  $("join-link").focus({ preventScroll: true });
}

function joinPasted() {
  const text = $("join-link").value.trim(), found = linkedRoom(text);
  if (!found) {
    $("join-said").textContent = t("cardBadLink").replace("{why}", text.length > 80 ? `${text.slice(0, 80)}…` : text);
    return;
  }
  // Another server's room is joined on that server's page.
  if (found.url.host !== location.host) return location.assign(found.url.href);
  openRoom(false, found.code, found.watch);
}

async function copyLink() {
  const link = $("room-link").value;
  let copied = false;
  try {
    if (navigator.clipboard && window.isSecureContext) {
      await navigator.clipboard.writeText(link);
      copied = true;
    }
  } catch (e) { /* refused: the selection below */ }
  if (!copied) {
    // A page not from a secure origin has no clipboard to write to: the link is selected and
    // copied as a person's Ctrl+C would.
    $("room-link").select();
    try { copied = document.execCommand("copy"); } catch (e) { copied = false; }
  }
  // Not copied: the link stays selected, for the person's own Ctrl+C.
  $("room-copied").textContent = copied ? t("cardLinkCopied") : "";
}

function roomButtons() {
  $("card-friend").onclick = () => { startAudio(); openRoom(true); };
  $("card-friends").onclick = () => {
    friendsChosen = (friendsChosen + 1) % FRIENDS.length;
    $("card-friends").textContent = friendsCaption();
  };
  $("card-join").onclick = () => showJoinBox();
  $("join-go").onclick = () => joinPasted();
  $("join-link").addEventListener("keydown", (e) => { if (e.key === "Enter") { e.preventDefault(); joinPasted(); } });
  // A link pasted is joined at once (the box says: copy it, click here, Ctrl+V).
  $("join-link").addEventListener("paste", () => setTimeout(joinPasted));
  $("room-copy").onclick = () => copyLink();
  $("room-link").onfocus = () => $("room-link").select();
  $("room-rejoin").onclick = $("note-rejoin").onclick = () => { $("note").style.display = "none"; rejoin(); };
  $("room-back").onclick = () => { closeRoom(); addressRoom(""); showCard(); };
}

// The controls under a box or the card are out of reach (of Tab, of a screen reader) while it
// is shown; back in the game, its canvas has the keys.
function shield(on) {
  for (const id of ["bar", "game"]) $(id).inert = on;
}
function toGame() {
  shield(false);
  state.canvas.focus({ preventScroll: true });
}

// The start card: a level to play, a recording to watch, the help, the language. Its click is
// also the gesture that lets the sound start.
function showCard() {
  state.mode = "card";
  $("card").style.display = "flex";
  $("card-main").style.display = "";
  $("room").style.display = "none";
  shield(true);
  relabel(true);
  document.querySelector("#card button").focus({ preventScroll: true });
}

// Watches a recording's text; `name` is the file the person chose, which every message names.
// The file lives in a folder of the page's own under a name the page chooses, where nothing of
// the game's is (the running match's recording, the module's own folders): any name, "match.txt"
// or ".." too, is only a name.
const OPENED = "/opened";
let openedFiles = 0;
function watch(text, name) {
  const mod = state.mod, shown = String(name || "recording.txt");
  const file = `${OPENED}/${++openedFiles}.txt`;
  let ok = 0, error = "";
  try {
    if (!mod.FS.analyzePath(OPENED).exists) mod.FS.mkdir(OPENED);
    mod.FS.writeFile(file, text);
    ok = mod.ccall("sk_watch", "number", ["string", "string"], [file, shown]);
    error = ok ? "" : mod.UTF8ToString(mod._sk_error());
  } catch (e) {
    error = `${shown}: ${e.message}`;
  }
  // The file watched before (or this one, if it cannot be) is not needed any more.
  const done = ok ? state.watchingFile : file;
  try { if (done) mod.FS.unlink(done); } catch (e) { /* never written */ }
  if (!ok) {
    const why = t("pageCannotWatch") + error;
    // A match or a replay on goes on, with the reason in the note at the top.
    if (state.mode === "play" || state.mode === "watch") return showNote(why);
    state.summary = error;
    return showEnd(why);
  }
  closeRoom();  // the module has left it for the recording
  setCanvas(state.mod._sk_width(), state.mod._sk_height());
  Object.assign(state, { mode: "watch", summary: "", last: performance.now(), watching: shown, watchingFile: file });
  if (mod._sk_buffer_width() < mod._sk_width())
    showNote(t("pageScreenCapped").replace("{w}", mod._sk_width()).replace("{h}", mod._sk_height())
      .replace("{shown}", `${mod._sk_buffer_width()}x${mod._sk_buffer_height()}`));
  $("overlay").style.display = "none";
  $("card").style.display = "none";
  toGame();
}

// The saved matches over a match that waits, paused, and goes on when the box closes.
async function openSaved() {
  if (state.mode === "saved") return;
  state.before = state.mode;
  // A room's match goes on for the others: it is not paused for the box.
  state.pausedForBox = state.mode === "play" && !state.room && !state.mod._sk_paused();
  if (state.pausedForBox) state.mod._sk_pause_key();
  if (!await showEnd(t("pageKeptMatches"))) return;
  if (state.before === "play") downloadLink($("download-end"), recordingText());  // so far
  state.mode = "saved";
  $("close").style.display = ["play", "watch", "card"].includes(state.before) ? "" : "none";
  // Over a running match the box cannot end it: a new match begins from the match's own Esc.
  $("again").style.display = state.before === "play" ? "none" : "";
  focusBox();
}

function closeSaved() {
  if (state.mode !== "saved") return;
  $("overlay").style.display = "none";
  state.mode = state.before;
  if (state.pausedForBox) state.mod._sk_pause_key();
  state.pausedForBox = false;
  state.last = performance.now();
  if (state.mode === "card") document.querySelector("#card button").focus({ preventScroll: true });
  else toGame();
}

// The box's first button has the focus, so that a screen reader names the box (by what it says).
function focusBox() {
  const first = [$("close"), $("again")].find((b) => b.style.display !== "none");
  if (first) first.focus({ preventScroll: true });
}

// A kept match's time, in the person's own time zone.
function localTime(when) {
  const d = new Date(when), two = (n) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())} ${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
}

async function showEnd(said) {
  state.mode = "over";
  const shown = ++state.boxes;
  $("close").style.display = "none";
  $("again").style.display = "";
  $("said").textContent = said;
  const list = $("list");
  list.textContent = "";
  const all = await listRecordings();
  // Something else began while the kept matches were read (a recording watched, a new match,
  // a newer box): this box is not shown over it. True when it is shown.
  if (state.mode !== "over" || shown !== state.boxes) return false;
  for (const r of all.reverse()) {
    const li = document.createElement("li");
    li.textContent = localTime(r.when);
    const w = document.createElement("a");
    w.textContent = t("pageWatch");
    w.href = "#";  // a link: Tab reaches it, Enter follows it
    w.onclick = (e) => { e.preventDefault(); watch(r.text, `skirmish-${r.id}.txt`); };
    const d = document.createElement("a"); d.textContent = t("pageDownload"); d.download = `skirmish-${r.id}.txt`;
    downloadLink(d, r.text);
    li.append(w, d);
    list.append(li);
  }
  $("overlay").style.display = "flex";
  shield(true);
  focusBox();
  return true;
}

// The module says a match has ended, once for each: by the exit box or the end button, or left
// for a new match. Its recording is kept in the browser and offered for download.
// `said` names the text table's row that says how the match ended; `hints` is 1 for a win (the
// first-match hints are done for good), 2 when H brought them back.
async function matchEnded(text, said, hints) {
  const match = state.matchId;  // the module calls this before a new match takes its place
  downloadLink($("download-end"), text);
  if (hints === 1) {
    try { localStorage.setItem(HINTS_DONE, "1"); } catch (e) { /* no storage: they show again */ }
    state.mod._sk_set_hints(0);
  } else if (hints === 2) {
    try { localStorage.removeItem(HINTS_DONE); } catch (e) { /* no storage: shown anyway */ }
    state.mod._sk_set_hints(1);
  }
  state.ended = match;
  const keep = () => keepRecording(text, match);
  try {
    await keep();
    if (state.refused && state.refused.match === match) storageSaid("pageStorageKeptAgain");
    if (state.owned === match) state.letGo();  // kept: nothing of it is left for another page
  } catch (e) {
    refused(e, match, keep, text);
  }
  if (state.mode === "play" && state.mod._sk_closed())
    showEnd(t(said));
  else if (state.room) state.room.endSaid = said;  // the room's end box once the person closes it
}

// Back after the tasks already waiting (the network's among them).
function nextTask() {
  return new Promise((resolve) => setTimeout(resolve));
}

// How far the start has come, on the loading bar: the page, its script, the module.
function progress(percent) {
  window.skirmishLoaded(percent);  // never back: the module's bytes may be further on
}

// A row of the page's first words in both languages, Hungarian first.
function both(name) { return PAGE_TEXTS[name].join(" / "); }

function fail(message) {
  $("loading").style.display = "flex";
  $("loading").textContent = message;
  throw new Error(message);
}

// ---- the frame ---------------------------------------------------------------------------------
// The module's frame into the canvas, which is its size.
function paint() {
  const mod = state.mod, ptr = mod._sk_frame(state.alt ? 1 : 0);
  if (!ptr) return;
  // The module's pixels as they are, no copy (a view made anew: the memory may have grown).
  const c = state.canvas;
  state.ctx.putImageData(new ImageData(new Uint8ClampedArray(mod.HEAPU8.buffer, ptr, c.width * c.height * 4), c.width, c.height), 0, 0);
  if (++window.skirmish.frames === 1) window.skirmish.firstFrameAt = performance.now();
}

function frame(now) {
  requestAnimationFrame(frame);
  // The pad's button for whose view, while a recording that has a choice of them is watched.
  document.body.classList.toggle("views", state.mode === "watch" && state.mod._sk_watch_views() === 1);
  document.body.classList.toggle("room", Boolean(state.room) && state.mode === "play");
  if (state.mode === "room" && state.room) {
    // Before the start: the time counts (the server's lateness), the box says who is there.
    state.mod._sk_advance(now - state.last);
    state.last = now;
    sendOutgoing();
    return roomChanged();
  }
  if (state.mode !== "play" && state.mode !== "watch") return;
  const mod = state.mod;
  mod._sk_advance(now - state.last);
  state.last = now;
  if (state.room) {
    sendOutgoing();
    roomChanged();
    // A room's match over here stays shown until the person closes it (its end button, Esc).
    if (state.room && state.room.endSaid && state.mode === "play" && mod._sk_closed()) return showEnd(t(state.room.endSaid));
  }
  if (state.mode === "play") {
    if (!(now - state.keptAt < BEAT_MS)) keepGrowing();
    const speed = mod._sk_speed(), muted = mod._sk_muted();
    if (speed !== state.keptSpeed || muted !== state.keptMuted) {
      keepSettings({ speed, muted: muted === 1 });
      Object.assign(state, { keptSpeed: speed, keptMuted: muted });
    }
  }
  if (!mod._sk_muted()) play(mod._sk_cues()); else mod._sk_cues();
  relabel();
  if (state.touch) $("box").classList.toggle("on", state.mode === "play" && mod._sk_touch_box(0) === 1);
  paint();
  if (state.mode === "watch") {
    const status = mod._sk_watch_status();
    if (status >= 0 && !state.summary) {
      state.summary = mod.UTF8ToString(mod._sk_watch_summary());
      // A malformed recording says what is wrong, and where, at once; a replay played to its
      // end says how it compares, in the note, while its last frame stays to look at.
      if (status === 2) return showEnd(t("pageCannotWatch") + state.watching + ": " + state.summary);
      showNote(state.summary);
    }
    if (mod._sk_closed()) showEnd(state.summary || t("pageStoppedWatching"));
  }
}

// ---- input: by the browser's names; the module knows what each means -------------------------
// Where the pointer is on the game's screen, whatever the canvas's scale.
function point(e) {
  const c = state.canvas, r = c.getBoundingClientRect();
  return [Math.floor((e.clientX - r.left) * state.gameW / r.width), Math.floor((e.clientY - r.top) * state.gameH / r.height)];
}

const MOUSE = { down: (e, x, y) => state.mod._sk_mouse_down(e.button, x, y),
                up: (e, x, y) => state.mod._sk_mouse_up(e.button, x, y),
                move: (e, x, y) => state.mod._sk_mouse_move(x, y) };

function mouse(what) {
  return (e) => {
    if (state.mode !== "play" && state.mode !== "watch") return;
    if (what === "down") { startAudio(); state.canvas.focus({ preventScroll: true }); }
    const [x, y] = point(e);
    MOUSE[what](e, x, y);
    e.preventDefault();
  };
}

// Which keys are the focused control's (a bar's button, a link): Tab and Shift+Tab go on to the
// next control, Enter and Space press it; every other key is the game's. On the canvas the game
// keeps its keys, Tab too; Shift+Tab leaves it for the bar.
function controlsKey(e) {
  const on = e.target !== state.canvas && e.target !== document.body;
  return e.key === "Tab" ? on || e.shiftKey : on && (e.key === "Enter" || e.key === " ");
}

const CARD_LEVELS = ["beginner", "easy", "normal", "hard"];
function keydown(e) {
  if (state.mode === "saved" && e.key === "Escape") { closeSaved(); e.preventDefault(); return; }
  if (state.mode === "room" && e.key === "Escape") { $("room-back").click(); e.preventDefault(); return; }
  if (state.mode === "card" && !controlsKey(e)) return cardKey(e);
  if (state.mode !== "play" && state.mode !== "watch") return;
  if (controlsKey(e)) return;
  startAudio();
  state.alt = e.altKey;
  const taken = state.mod.ccall("sk_keydown", "number", ["string", "string", "number", "number"],
                                [e.key, e.code, e.ctrlKey ? 1 : 0, e.repeat ? 1 : 0]);
  if (taken) e.preventDefault();
}

// The start card's keys, as it says: F1 the help (Esc closes it), 1 to 4 the levels.
function cardKey(e) {
  const help = $("card-help-text").style.display !== "none";
  if (e.key === "F1" || (e.key === "Escape" && help)) $("card-help").click();
  else if (/^[1-4]$/.test(e.key) && !e.ctrlKey && !e.altKey) { startAudio(); newMatch(CARD_LEVELS[Number(e.key) - 1]); }
  else return;
  e.preventDefault();
}

// Fingers, by the browser's identifiers: the module makes taps, long presses, drags and two-finger
// taps into the mouse and the arrow keys, so a touch match is recorded like any other.
function touch(kind) {
  return (e) => {
    useTouch(true);
    if (state.mode !== "play" && state.mode !== "watch") return;
    e.preventDefault();  // no mouse events made up from the touch, no scrolling of the page
    if (kind === 2) startAudio();  // a lifted finger is a gesture that may start sound
    for (const f of e.changedTouches) {
      const [x, y] = point(f);
      state.mod._sk_touch(kind, f.identifier, x, y);
    }
  };
}

// The pad's buttons press the keys they show.
function padKey(button) {
  if (state.mode !== "play" && state.mode !== "watch") return;
  startAudio();
  state.mod.ccall("sk_keydown", "number", ["string", "string", "number", "number"], [button.dataset.key, button.dataset.code, 0, 0]);
}

// The control groups by touch: the pad's # shows the digits below the bar; a tap on one selects
// its group (twice quickly: and goes there), a finger held on it keeps the selection as it, as
// Ctrl and the digit do.
function groupButtons() {
  const strip = $("groups");
  $("groups-button").onclick = () => {
    strip.classList.toggle("shown");
    $("groups-button").classList.toggle("on", strip.classList.contains("shown"));
    fit();  // a row more in the bar: less room for the game
  };
  for (const b of strip.querySelectorAll("button")) {
    let timer = null, kept = false;
    const send = (ctrl) => {
      if (state.mode !== "play") return;
      state.mod.ccall("sk_keydown", "number", ["string", "string", "number", "number"],
                      [b.dataset.digit, `Digit${b.dataset.digit}`, ctrl ? 1 : 0, 0]);
    };
    b.addEventListener("pointerdown", (e) => {
      e.preventDefault();
      kept = false;
      timer = setTimeout(() => { kept = true; send(true); b.classList.add("on"); }, 500);
    });
    b.addEventListener("pointerup", () => {
      clearTimeout(timer);
      b.classList.remove("on");
      if (!kept) send(false);
    });
    b.addEventListener("pointercancel", () => clearTimeout(timer));
    b.addEventListener("contextmenu", (e) => e.preventDefault());
  }
}

// ---- start -------------------------------------------------------------------------------------
window.skirmish = {
  frames: 0,
  heard: {},  // how often each cue was played, by its sound's name, for the tests
  storedMatches: async () => (await listRecordings()).length,
  // The running matches' rows ("running"), and the last completed write of one: its match, its
  // length, and how many were completed.
  running: () => inTransaction(["running"], allOf("running"), "readonly"),
  written: { match: null, length: 0, writes: 0 },
  refusals: 0,  // writes the browser refused
  recordings: listRecordings,
  keepRecording,
  status: () => state.mod ? state.mod.UTF8ToString(state.mod._sk_status()) : "",
  // The texts of the last frame, where they are on the game's screen.
  texts: () => state.mod.UTF8ToString(state.mod._sk_texts()).split("\n").filter(Boolean).map((line) => {
    const [x, y, w, h, ...words] = line.split(" ");
    return { x: Number(x), y: Number(y), w: Number(w), h: Number(h), text: words.join(" ") };
  }),
  mode: () => state.mode,
  // The room of a match server the page is in: where it is (none, waiting, playing, over,
  // failed), its code, its link and watch link, this machine's player (-1 watching), the box's
  // lines, what went wrong and the referee's word of a desync.
  room: () => {
    const mod = state.mod, str = (f) => mod.UTF8ToString(f());
    return { state: ROOM_STATES[mod._sk_room_state()], code: str(mod._sk_room_code), link: str(mod._sk_room_link),
             watchLink: str(mod._sk_room_watch_link),
             player: mod._sk_room_player(), lines: [$("room-lines").textContent, $("room-more").textContent].filter((l) => l).join("\n"), error: str(mod._sk_room_error),
             desync: str(mod._sk_room_desync) };
  },
  // For the tests: the reference player plays the room's match from here on, looking every `ms`.
  autoplay: (ms = 300) => state.mod._sk_room_autoplay(ms),
  summary: () => state.summary,
  recording: () => recordingText(),
  watch: (text, name) => watch(text, name),
  openSaved: () => openSaved(),
  newMatch: () => newMatch(),
  get mod() { return state.mod; },
  screen: () => [state.gameW, state.gameH],
  // The frame's pixels to a game pixel.
  drawnScale: () => state.canvas.width / state.gameW,
  soundLengths: () => state.sounds.map((b) => b.duration),  // seconds of each cue's sound
  // Where a point of the game's screen is in the window, as the canvas is scaled now.
  toPage: (x, y) => {
    const c = state.canvas, r = c.getBoundingClientRect();
    return [r.left + (x + 0.5) * r.width / state.gameW, r.top + (y + 0.5) * r.height / state.gameH];
  },
  // Where a thing is on the game's screen: ("unit", k), the player's building ("own", k), the
  // panel's ("icon", k), the exit box's ("yes") and ("no"); null when it is not on the screen.
  where: (what, k = 0) => {
    const v = state.mod.ccall("sk_where", "number", ["string", "number"], [what, k]);
    return v < 0 ? null : [v >> 16, v & 0xFFFF];
  },
};

// The module's instance from what the page's head began compiling; compiled here from its bytes
// when that could not be done (a server that does not call it application/wasm).
function instantiateWasm(imports, done) {
  (async () => {
    let compiled = await window.skirmishCompiled;
    if (!compiled) {
      const r = await fetch("skirmish.wasm");
      if (!r.ok) fail(`skirmish.wasm: cannot load the game's module (${r.status})`);
      compiled = await WebAssembly.compile(await r.arrayBuffer());
    }
    progress(80);
    done(await WebAssembly.instantiate(compiled, imports), compiled);
  })().catch((e) => showFailure(e));
  return {};
}

async function start() {
  // Plain words for what cannot work at all, in both languages: the game's language is the
  // module's to say, and there is no module.
  if (location.protocol === "file:") fail(both("pageNeedsServer"));
  if (typeof WebAssembly !== "object") fail(both("pageNoWebAssembly"));
  // What needs no module is done while the browser still compiles it: the font found and
  // rasterised (tens of milliseconds on a fresh profile the first time), the page's style worked
  // out (asking for touch does that), whether the hints are done (the first read of the storage
  // opens it), and, for a match the link names, the canvas at its size.
  // Nothing is drawn into it before the first frame: a canvas drawn into is handed to the
  // compositor at the next display frame, a copy of its pixels (some 20 ms of the page's thread
  // at 1280 x 720) made just as the module's instance is due.
  progress(40);
  // The module's bytes reach the browser's compiler through this same thread: it is let go
  // before each stretch of work, so that the bytes already here are passed on first.
  await nextTask();
  rendered(PAGE_TEXTS.exitButton[0], 0);
  useTouch(matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0);
  let hintsDone = false;
  try { hintsDone = Boolean(localStorage.getItem(HINTS_DONE)); } catch (e) { /* hints shown */ }
  // A link that names the match starts it at once: its canvas is made now, before the module.
  const direct = params.has("seed") || params.has("difficulty");
  if (direct) {
    const { w, h } = size();
    setCanvas(w, h);
  }
  await nextTask();
  const mod = await createSkirmish({ skText: { size: textSize, paint: textPaint }, skEnded: matchEnded, instantiateWasm });
  mod.skText = { size: textSize, paint: textPaint };
  mod.skEnded = matchEnded;
  state.mod = mod;
  CUE_COUNT = mod._sk_cue_count();
  if (!mod._sk_load_pictures()) fail(mod.UTF8ToString(mod._sk_error()));
  $("loading").style.display = "none";
  // The language kept from the last visit, else the browser's; a link's own comes after.
  mod.ccall("sk_set_locale", null, ["string"],
            [storedSettings().language || (navigator.languages || [])[0] || navigator.language || ""]);
  // The link's values, each read by the module's option parser; what it could not use is said.
  const notes = mod.UTF8ToString(mod.ccall("sk_link", "number", ["string"], [location.search]));
  if (notes) showNote(notes);
  $("note-close").onclick = () => { $("note").style.display = "none"; };
  $("note-drop").onclick = () => makeRoom().catch(() => { /* no storage: the download stays */ });
  if (hintsDone) mod._sk_set_hints(0);
  mod._sk_set_touch(state.touch ? 1 : 0);
  relabel(true);
  for (const b of document.querySelectorAll("#card button[data-difficulty]"))
    b.onclick = () => { startAudio(); newMatch(b.dataset.difficulty); };
  // Every link-like control (the card's, the bar's, the end box's) is reached by the keyboard
  // too: Tab to it, then Enter or Space, which go to it and not to the game.
  for (const el of document.querySelectorAll("a, label")) {
    if (!el.hasAttribute("href")) el.tabIndex = 0;
    if (!el.hasAttribute("href")) el.setAttribute("role", "button");
    el.addEventListener("keydown", (e) => {
      if (e.key !== "Enter" && e.key !== " ") return;
      e.preventDefault();
      e.stopPropagation();
      el.click();
    });
  }
  $("card-language").onclick = () => { mod._sk_next_language(); relabel(true); helpText(); };
  const helpText = () => { $("card-help-text").textContent = mod.UTF8ToString(mod._sk_help(mod._sk_language())); };
  $("card-help").onclick = () => {
    helpText();
    const shown = $("card-help-text").style.display !== "none";
    $("card-help-text").style.display = shown ? "none" : "";
  };
  const c = state.canvas;
  c.addEventListener("touchstart", touch(0), { passive: false });
  c.addEventListener("touchmove", touch(1), { passive: false });
  c.addEventListener("touchend", touch(2), { passive: false });
  c.addEventListener("touchcancel", touch(3), { passive: false });
  for (const b of document.querySelectorAll("#pad button[data-key]")) b.onclick = () => padKey(b);
  $("box").onclick = () => { if (state.mode === "play") $("box").classList.toggle("on", state.mod._sk_touch_box(1) === 1); };
  $("deselect").onclick = () => { if (state.mode === "play") state.mod._sk_touch_deselect(); };
  c.addEventListener("mousedown", mouse("down"));
  c.addEventListener("mouseup", mouse("up"));
  c.addEventListener("mousemove", mouse("move"));
  // The pointer gone from the game with no button held: it rests at no edge (the view would
  // scroll on).
  c.addEventListener("mouseleave", (e) => {
    if (state.mode === "play" && e.buttons === 0) state.mod._sk_mouse_move(-1, -1);
  });
  c.addEventListener("contextmenu", (e) => e.preventDefault());
  window.addEventListener("keydown", keydown);
  window.addEventListener("resize", fit);
  // A phone turned: fitted again once the browser has laid the page out at its new size.
  if (screen.orientation) screen.orientation.addEventListener("change", () => requestAnimationFrame(fit));
  matchMedia("(pointer: coarse)").addEventListener("change", (e) => { if (e.matches) useTouch(true); });
  window.addEventListener("keyup", (e) => {
    state.alt = e.altKey;
    if (state.mode === "play") state.mod.ccall("sk_keyup", null, ["string", "string"], [e.key, e.code]);
  });
  // A key held when the page loses the keyboard is never let go by the browser: let go of the
  // arrows then, so that the view stops.
  window.addEventListener("blur", () => {
    if (state.mode !== "play") return;
    for (const k of ["ArrowLeft", "ArrowUp", "ArrowRight", "ArrowDown"])
      state.mod.ccall("sk_keyup", null, ["string", "string"], [k, k]);
  });
  // After a room's match (played or watched), the next begins at the start card, where a friend
  // is played again or a level chosen.
  $("again").onclick = () => {
    if (!state.room) return newMatch();
    closeRoom();
    addressRoom("");
    $("overlay").style.display = "none";
    showCard();
  };
  roomButtons();
  // Leaving the page ends the match there: its recording is kept like any other.
  window.addEventListener("pagehide", () => {
    if (state.mode !== "play") return;
    state.leaving = true;  // what is written from now on (the tab hidden after it, say) is left
    state.mod._sk_finish();
    // Whole, with its end line, in one write that asks for no answer: kept for good at the next
    // visit if not now.
    writeRunning().catch(() => { /* the last write before it stays */ });
  });
  // A running match asks before the page is left (its recording is kept either way); a room's
  // match over or left asks no more.
  window.addEventListener("beforeunload", (e) => {
    if (state.mode === "play" && !state.mod._sk_closed() && !(state.room && state.room.done)) {
      e.preventDefault();
      e.returnValue = "";
    }
  });
  $("download").onclick = () => downloadLink($("download"), recordingText());
  // A bar's control clicked or tapped (not pressed from the keyboard) hands the keys back to the
  // game, unless it opened a box.
  $("bar").addEventListener("click", (e) => {
    if (e.detail > 0 && (state.mode === "play" || state.mode === "watch")) state.canvas.focus({ preventScroll: true });
  });
  $("saved").onclick = $("card-saved").onclick = () => openSaved();
  $("close").onclick = () => closeSaved();
  // The full screen from the bar, the end box and the start card (where a phone's thumb is first).
  groupButtons();
  $("fullscreen").onclick = $("fullscreen-box").onclick = $("card-fullscreen").onclick =
    $("fullscreen-pad").onclick = () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else document.documentElement.requestFullscreen().catch(() => { /* refused: stays as it is */ });
  };
  if (!document.fullscreenEnabled)
    for (const id of ["fullscreen", "fullscreen-box", "card-fullscreen", "fullscreen-pad"]) $(id).style.display = "none";
  // A hidden tab stops the clock; back, the match shows as paused until the person resumes it.
  document.addEventListener("visibilitychange", () => {
    if (document.hidden && state.mode === "play") keepGrowing();
    // A room's match goes on for the others: a hidden tab catches up when it is back.
    if (document.hidden && state.mode === "play" && !state.room && !state.mod._sk_paused()) state.mod._sk_pause_key();
  });
  $("open").onchange = $("open-box").onchange = $("open-card").onchange = async (e) => {
    const f = e.target.files[0];
    if (f) watch(await f.text(), f.name);
    e.target.value = "";
  };
  // A link that names the match (?seed=N, &difficulty=easy) starts it at once, one that names a
  // room (?join=CODE) joins it, or watches it (?watch=CODE); otherwise the card.
  const roomNamed = params.has("join") || params.has("watch");
  const joined = roomNamed ? linkedRoom(location.href) : null;
  if (joined) openRoom(false, joined.code, joined.watch);
  else if (roomNamed) { showJoinBox(); $("join-link").value = location.href; joinPasted(); }
  else if (direct) newMatch(mod.UTF8ToString(mod._sk_link_difficulty()) || "normal");
  else showCard();
  // What another page left behind is kept now, and looked for again while this one is open (a
  // page killed with its match running lets go of its lock, and the match is kept at once).
  // One look at a time.
  let leftRun = Promise.resolve();
  const keepLeft = () => {
    leftRun = leftRun.then(keepLeftMatches).catch(() => { /* no storage: nothing was left there */ });
  };
  keepLeft();
  setInterval(keepLeft, ORPHAN_MS / 2);
  frame(performance.now());  // the first frame now, the next ones at the display's pace
  // The icon and the manifest (installable), once the game is up.
  document.querySelector("link[rel=icon]").href = "skirmish.png";
  const manifest = document.createElement("link");
  Object.assign(manifest, { rel: "manifest", href: "skirmish.webmanifest" });
  document.head.append(manifest);
  // Kept for offline play once the first frame is up, so that keeping it never slows the start.
  if ("serviceWorker" in navigator)
    setTimeout(() => navigator.serviceWorker.register("sw.js").catch(() => { /* online only */ }), 1000);
}

// Whatever stopped the start is said on the page, not only in the console.
function showFailure(e) {
  const loading = $("loading");
  loading.style.display = "flex";
  if (loading.textContent !== e.message) {
    const lang = state.mod ? state.mod._sk_language() : -1;
    loading.textContent = lang >= 0 ? `${PAGE_TEXTS.pageCannotStart[lang]}${e.message}`
      : PAGE_TEXTS.pageCannotStart.map((w) => w + e.message).join(" / ");
  }
}

start().catch(showFailure);
