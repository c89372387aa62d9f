#!/usr/bin/env python3
"""The match server from outside, as a browser and a rogue peer would see it.

    python3 tests/server_test.py --server build/test/skirmish-server --assets build/test/assets
                                 --load build/test/bench/skirmish_load

Starts skirmish-server on 127.0.0.1 with a port the system gives (read from its first line) and
a small site of its own in a temporary folder, and stops it by closing its standard input (a
second one by SIGTERM). Checks the page's files (a file, gzip, ETag and 304, HEAD, 404, a folder's
slash, nothing outside the folder), the WebSocket at /ws (the handshake, a wrong code, a first
message that is no room's, an oversized message, a binary one, too many a second), a thousand
connections that never speak closed while a new one is answered, and a room of two raw clients:
created, joined, started, its turns, a third refused, a hash that differs written as evidence,
and its recording written when its people leave. Then, on a server of their own, strangers send
malformed, oversized and out-of-order messages, commands for another's seat, 10,000 messages a
second, guessed codes and a thousand silent connections while a room of two reference players
(skirmish_load, --load) plays beside them: each is refused or closed with its reason, and the room
plays every turn, its hashes agreeing and its recording the same bytes on both clients and the
server; how many, how soon refused and the room's turns meanwhile are printed. Every wait is for
a line, a message or a close, with a generous deadline."""
import argparse
import base64
import gzip
import hashlib
import http.client
import json
import os
import queue
import re
import resource
import selectors
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

DEADLINE = 60  # seconds any one wait may take on a busy machine
MAX_MESSAGE = 64 * 1024
GUID = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11"

failures = []
passed = 0


def check(ok, what):
    global passed
    if ok:
        passed += 1
    else:
        failures.append(what)
        print(f"FAILED: {what}", flush=True)
    return ok


class Server:
    """skirmish-server on a port the system gives; its lines as they come."""

    def __init__(self, binary, assets, site, matches, extra=()):
        self.proc = subprocess.Popen(
            [binary, "--port", "0", "--site", site, "--matches", matches, "--assets", assets,
             "--stop-with-stdin", *extra],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        first = self.line()
        m = re.fullmatch(r"serving http://127\.0\.0\.1:(\d+)/", first or "")
        if not m:
            raise SystemExit(f"the server's first line: {first!r}; {self.proc.stderr.read()!r}")
        self.port = int(m.group(1))

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def line(self):
        try:
            return self.lines.get(timeout=DEADLINE)
        except queue.Empty:
            return None

    def wait_line(self, pattern):
        """The first line from now on that matches, or None."""
        while True:
            line = self.line()
            if line is None:
                return None
            m = re.fullmatch(pattern, line)
            if m:
                return m

    def stop(self):
        self.proc.stdin.close()
        try:
            return self.proc.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            return None


# ---- a WebSocket client of the least RFC 6455 needs: frames masked, one frame a message


class WebSocket:
    def __init__(self, port, path="/ws", host="127.0.0.1"):
        self.sock = socket.create_connection((host, port), timeout=DEADLINE)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\n"
                           "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                           f"Sec-WebSocket-Key: {key}\r\nSec-WebSocket-Version: 13\r\n\r\n").encode())
        self.buf = b""
        while b"\r\n\r\n" not in self.buf:
            got = self.sock.recv(4096)
            if not got:
                break
            self.buf += got
        head, _, self.buf = self.buf.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        self.status = lines[0]
        headers = {k.strip().lower(): v.strip() for k, _, v in (l.partition(":") for l in lines[1:])}
        want = base64.b64encode(hashlib.sha1((key + GUID).encode()).digest()).decode()
        self.accepted = " 101 " in self.status + " " and headers.get("sec-websocket-accept") == want

    def send(self, payload, opcode=1):
        data = payload.encode() if isinstance(payload, str) else payload
        n = len(data)
        head = bytes([0x80 | opcode])
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def _take(self, n):
        while len(self.buf) < n:
            got = self.sock.recv(65536)
            if not got:
                raise EOFError
            self.buf += got
        out, self.buf = self.buf[:n], self.buf[n:]
        return out

    def recv(self):
        """("text", str), ("close", code, reason) or ("eof",): pings are answered on the way."""
        try:
            while True:
                b0, b1 = self._take(2)
                n = b1 & 0x7F
                if n == 126:
                    n = struct.unpack(">H", self._take(2))[0]
                elif n == 127:
                    n = struct.unpack(">Q", self._take(8))[0]
                data = self._take(n)
                opcode = b0 & 0x0F
                if opcode == 9:
                    self.send(data, 10)
                elif opcode == 1:
                    return ("text", data.decode())
                elif opcode == 8:
                    code = struct.unpack(">H", data[:2])[0] if len(data) >= 2 else None
                    return ("close", code, data[2:].decode(errors="replace"))
        except (EOFError, OSError):  # a reset, a broken pipe for the pong, a timeout
            return ("eof",)

    def text(self):
        got = self.recv()
        return got[1] if got[0] == "text" else None

    def closed(self):
        """Reads until the server closes: the close frame's code and reason, or None at EOF."""
        while True:
            got = self.recv()
            if got[0] == "close":
                return got[1], got[2]
            if got[0] == "eof":
                return None

    def close(self):
        self.sock.close()


def refused_and_closed(ws, reason_pattern):
    said = ws.text()
    return (said is not None and re.fullmatch("refused " + reason_pattern, said) is not None
            and ws.closed() is not None), said


# ---- the page's files


def make_site(root):
    site = os.path.join(root, "site")
    os.makedirs(os.path.join(site, "pictures"))
    files = {
        "index.html": b"<!doctype html><title>Skirmish</title>" + b"<p>hello</p>\n" * 200,
        "skirmish.js": b"console.log('skirmish');\n" * 300,
        "skirmish.wasm": b"\0asm\1\0\0\0" + bytes(4000),
        "noise.bin": os.urandom(3000),  # packs to more than it is: sent as it is
        "pictures/index.html": b"<p>the pictures</p>\n",
    }
    for name, body in files.items():
        with open(os.path.join(site, name), "wb") as f:
            f.write(body)
    with open(os.path.join(root, "secret.txt"), "w") as f:
        f.write("not the site's\n")
    os.symlink(os.path.join(root, "secret.txt"), os.path.join(site, "out.txt"))
    os.symlink(root, os.path.join(site, "up"))
    return site, files


def request(port, method, target, headers=None):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=DEADLINE)
    c.putrequest(method, target, skip_accept_encoding=True)
    for k, v in (headers or {}).items():
        c.putheader(k, v)
    c.endheaders()
    r = c.getresponse()
    body = r.read()
    c.close()
    return r, body


def check_site(port, site, files):
    r, body = request(port, "GET", "/")
    check(r.status == 200 and body == files["index.html"] and
          r.getheader("Content-Type", "").startswith("text/html") and
          r.getheader("Cache-Control") == "no-cache" and r.getheader("ETag"),
          f"/ is index.html with its type, no-cache and a tag: {r.status} {r.getheaders()}")
    for name, kind in (("skirmish.js", "text/javascript"), ("skirmish.wasm", "application/wasm")):
        r, body = request(port, "GET", "/" + name, {"Accept-Encoding": "gzip, deflate"})
        check(r.status == 200 and r.getheader("Content-Encoding") == "gzip" and
              r.getheader("Content-Type", "").startswith(kind) and
              len(body) < len(files[name]) and gzip.decompress(body) == files[name] and
              int(r.getheader("Content-Length")) == len(body),
              f"{name} packed with gzip for a client that takes it: {r.status} {r.getheaders()}")
    r, body = request(port, "GET", "/skirmish.js")
    check(r.status == 200 and r.getheader("Content-Encoding") is None and body == files["skirmish.js"],
          f"skirmish.js as it is for a client that takes no gzip: {r.getheaders()}")
    r, body = request(port, "GET", "/noise.bin", {"Accept-Encoding": "gzip"})
    check(r.status == 200 and r.getheader("Content-Encoding") is None and body == files["noise.bin"],
          f"a file gzip would not shrink is sent as it is: {r.getheaders()}")

    r, _ = request(port, "GET", "/skirmish.js")
    tag = r.getheader("ETag")
    r, body = request(port, "GET", "/skirmish.js", {"If-None-Match": tag})
    check(r.status == 304 and body == b"" and r.getheader("ETag") == tag,
          f"an unchanged file with its tag: 304 and no body: {r.status} {body[:40]!r}")
    r, _ = request(port, "GET", "/skirmish.js", {"If-None-Match": '"other", ' + tag})
    check(r.status == 304, f"its tag among others: 304, not {r.status}")
    with open(os.path.join(site, "skirmish.js"), "ab") as f:
        f.write(b"// changed\n")
    r, body = request(port, "GET", "/skirmish.js", {"If-None-Match": tag})
    check(r.status == 200 and r.getheader("ETag") != tag and body.endswith(b"// changed\n"),
          f"a changed file under its old tag: 200 with the new bytes and tag: {r.status}")

    r, body = request(port, "HEAD", "/index.html")
    check(r.status == 200 and body == b"" and
          int(r.getheader("Content-Length")) == len(files["index.html"]),
          f"HEAD: the headers of GET and no body: {r.status} {r.getheaders()}")
    r, _ = request(port, "POST", "/index.html")
    check(r.status == 405 and "GET" in r.getheader("Allow", ""), f"POST refused: {r.status}")
    r, _ = request(port, "GET", "/nothing.html")
    check(r.status == 404, f"a missing file: 404, not {r.status}")
    r, _ = request(port, "GET", "/pictures")
    check(r.status == 301 and r.getheader("Location") == "/pictures/",
          f"a folder without its slash: 301 to it: {r.status} {r.getheader('Location')}")
    r, body = request(port, "GET", "/pictures/")
    check(r.status == 200 and body == files["pictures/index.html"], f"a folder's index: {r.status}")

    # Nothing outside the folder, however it is asked for.
    for target in ("/../secret.txt", "/pictures/../../secret.txt", "/%2e%2e/secret.txt",
                   "/..%2fsecret.txt", "//etc/passwd", "/out.txt", "/up/secret.txt",
                   "http://127.0.0.1/../secret.txt"):
        r, body = request(port, "GET", target)
        check(r.status in (400, 403, 404) and b"not the site's" not in body and b"root:" not in body,
              f"{target}: refused, not {r.status} {body[:40]!r}")


# ---- the WebSocket and its limits


def check_websocket(port):
    ws = WebSocket(port)
    check(ws.accepted, f"the handshake at /ws: {ws.status}")
    ws.send("join 0123456789abcdef alice")
    ok, said = refused_and_closed(ws, "no such room")
    check(ok, f"a join with a code no room has: refused and closed: {said!r}")
    for first in ("hello", "join nothing alice", "create 1,1 normal", "create 9,9 normal bob",
                  "create 1,1 normal " + "x" * 40, "cmd 10 walk 0 1 1 1"):
        ws = WebSocket(port)
        ws.send(first)
        ok, said = refused_and_closed(ws, ".+")
        check(ok, f"first message {first[:40]!r}: refused and closed: {said!r}")

    ws = WebSocket(port, "/other")
    check(not ws.accepted and " 404 " in ws.status + " ", f"a WebSocket elsewhere: {ws.status}")

    ws = WebSocket(port)
    ws.send("x" * (MAX_MESSAGE + 1))
    check(ws.closed() == (1009, ""), "a message over 64 KB: closed as too big (1009)")
    ws = WebSocket(port)
    ws.send(b"join 0123456789abcdef alice", opcode=2)
    ok, said = refused_and_closed(ws, ".*binary.*")
    check(ok, f"a binary message: refused and closed: {said!r}")


def silent_connections(port, n=1000):
    """n connections that never speak, every other one upgraded to a WebSocket first."""
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4096), hard))
    return [WebSocket(port).sock if k % 2 else
            socket.create_connection(("127.0.0.1", port), timeout=DEADLINE) for k in range(n)]


def closed_by_server(socks, since):
    """Waits (up to the deadline) for the server to close each: the seconds from `since` to each
    close seen."""
    sel = selectors.DefaultSelector()
    for s in socks:
        s.setblocking(False)
        sel.register(s, selectors.EVENT_READ)
    closes = []
    end = time.monotonic() + DEADLINE
    while len(closes) < len(socks) and time.monotonic() < end:
        for key, _ in sel.select(timeout=max(0.0, end - time.monotonic())):
            try:
                got = key.fileobj.recv(65536)
            except (ConnectionResetError, BlockingIOError):
                got = b""
            if not got:
                sel.unregister(key.fileobj)
                key.fileobj.close()
                closes.append(time.monotonic() - since)
    return closes


def check_silent(port, server):
    """A thousand connections that never speak are closed; meanwhile a new one is answered."""
    opened = time.monotonic()
    quiet = silent_connections(port)
    r, _ = request(port, "GET", "/")
    check(r.status == 200, f"a page while a thousand are silent: {r.status}")
    ws = WebSocket(port)
    ws.send("join 0123456789abcdef alice")
    check(refused_and_closed(ws, "no such room")[0], "a WebSocket while a thousand are silent")
    open_ = len(quiet) - len(closed_by_server(quiet, opened))
    check(open_ == 0, f"a thousand silent connections closed by the server: {open_} still open")
    r, _ = request(port, "GET", "/")
    check(r.status == 200, f"a page after them: {r.status}")


# ---- a room of two


def check_room(port, server, matches):
    alice = WebSocket(port)
    alice.send("create 1,1 normal alice")
    seated = alice.text() or ""
    m = re.fullmatch(r"room ([0-9a-f]{16}) 0", seated)
    if not check(m, f"create: the creator is player 0 of a room: {seated!r}"):
        return
    code = m.group(1)
    check(alice.text() == "waiting 1", "the creator waits for player 1")
    check(server.wait_line(rf"room {code} created by alice: 1,1 normal") is not None,
          "the server tells the room's making")

    bob = WebSocket(port)
    bob.send(f"join {code} bob")
    check(bob.text() == f"room {code} 1", "join: the joiner is player 1")
    starts = [alice.text() or "", bob.text() or ""]
    check(starts[0] == starts[1] and starts[0].startswith("start\n") and "rules 6" in starts[0],
          f"both are told the start with the same header: {starts[0][:80]!r}")
    check(server.wait_line(rf"room {code} started") is not None, "the server tells the start")

    carol = WebSocket(port)
    carol.send(f"join {code} carol")
    ok, said = refused_and_closed(carol, ".*")
    check(ok, f"a third in a room of two: refused and closed: {said!r}")

    # The turns come on their own, every one in order, to both.
    for who, ws in (("alice", alice), ("bob", bob)):
        turns = [ws.text() for _ in range(3)]
        check(turns == ["turn 0", "turn 1", "turn 2"], f"{who}'s first turns, empty: {turns}")

    # Bob's hash of turn 0 is wrong: he alone is told, and the referee's world there is kept.
    bob.send("hash 0 0123456789abcdef")
    said = bob.text()
    while said and said.startswith("turn "):
        said = bob.text()
    check(said is not None and said.startswith("desync 10 "), f"bob told of his desync: {said!r}")
    told = server.wait_line(rf"room {code}: the referee's world at tick 10 is in ([^ ]+)")
    if check(told is not None, "the server writes the referee's world at the desync"):
        with open(told.group(1)) as f:
            view = json.load(f)
        check(view.get("tick") == 10 and told.group(1) ==
              os.path.join(matches, f"{code}-desync-10.json"),
              f"the referee's view at tick 10 in MATCHES/CODE-desync-10.json: {view.get('tick')}")

    # Alice walks her workers, then her hash of the turn before the one they walk in is wrong:
    # the referee's world at the end of that turn is kept, without the walk that starts then.
    mine = [u["id"] for u in view.get("units", []) if u.get("side") == 0] if told else []
    last = 0
    said = alice.text()
    while said and said.startswith("turn "):
        last = int(said.split()[1])
        if last >= 3:
            break
        said = alice.text()
    walk = "walk 0 600 600 " + " ".join(map(str, mine))
    alice.send(f"cmd {(last + 2) * 10} {walk}")
    ran = None
    while ran is None:
        said = alice.text()
        if said is None:
            break
        lines = said.split("\n")
        m = re.fullmatch(r"turn (\d+)", lines[0])
        if m and lines[1:] == [f"{int(m.group(1)) * 10} {walk}"]:
            ran = int(m.group(1))
    if check(mine and ran is not None and ran >= last + 2,
             f"alice's walk runs in a turn of its own: {mine} {ran}"):
        alice.send(f"hash {ran - 1} 0000000000000000")
        told = server.wait_line(rf"room {code}: the referee's world at tick {ran * 10} is in ([^ ]+)")
        check(told is not None, f"the referee's world at tick {ran * 10}, the hash it had there")

    # Too many a second: bob's late hashes change nothing in the room, but 400 at once are
    # refused after the first 200.
    frame = b"".join(bytes([0x81, 0x80 | 23]) + b"\0\0\0\0" + b"hash 0 0123456789abcdef"
                     for _ in range(400))
    try:
        bob.sock.sendall(frame)
    except OSError:
        pass
    said = bob.text()
    while said and (said.startswith("turn ") or said.startswith("desync ")):
        said = bob.text()
    check(said == "refused more than 200 messages a second",
          f"400 messages at once: refused: {said!r}")
    bob.close()
    alice.close()
    check(server.wait_line(rf"room {code} ended: everyone left") is not None,
          "the room ends when everyone has left")
    path = os.path.join(matches, code + ".txt")
    header = starts[0][len("start\n"):]
    with open(path) as f:
        recording = f.read()
    check(recording.startswith(header + "\n") and f"\n{ran * 10} {walk}\n" in recording,
          f"the room's recording: its header and alice's walk: {recording[:200]!r}")
    # A room gone is refused by why: its match over, or closed before its start.
    carol = WebSocket(port)
    carol.send("create 1,1 normal carol")
    m = re.fullmatch(r"room ([0-9a-f]{16}) 0", carol.text() or "")
    check(m, "a second room made")
    carol.close()
    closed = m.group(1) if m else "0" * 16
    check(server.wait_line(rf"room {closed} closed: nobody waits in it") is not None,
          "the room nobody waits in closes")
    for first, reason in ((f"join {code} eve", "the room's match is over"),
                          (f"watch {code}", "the room's match is over"),
                          (f"join {closed} eve", "the room closed before its match began"),
                          (f"watch {closed}", "the room closed before its match began")):
        ws = WebSocket(port)
        ws.send(first)
        ok, said = refused_and_closed(ws, re.escape(reason))
        check(ok, f"{first}: refused as {reason!r}: {said!r}")


# ---- bad input beside a room that plays


def spread(seconds):
    """Median and largest of some durations, in milliseconds, as text."""
    if not seconds:
        return "none"
    s = sorted(seconds)
    return f"median {s[len(s) // 2] * 1000:.1f} ms, max {s[-1] * 1000:.1f} ms"


# What a room says to its seats as it goes, which a refusal may come after.
NEWS = ("turn ", "left ", "back ", "desync ", "waiting")


def timed_refusal(ws, payload, reason_pattern, opcode=1):
    """Sends, and waits for the refusal and the close: (refused so, what was said, seconds)."""
    began = time.monotonic()
    ws.send(payload, opcode)
    said = ws.text()
    while said is not None and said.startswith(NEWS):
        said = ws.text()
    ok = (said is not None and re.fullmatch("refused " + reason_pattern, said) is not None and
          ws.closed() is not None)
    ws.close()
    return ok, said, time.monotonic() - began


def attackers(port):
    """A started room of two raw clients, player 0 and player 1: (ws0, ws1, code)."""
    a = WebSocket(port)
    a.send("create 1,1 normal mallory")
    m = re.fullmatch(r"room ([0-9a-f]{16}) 0", a.text() or "")
    a.text()  # waiting 1
    b = WebSocket(port)
    b.send(f"join {m.group(1) if m else '0' * 16} trudy")
    b.text()  # room CODE 1
    for ws in (a, b):
        said = ws.text() or ""
        if not said.startswith("start\n"):
            raise SystemExit(f"a room of two attackers did not start: {said!r}")
        while said is not None and not said.startswith("turn 0"):  # its first turn closed
            said = ws.text()
    return a, b, m.group(1)


def check_under_attack(args, site, root):
    """A room of two reference players (skirmish_load) plays on one server while others send it
    what they should not: each is refused or closed with a reason, and the room plays to its end,
    its hashes agreeing and its recording the same bytes on both clients and the server. The
    figures (how many, how soon refused, the room's turns meanwhile) are printed."""
    matches, clock = os.path.join(root, "attacked"), os.path.join(root, "attacked-clock.log")
    server = Server(args.server, args.assets, site, matches,
                    ("--ticks", "4000", "--clock-log", clock))
    port = server.port
    figures = os.path.join(root, "alongside.json")
    load = subprocess.Popen(
        [args.load, "--link", f"http://127.0.0.1:{port}/", "--clock-log", clock, "--rooms", "1",
         "--threads", "1", "--net-threads", "1", "--server-pid", str(server.proc.pid),
         "--matches", matches, "--assets", args.assets, "--json", figures, "--give-up", "600"],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        started = server.wait_line(r"room ([0-9a-f]{16}) started")
        if not check(started is not None, "the room of two reference players starts"):
            return
        playing = started.group(1)
        said = {}  # what: (count, refused so, seconds each)

        def tally(what, ok, seconds):
            n, good, times = said.get(what, (0, 0, []))
            said[what] = (n + 1, good + bool(ok), times + [seconds])

        # Malformed first messages, fifty of each.
        for first in ("", " ", "hello", "create", "create 1,1 normal", "create 1,1 normal a b",
                      "create 5,0 normal eve", "create 1,1 normal \u00e9ve", "join",
                      "join 0123456789ABCDEF eve", "join " + "g" * 16 + " eve", "hash 0 0",
                      "cmd 0 walk 0 400 300 1", "\x00\x01\x02", "turn 1"):
            for _ in range(50):
                ok, _, t = timed_refusal(WebSocket(port), first, ".+")
                tally("a malformed first message", ok, t)
        # Malformed and out-of-order messages from a seat, each row in a room of its own.
        rows = [
            ("a malformed message from a seat", "cmd ten walk 0 400 300 1", "not a tick.*"),
            ("a malformed message from a seat", "cmd 40 walk 0 400\t300 1", ".*control.*"),
            ("a malformed message from a seat", "cmd 40 fly 0 1 2", ".*fly.*"),
            ("a malformed message from a seat", "hash 0 XYZ", "not a hash.*"),
            ("a malformed message from a seat", "turn 3", "no message \"turn\""),
            ("a malformed message from a seat", "cmd 40 walk 0 1 1 1\ncmd 40 walk 0 1 1 1",
             ".*one line"),
            ("an out-of-order message", "hash 5000 0123456789abcdef", ".*not closed yet"),
            ("an out-of-order message", "cmd 900000 walk 0 400 300 1", ".*turns ahead.*"),
            ("an out-of-order message", "create 1,1 normal eve", ".*has a seat.*already"),
            ("an out-of-order message", "join 0123456789abcdef eve", ".*has a seat.*already"),
        ]
        for what, payload, reason in rows:
            a, b, _ = attackers(port)
            ok, text, t = timed_refusal(a, payload, reason)
            check(ok, f"{what}: {payload[:40]!r} refused and closed: {text!r}")
            tally(what, ok, t)
            b.close()
        # Before the start: a command or a hash is out of order too.
        for payload, reason in (("hash 0 0123456789abcdef", "a hash before the start"),
                                ("cmd 0 walk 0 400 300 1", "a command before the start")):
            ws = WebSocket(port)
            ws.send("create 1,1 normal eve")
            ws.text(), ws.text()
            ok, text, t = timed_refusal(ws, payload, reason)
            check(ok, f"{payload!r} before the start: refused: {text!r}")
            tally("an out-of-order message", ok, t)
        # For another's seat or side: each player naming the other.
        for seat, payload in ((1, "cmd 40 walk 0 400 300 1"), (0, "cmd 40 train 1 5 kozkatona")):
            pair = attackers(port)
            ok, text, t = timed_refusal(pair[seat], payload,
                                        f"a command of player {1 - seat} from player {seat}")
            check(ok, f"player {seat} giving player {1 - seat}'s command: refused: {text!r}")
            tally("a command for another's seat", ok, t)
            pair[1 - seat].close()
        # Oversized, before a seat and from one.
        for seated in (False, True):
            ws = attackers(port)[0] if seated else WebSocket(port)
            began = time.monotonic()
            ws.send("cmd 40 walk 0 400 300 " + "1 " * (MAX_MESSAGE // 2 + 1))
            closed = ws.closed()
            check(closed is not None and closed[0] == 1009,
                  f"an oversized message ({'seated' if seated else 'first'}): closed as too big: {closed}")
            tally("an oversized message", closed is not None and closed[0] == 1009,
                  time.monotonic() - began)
            ws.close()
        # Ten thousand messages a second from one seat: a hundred every 10 ms until refused.
        a, b, _ = attackers(port)
        frame = b"".join(bytes([0x81, 0x80 | 23]) + b"\0\0\0\0" + b"hash 0 0123456789abcdef"
                         for _ in range(100))
        began, sent = time.monotonic(), 0
        a.sock.settimeout(0.01)
        refusal = None
        while sent < 10000 and refusal is None:
            try:
                a.sock.sendall(frame)
                sent += 100
            except OSError:
                break
            try:
                got = a.sock.recv(65536)
                a.buf += got
                if b"refused more than" in a.buf or not got:
                    refusal = time.monotonic() - began
            except socket.timeout:
                pass
            time.sleep(max(0.0, began + sent / 10000 - time.monotonic()))
        a.sock.settimeout(DEADLINE)
        text = a.text()
        while text and text.startswith(NEWS):
            text = a.text()
        check(text == "refused more than 200 messages a second",
              f"10,000 messages a second: refused: {text!r} after {sent} sent")
        tally("10,000 messages a second", text == "refused more than 200 messages a second",
              refusal or time.monotonic() - began)
        flood_sent = sent
        a.close()
        b.close()
        # Wrong and guessed codes: a thousand guesses, and the playing room's own code (full).
        for _ in range(1000):
            ok, _, t = timed_refusal(WebSocket(port), f"join {os.urandom(8).hex()} eve",
                                     "no such room")
            tally("a guessed code", ok, t)
        ok, text, t = timed_refusal(WebSocket(port), f"join {playing} eve", ".*no seat is empty")
        check(ok, f"a join of the playing room, both seats taken: refused: {text!r}")
        tally("a join of a full room", ok, t)
        # A thousand connections that never speak, closed by the server.
        opened = time.monotonic()
        closes = closed_by_server(silent_connections(port), opened)
        check(len(closes) == 1000, f"1,000 silent connections closed by the server: {len(closes)}")
        said["a silent connection"] = (1000, len(closes), closes)
        attacks_over = time.monotonic()
        for what, (n, good, times) in said.items():
            check(good == n, f"{what}: {good} of {n} refused or closed")
            print(f"  {what}: {n}, {good} refused or closed, after {spread(times)}", flush=True)
        print(f"  the flood: {flood_sent} messages sent before its refusal came", flush=True)

        # The room played on: every turn, the same hashes, the same recording everywhere.
        out, _ = load.communicate(timeout=600)
        ended = time.monotonic()
        check(load.returncode == 0, f"the room of two played to its end beside it all:\n{out}")
        print("  the room of two beside them:\n" + "".join("    " + l + "\n" for l in out.splitlines()),
              flush=True)
        if ended < attacks_over:
            print("  (NOTE: the room ended before the attacks did)")
        with open(figures) as f:
            got = json.load(f)
        check(got["failed"] == 0 and got["turns"] == got["turns_run"] > 0 and
              got["recordings_differ"] == 0 and got["desyncs"] == 0 and got["server_differed"] == 0,
              f"every turn reached both its clients, no desync, one recording: {got}")
    finally:
        if load.poll() is None:
            load.kill()
            load.wait()
        status = server.stop()
    check(status == 0, f"the attacked server stops with status 0: {status}")
    err = server.proc.stderr.read()
    check(err == "", f"nothing on the attacked server's standard error: {err!r}")


def check_sigterm(args, site, matches):
    server = Server(args.server, args.assets, site, matches)
    server.proc.send_signal(signal.SIGTERM)
    try:
        status = server.proc.wait(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        server.proc.kill()
        status = None
    check(status == 0, f"SIGTERM stops the server with status 0, not {status}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--server", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--load", required=True, help="skirmish_load, the room that plays beside bad input")
    a = ap.parse_args()
    a.server, a.assets, a.load = (os.path.abspath(a.server), os.path.abspath(a.assets),
                                  os.path.abspath(a.load))
    with tempfile.TemporaryDirectory(prefix="server-test-") as root:
        site, files = make_site(root)
        matches = os.path.join(root, "matches")
        server = Server(a.server, a.assets, site, matches)
        try:
            for name, run in (("the page's files", lambda: check_site(server.port, site, files)),
                              ("the WebSocket", lambda: check_websocket(server.port)),
                              ("a room of two", lambda: check_room(server.port, server, matches)),
                              ("silent connections", lambda: check_silent(server.port, server))):
                print(f"-- {name}", flush=True)
                run()
        finally:
            status = server.stop()
        check(status == 0, f"closing its standard input stops the server with status 0: {status}")
        err = server.proc.stderr.read()
        check(err == "", f"nothing on the server's standard error: {err!r}")
        check_sigterm(a, site, matches)
        print("-- bad input beside a room of two that plays", flush=True)
        check_under_attack(a, site, root)
    print(f"server: {passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
