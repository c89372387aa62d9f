#!/usr/bin/env python3
"""Rooms of the match server played by the runner, over real connections on 127.0.0.1.

    python3 tests/client_test.py --sim build/test/skirmish-sim --server build/test/skirmish-server
                                 --assets build/test/assets [--ticks 6000] [--out DIR]

A server on a port the system gives; one runner makes a room (its first line the room's link),
a second joins it by that link, each playing its seat with the reference player, until the room
ends its match (decided, or at the server's --ticks, 60 s of play). Both must end with status 0 and the same last line (`side K won at tick T` or
`undecided at tick T`), write the same bytes with --record, the server's own recording of the
room (CODE.txt in its --matches folder) those bytes too, and the recording must replay to its
end hash. A seat whose machine draws once more than the referee's is told its desync (status 3)
while the other plays on. A seat killed mid-match (SIGKILL) takes its seat again by the same link:
it catches up, plays to the end, and its recording is the others' and the server's. In a room
made with --wait 2 --after computer a seat killed and not back has its side played by the
computer, by a command in the recording, while the other plays to the end. Watchers
(--watch), one from before the start and one late, end with the match and write the same bytes.
Then what
must fail does, each with a message: a join with a code no room has
(status 1), a link that is not one (status 2), a room whose server stops under it (status 1),
and no server at all (status 1). Every server and runner started here is stopped at the end,
whatever happened."""
import argparse
import os
import queue
import re
import subprocess
import sys
import tempfile
import threading
import time

# Generous: a busy machine is slower, never wrong. A room's match runs at the game's speed, a
# hundred ticks a second, on the server's clock.
FIRST_LINE_WAIT = 120
SERVER_WAIT = 120

started = []


class Program:
    """A program started here: its standard output line by line as it comes, its errors kept."""

    def __init__(self, args, cwd, err_path, stdin=subprocess.DEVNULL):
        self.args = args
        self.err_path = err_path
        self.err = open(err_path, "w")
        self.p = subprocess.Popen(args, cwd=cwd, stdin=stdin, stdout=subprocess.PIPE,
                                  stderr=self.err, text=True)
        started.append(self)
        self.lines = queue.Queue()
        self.said = []
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.p.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def line(self, wait):
        """The next line (None once the program's output has ended)."""
        try:
            line = self.lines.get(timeout=wait)
        except queue.Empty:
            raise self.failure(f"no line in {wait} s")
        if line is not None:
            self.said.append(line)
        return line

    def end(self, wait):
        """Its status, once it has ended, and every line it said."""
        try:
            status = self.p.wait(timeout=wait)
        except subprocess.TimeoutExpired:
            raise self.failure(f"still running after {wait} s")
        while self.line(FIRST_LINE_WAIT) is not None:
            pass
        return status

    def failure(self, why):
        return Failure(f"{self.name()}: {why}; it said {self.said!r}{self.errors()}")

    def errors(self):
        if not self.err.closed:
            self.err.flush()
        with open(self.err_path) as f:
            text = f.read().strip()
        return f", and on standard error {text!r}" if text else ""

    def name(self):
        return " ".join(os.path.basename(a) if i == 0 else a for i, a in enumerate(self.args))

    def stop(self):
        if self.p.poll() is None:
            self.p.terminate()
            try:
                # A generous deadline for its exit; a program that ignores the signal is killed.
                self.p.wait(timeout=FIRST_LINE_WAIT)
            except subprocess.TimeoutExpired:
                self.p.kill()
                self.p.wait()
        self.err.close()


class Failure(Exception):
    pass


def start_server(server, assets, out, name, ticks=None):
    matches = os.path.join(out, f"{name}-matches")
    os.makedirs(matches, exist_ok=True)
    limit = ["--ticks", str(ticks)] if ticks else []
    s = Program([server, "--port", "0", "--matches", matches, "--assets", assets,
                 "--stop-with-stdin", *limit], out, os.path.join(out, f"{name}.err"),
                stdin=subprocess.PIPE)
    first = s.line(FIRST_LINE_WAIT)
    m = re.fullmatch(r"serving (http://127\.0\.0\.1:(\d+)/)", first or "")
    if not m:
        raise Failure(f"the server's first line is {first!r}{s.errors()}")
    return s, m.group(1), matches


def run(args, cwd, wait=FIRST_LINE_WAIT):
    return subprocess.run(args, cwd=cwd, capture_output=True, text=True, timeout=wait)


def expect_refused(what, r, status, says):
    if r.returncode != status or says not in r.stderr or r.stdout:
        raise Failure(f"{what}: status {r.returncode} (not {status}), standard error "
                      f"{r.stderr!r} (without {says!r}), standard output {r.stdout!r}")
    print(f"{what}: status {status}, {r.stderr.strip()}")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def ended_alike(seats, wait):
    """Every (who, program) of a room ends with status 0 and a last line saying how the match
    ended, the same line for all: that line."""
    ends = []
    for who, p in seats:
        status = p.end(wait)
        last = p.said[-1] if p.said else ""
        if status != 0 or not re.fullmatch(r"(side [01] won|undecided) at tick \d+", last):
            raise Failure(f"{who}: status {status}, it said {p.said!r}{p.errors()}")
        ends.append(last)
    if len(set(ends)) != 1:
        raise Failure(f"the seats ended apart: {ends!r}")
    return ends[0]


def play_a_room(a, server, assets, out):
    """Two runners play a room: the same end, the same recording as the server's."""
    url = server[1]
    rec = [os.path.join(out, "created.txt"), os.path.join(out, "joined.txt")]
    for r in rec:
        if os.path.exists(r):
            os.remove(r)
    player = ["--player", "reference:1000"]
    creator = Program([a.sim, "--create", url, *player, "--record", rec[0]], assets,
                      os.path.join(out, "creator.err"))
    link = creator.line(FIRST_LINE_WAIT)
    m = re.fullmatch(re.escape(url) + r"\?join=([0-9a-f]{16})", link or "")
    if not m:
        raise Failure(f"the creator's first line is {link!r}, not its room's link"
                      f"{creator.errors()}")
    code = m.group(1)
    joiner = Program([a.sim, "--join", link, *player, "--record", rec[1]], assets,
                     os.path.join(out, "joiner.err"))
    # The match runs on the server's clock: a turn of ten ticks every 100 ms.
    match_wait = FIRST_LINE_WAIT + a.ticks // 10
    end = ended_alike((("the creator", creator), ("the joiner", joiner)), match_wait)
    mine = [read(r) for r in rec]
    if mine[0] != mine[1]:
        raise Failure(f"the seats' recordings differ: {rec[0]} and {rec[1]}")
    # Each seat's player played: its commands reached the room and ran.
    givers = set(re.findall(rb"^\d+ [a-z]+ ([01]) ", mine[0], re.M))
    if givers != {b"0", b"1"}:
        raise Failure(f"the recording {rec[0]} holds commands of players {sorted(givers)} alone")
    # The server says when the room has ended: its file is whole then.
    while not re.match(rf"room {code} ended\b", server[0].line(SERVER_WAIT) or ""):
        if server[0].p.poll() is not None:
            raise Failure(f"the server stopped: {server[0].said!r}{server[0].errors()}")
    path = os.path.join(server[2], f"{code}.txt")
    kept = read(path) if os.path.exists(path) else b""
    if kept != mine[0]:
        raise Failure(f"the server's recording {path} is not the seats' {rec[0]}")
    replay = run([a.sim, "--replay", rec[0]], assets, match_wait)
    if replay.returncode != 0 or "replay matches the recording" not in replay.stdout:
        raise Failure(f"the room's recording does not replay: {replay.stdout!r} "
                      f"{replay.stderr!r}")
    print(f"room {code}: both seats {end}, wrote the server's recording byte for byte "
          f"({len(mine[0])} bytes), and it replays")


def wait_for_line(path, pattern, program, wait):
    """The first line of the file `program` writes (read as it grows) that matches `pattern`."""
    deadline = time.monotonic() + wait
    while time.monotonic() < deadline:
        if os.path.exists(path):
            with open(path) as f:
                for line in f:
                    if re.match(pattern, line):
                        return line
        if program.p.poll() is not None:
            raise program.failure(f"ended before writing a line like {pattern!r} in {path}")
        time.sleep(0.05)
    raise program.failure(f"wrote no line like {pattern!r} in {path} in {wait} s")


def kill_seat(seat, server, code):
    """Kills a seat's program mid-match and waits for the server to say player 1 left: that line."""
    seat.p.kill()
    seat.p.wait()
    said = ""
    while not re.match(rf"room {code}: player 1 left at turn \d+", said):
        said = server[0].line(SERVER_WAIT) or ""
        if said.startswith(f"room {code} ended"):
            raise Failure(f"the room ended before its seat was killed: {said!r}")
    return said


def seat_killed_mid_match(a, server, assets, out, name, create, record):
    """A runner makes a room (`create`: its options, `record`: its recording) and a second joins
    it, killed with SIGKILL once a command of turn 100 or later has run on it: the creator, the
    room's link and code, and the server's line that the seat left."""
    url = server[1]
    times = os.path.join(out, f"{name}-killed.times")
    for r in (record, times):
        if os.path.exists(r):
            os.remove(r)
    player = ["--player", "reference:1000"]
    creator = Program([a.sim, "--create", url, *player, *create, "--record", record], assets,
                      os.path.join(out, f"{name}-creator.err"))
    link = creator.line(FIRST_LINE_WAIT)
    m = re.fullmatch(re.escape(url) + r"\?join=([0-9a-f]{16})", link or "")
    if not m:
        raise Failure(f"the creator's first line is {link!r}{creator.errors()}")
    killed = Program([a.sim, "--join", link, *player, "--times", times], assets,
                     os.path.join(out, f"{name}-killed.err"))
    wait_for_line(times, r"ran \d+ (1\d\d|[2-9]\d\d|\d{4,}) ", killed, FIRST_LINE_WAIT)
    return creator, link, m.group(1), kill_seat(killed, server, m.group(1))


def rejoin(a, server, assets, out):
    """A seat killed mid-match takes its seat again by the same link: the room's recording."""
    rec = [os.path.join(out, n) for n in ("rejoin-created.txt", "rejoin-again.txt")]
    if os.path.exists(rec[1]):
        os.remove(rec[1])
    creator, link, code, said = seat_killed_mid_match(a, server, assets, out, "rejoin", [], rec[0])
    player = ["--player", "reference:1000"]
    again = Program([a.sim, "--join", link, *player, "--record", rec[1]], assets,
                    os.path.join(out, "rejoin-again.err"))
    match_wait = FIRST_LINE_WAIT + a.ticks // 10
    end = ended_alike((("the creator", creator), ("the seat taken again", again)), match_wait)
    back = None
    while not re.match(rf"room {code} ended\b", said):
        if re.match(rf"room {code}: player 1 is back at turn \d+", said):
            back = said
        said = server[0].line(SERVER_WAIT) or ""
    if not back:
        raise Failure(f"the server never said player 1 of room {code} was back")
    mine = [read(r) for r in rec]
    kept = read(os.path.join(server[2], f"{code}.txt"))
    if not (mine[0] == mine[1] == kept):
        raise Failure(f"the recordings differ: {rec[0]}, {rec[1]} and the server's")
    replay = run([a.sim, "--replay", rec[1]], assets, match_wait)
    if replay.returncode != 0 or "replay matches the recording" not in replay.stdout:
        raise Failure(f"the rejoined recording does not replay: {replay.stdout!r} "
                      f"{replay.stderr!r}")
    print(f"a seat killed mid-match and back ({back}): both {end}, the recordings "
          f"the server's byte for byte, and it replays")


def taken_by_the_computer(a, server, assets, out):
    """A room made with --wait 2 --after computer: a seat killed mid-match is not back in time,
    and the computer takes its side by a command in the next turn; the other plays on to the end,
    its recording the server's byte for byte, and it replays."""
    rec = os.path.join(out, "computer-created.txt")
    creator, _, code, left = seat_killed_mid_match(a, server, assets, out, "computer",
                                                   ["--wait", "2", "--after", "computer"], rec)
    left_at = int(re.search(r"at turn (\d+)", left).group(1))
    end = ended_alike((("the creator", creator),), FIRST_LINE_WAIT + a.ticks // 10)
    said = ""
    while not re.match(rf"room {code} ended\b", said):
        said = server[0].line(SERVER_WAIT) or ""
    mine, kept = read(rec), read(os.path.join(server[2], f"{code}.txt"))
    if mine != kept:
        raise Failure(f"{rec} is not the server's recording of room {code}")
    taken = re.findall(rb"^(\d+) handover 1$", mine, re.M)
    # The wait stops the turns: the handover runs in the turn the seat left in, or the next.
    if len(taken) != 1 or int(taken[0]) // 10 - left_at not in (0, 1) or b"concede" in mine:
        raise Failure(f"{rec}: handovers {taken!r} for a seat that left at turn {left_at}")
    replay = run([a.sim, "--replay", rec], assets, FIRST_LINE_WAIT + a.ticks // 10)
    if replay.returncode != 0 or "replay matches the recording" not in replay.stdout:
        raise Failure(f"the recording does not replay: {replay.stdout!r} {replay.stderr!r}")
    print(f"room {code}: a seat killed at turn {left_at} and not back, its side the computer's "
          f"from tick {int(taken[0])}; the other {end}, the server's recording byte for byte, "
          f"and it replays")


def watch(a, server, assets, out):
    """Watchers of a room, one from before the start and one late, end with the match and write
    its recording, the server's byte for byte."""
    url = server[1]
    names = ("watch-created", "watch-joined", "watch-early", "watch-late")
    rec = {n: os.path.join(out, n + ".txt") for n in names}
    times = os.path.join(out, "watch-creator.times")
    for r in [*rec.values(), times]:
        if os.path.exists(r):
            os.remove(r)
    player = ["--player", "reference:1000"]
    creator = Program([a.sim, "--create", url, *player, "--record", rec["watch-created"],
                       "--times", times], assets, os.path.join(out, "watch-creator.err"))
    link = creator.line(FIRST_LINE_WAIT)
    m = re.fullmatch(re.escape(url) + r"\?join=([0-9a-f]{16})", link or "")
    if not m:
        raise Failure(f"the creator's first line is {link!r}{creator.errors()}")
    code = m.group(1)
    early = Program([a.sim, "--watch", link, "--record", rec["watch-early"]], assets,
                    os.path.join(out, "watch-early.err"))
    joiner = Program([a.sim, "--join", link, *player, "--record", rec["watch-joined"]], assets,
                     os.path.join(out, "watch-joiner.err"))
    # Late: a command of turn 150 or later has run.
    wait_for_line(times, r"ran \d+ (1[5-9]\d|[2-9]\d\d|\d{4,}) ", creator, FIRST_LINE_WAIT)
    late = Program([a.sim, "--watch", link, "--record", rec["watch-late"]], assets,
                   os.path.join(out, "watch-late.err"))
    match_wait = FIRST_LINE_WAIT + a.ticks // 10
    end = ended_alike((("the creator", creator), ("the joiner", joiner),
                       ("the early watcher", early), ("the late watcher", late)), match_wait)
    said = ""
    while not re.match(rf"room {code} ended\b", said):
        said = server[0].line(SERVER_WAIT) or ""
    kept = read(os.path.join(server[2], f"{code}.txt"))
    for n in names:
        if read(rec[n]) != kept:
            raise Failure(f"{rec[n]} is not the server's recording of room {code}")
    print(f"room {code}: two watchers, one late, ended as the seats did ({end}) and wrote the "
          f"server's recording byte for byte")


def desync(a, server, assets, out):
    """A seat whose machine parts from the referee's is told, and the room goes on without it."""
    creator = Program([a.sim, "--create", server[1], "--player", "reference", "--ticks", "1000",
                       "--wait", "0"],
                      assets, os.path.join(out, "desync-creator.err"))
    link = creator.line(FIRST_LINE_WAIT)
    if not link or "?join=" not in link:
        raise Failure(f"the room's first line is {link!r}{creator.errors()}")
    parted = Program([a.sim, "--join", link, "--player", "reference", "--desync-at", "300"],
                     assets, os.path.join(out, "desync-joiner.err"))
    status = parted.end(FIRST_LINE_WAIT)
    if status != 3 or not parted.said or not re.fullmatch(r"desync at tick 3[01]0: .+",
                                                           parted.said[-1]):
        raise Failure(f"the seat that parted: status {status}, it said {parted.said!r}"
                      f"{parted.errors()}")
    status = creator.end(FIRST_LINE_WAIT)
    if status != 0 or not re.fullmatch(r"(side [01] won|undecided) at tick \d+", creator.said[-1]):
        raise Failure(f"the seat that agreed: status {status}, it said {creator.said!r}"
                      f"{creator.errors()}")
    print(f"a seat that parted from the referee: status 3, {parted.said[-1]!r}; the other "
          f"played on: {creator.said[-1]!r}")


def refusals(a, server, assets, out):
    url = server[1]
    port = re.search(r":(\d+)/", url).group(1)
    expect_refused("a join with a code no room has",
                   run([a.sim, "--join", f"{url}?join=0123456789abcdef", "--player", "reference"],
                       assets), 1, "the server refused: ")
    for link, says in ((f"ftp://127.0.0.1:{port}/", "is not a server's link"),
                       (f"{url}?join=", "is not a server's link"),
                       (f"{url}game?join=0123456789abcdef", "is not a server's link"),
                       (url, "--join takes a room's link")):
        expect_refused(f"--join {link}", run([a.sim, "--join", link, "--player", "reference"],
                                             assets), 2, says)
    expect_refused(f"--watch {url}", run([a.sim, "--watch", url], assets), 2,
                   f"--watch takes a room's link, {url}?watch=CODE,")
    expect_refused("--watch with --player",
                   run([a.sim, "--watch", f"{url}?join=0123456789abcdef", "--player", "reference"],
                       assets), 2, "--watch plays no seat")
    expect_refused("a watch of a code no room has",
                   run([a.sim, "--watch", f"{url}?join=0123456789abcdef"], assets), 1,
                   "the server refused: no such room")
    expect_refused(f"--create {url}?join=0123456789abcdef",
                   run([a.sim, "--create", f"{url}?join=0123456789abcdef", "--player",
                        "reference"], assets), 2, "without ?join=")


def server_gone(a, assets, out):
    """A room whose server stops under it, then no server at all."""
    server = start_server(a.server, assets, out, "stopped-server")
    waiting = Program([a.sim, "--create", server[1], "--player", "reference"], assets,
                      os.path.join(out, "waiting.err"))
    link = waiting.line(FIRST_LINE_WAIT)
    if not link or "?join=" not in link:
        raise Failure(f"the room's first line is {link!r}{waiting.errors()}")
    server[0].stop()
    status = waiting.end(FIRST_LINE_WAIT)
    said = waiting.errors()
    if status != 1 or "the server" not in said or waiting.said != [link]:
        raise Failure(f"a room whose server stopped: status {status}, it said "
                      f"{waiting.said!r}{said}")
    print(f"a room whose server stopped: status 1{said}")
    expect_refused("no server", run([a.sim, "--create", server[1], "--player", "reference"],
                                    assets), 1, "cannot reach the server at 127.0.0.1:")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sim", required=True)
    ap.add_argument("--server", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--ticks", type=int, default=6000)
    ap.add_argument("--out")
    a = ap.parse_args()
    a.sim, a.server = os.path.abspath(a.sim), os.path.abspath(a.server)
    assets = os.path.abspath(a.assets)
    out = os.path.abspath(a.out) if a.out else tempfile.mkdtemp(prefix="client-")
    os.makedirs(out, exist_ok=True)
    try:
        server = start_server(a.server, assets, out, "server", a.ticks)
        play_a_room(a, server, assets, out)
        rejoin(a, server, assets, out)
        taken_by_the_computer(a, server, assets, out)
        watch(a, server, assets, out)
        desync(a, server, assets, out)
        refusals(a, server, assets, out)
        server[0].stop()
        server_gone(a, assets, out)
    except (Failure, subprocess.TimeoutExpired) as e:
        print(f"FAILED: {e}")
        return 1
    finally:
        for p in started:
            p.stop()
    print("rooms of the match server: played, refused and lost as they should be")
    return 0


if __name__ == "__main__":
    sys.exit(main())
