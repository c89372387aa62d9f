#!/usr/bin/env python3
"""The real window plays a room of the match server on a virtual display, over real connections
on 127.0.0.1.

    python3 tests/e2e/room_window_test.py --game build/test/skirmish --sim build/test/skirmish-sim
        --server build/test/skirmish-server --assets build/test/assets [--ticks 1500] [--out DIR]

A server on a port the system gives, ending each room's match at --ticks. The runner makes a
room (its first line the link) and the window joins it by that link alone (its match kept with
the card's, in the data folder); then the window makes one
(its first line the link, as it puts it on the clipboard) and the runner joins, and once more
with the two of them on one side against the computer (--people 2,0). Each seat is
played by the reference player (the window's --player), every seat ends with status 0 and the
same last line, the window's recording, the runner's and the server's are the same bytes, and the
recording replays to its end hash. The window watches a room of two runners by its watch link
from before the start to the end, and writes the server's recording. Then what must fail does,
with a message: a server that cannot be reached, a code no room has (to play or watch), and a
bad watch link. Every program started here is stopped at the end."""
import argparse
import os
import re
import socket
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # no __pycache__ left in tests/ by the import below
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from client_test import FIRST_LINE_WAIT, SERVER_WAIT, Failure, Program, ended_alike, read, run, \
    kill_seat, start_server, started, wait_for_line  # noqa: E402
from display import start_display  # noqa: E402


def window(a, args, out, name):
    """The game in a window of its own on the display, muted, playing with the reference player."""
    return Program([a.game, *args, "--player", "reference", "--reaction", "1000", "--window",
                    "1024x576", "--mute"], a.assets, os.path.join(out, f"{name}.err"))


def runner(a, args, out, name):
    return Program([a.sim, *args, "--player", "reference:1000"], a.assets,
                   os.path.join(out, f"{name}.err"))


def first_link(program, url):
    link = program.line(FIRST_LINE_WAIT)
    m = re.fullmatch(re.escape(url) + r"\?join=([0-9a-f]{16})", link or "")
    if not m:
        raise Failure(f"{program.name()}: its first line is {link!r}, not its room's link"
                      f"{program.errors()}")
    return link, m.group(1)


def room_played(a, server, seats, code, recordings):
    """Every seat ends alike; their recordings (or what gives them once the seats have ended)
    and the server's are the same bytes and replay."""
    match_wait = FIRST_LINE_WAIT + a.ticks // 10
    end = ended_alike(seats, match_wait)
    if callable(recordings):
        recordings = recordings()
    while not re.match(rf"room {code} ended\b", server[0].line(SERVER_WAIT) or ""):
        if server[0].p.poll() is not None:
            raise Failure(f"the server stopped: {server[0].said!r}{server[0].errors()}")
    kept = os.path.join(server[2], f"{code}.txt")
    mine = [read(r) for r in recordings] + [read(kept)]
    if len(set(mine)) != 1:
        raise Failure(f"the recordings differ: {recordings + [kept]}")
    givers = set(re.findall(rb"^\d+ [a-z]+ ([01]) ", mine[0], re.M))
    if givers != {b"0", b"1"}:
        raise Failure(f"{recordings[0]} holds commands of players {sorted(givers)} alone")
    replay = run([a.sim, "--replay", recordings[0]], a.assets, match_wait)
    if replay.returncode != 0 or "replay matches the recording" not in replay.stdout:
        raise Failure(f"the room's recording does not replay: {replay.stdout!r} {replay.stderr!r}")
    return end, len(mine[0])


def window_joins(a, server, out):
    """The window joins by the link alone, as the desktop entry opens one: its match is kept
    with the card's, the server's bytes."""
    url = server[1]
    kept = os.path.join(os.environ["XDG_DATA_HOME"], "skirmish", "matches")
    rec = [os.path.join(out, "joined-runner.txt")]
    creator = runner(a, ["--create", url, "--record", rec[0]], out, "joined-runner")
    link, code = first_link(creator, url)
    joiner = window(a, ["--join", link], out, "joined-window")
    found = []

    def kept_one():
        found.extend(sorted(os.listdir(kept)) if os.path.isdir(kept) else [])
        name = r"\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_normal\.txt"
        if len(found) != 1 or not re.fullmatch(name, found[0]):
            raise Failure(f"the window's kept matches: {found}, not the room's match once")
        return rec + [os.path.join(kept, found[0])]

    end, size = room_played(a, server, (("the runner", creator), ("the window", joiner)), code,
                            kept_one)
    print(f"the window joined room {code} by its link: both {end}, its match kept as "
          f"{found[0]} with the card's, the recordings the server's byte for byte "
          f"({size} bytes), and it replays")


def window_creates(a, server, out):
    url = server[1]
    rec = [os.path.join(out, n) for n in ("created-window.txt", "created-runner.txt")]
    # The window's link is the skirmish:// form the desktop entry hands over.
    creator = window(a, ["--create", url.replace("http://", "skirmish://"), "--record",
                              rec[0]], out, "created-window")
    link, code = first_link(creator, url)
    joiner = runner(a, ["--join", link, "--record", rec[1]], out, "created-runner")
    end, size = room_played(a, server, (("the window", creator), ("the runner", joiner)), code,
                            rec)
    print(f"the window made room {code} and the runner joined it: both {end}, the recordings "
          f"the server's byte for byte ({size} bytes)")


def window_team(a, server, out):
    """The window makes a room of two friends on one side against the computer (--people 2,0)
    and the runner joins it as the second: both play side 0 to the end, the computer side 1, and
    the recordings are the server's bytes."""
    url = server[1]
    rec = [os.path.join(out, n) for n in ("team-window.txt", "team-runner.txt")]
    creator = window(a, ["--create", url, "--people", "2,0", "--difficulty", "easy", "--record",
                         rec[0]], out, "team-window")
    link, code = first_link(creator, url)
    joiner = runner(a, ["--join", link, "--record", rec[1]], out, "team-runner")
    end, size = room_played(a, server, (("the window", creator), ("the runner", joiner)), code,
                            rec)
    sides = re.findall(rb"^player (\d) ", read(rec[0]), re.M)
    if sides != [b"0", b"0"]:
        raise Failure(f"{rec[0]}: its players' sides are {sides}, not two on side 0")
    print(f"the window made room {code} of two friends against the computer and the runner "
          f"joined it as the second: both {end}, the recordings the server's ({size} bytes)")


def window_rejoins(a, server, out):
    """The window killed mid-match takes its seat again by the same link: it catches up on the
    room's turns so far and plays on to the end, its recording the room's."""
    url = server[1]
    rec = [os.path.join(out, n) for n in ("rejoin-runner.txt", "rejoin-window.txt")]
    times = os.path.join(out, "rejoin-runner.times")
    for r in rec + [times]:
        if os.path.exists(r):
            os.remove(r)
    creator = runner(a, ["--create", url, "--record", rec[0], "--times", times], out,
                     "rejoin-runner")
    link, code = first_link(creator, url)
    killed = window(a, ["--join", link], out, "rejoin-killed")
    # Mid-match: a command of turn 50 or later has run on the runner.
    wait_for_line(times, r"ran \d+ ([5-9]\d|\d{3,}) ", creator, FIRST_LINE_WAIT)
    said = kill_seat(killed, server, code)
    again = window(a, ["--join", link, "--record", rec[1]], out, "rejoin-window")
    end, size = room_played(a, server, (("the runner", creator), ("the window again", again)),
                            code, rec)
    print(f"the window killed mid-match ({said}) took its seat again: both {end}, the "
          f"recordings the server's byte for byte ({size} bytes)")


def window_watches(a, server, out):
    """The window watches a room of two runners by its watch link, from before the start: it
    says the end as the seats do once its last turn has run, and, closed then, writes the room's
    recording, the server's byte for byte."""
    url = server[1]
    rec = [os.path.join(out, n) for n in ("watched-creator.txt", "watched-joiner.txt",
                                          "watched-window.txt")]
    for r in rec:
        if os.path.exists(r):
            os.remove(r)
    creator = runner(a, ["--create", url, "--record", rec[0]], out, "watched-creator")
    link, code = first_link(creator, url)
    watcher = Program([a.game, "--watch", f"{url}?watch={code}", "--record", rec[2], "--window",
                       "1024x576", "--mute"], a.assets, os.path.join(out, "watched-window.err"))
    joiner = runner(a, ["--join", link, "--record", rec[1]], out, "watched-joiner")
    end, size = room_played(a, server, (("the creator", creator), ("the joiner", joiner)), code,
                            rec[:2])
    # The watcher's end comes with the room's: every turn held back, then over.
    said = watcher.line(FIRST_LINE_WAIT)
    if said != end:
        raise watcher.failure(f"it said {said!r} at the end, not {end!r}")
    # Closed as the window's close does (SDL takes the signal for a quit).
    watcher.p.terminate()
    status = watcher.end(FIRST_LINE_WAIT)
    if status != 0 or read(rec[2]) != read(rec[0]):
        raise watcher.failure(f"status {status}, its recording {rec[2]} not the server's")
    print(f"the window watched room {code} by its watch link to the end ({end}), its recording "
          f"the server's byte for byte ({size} bytes)")


def refusals(a, server, out):
    # A port nothing listens on: taken from the system, then let go.
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        free = s.getsockname()[1]
    rows = [
        ("no server", f"http://127.0.0.1:{free}/?join=0123456789abcdef", "cannot reach the server"),
        ("a code no room has", f"{server[1]}?join=0123456789abcdef", "refused"),
        ("a watch of a code no room has", f"{server[1]}?watch=0123456789abcdef", "no such room"),
    ]
    for what, link, says in rows:
        r = subprocess.run([a.game, "--join", link, "--window", "640x480", "--mute"], cwd=a.assets,
                           capture_output=True, text=True, timeout=FIRST_LINE_WAIT)
        if r.returncode != 1 or says not in r.stderr:
            raise Failure(f"{what}: status {r.returncode}, standard error {r.stderr!r} "
                          f"(without {says!r})")
        print(f"{what}: status 1, {r.stderr.strip()}")
    r = subprocess.run([a.game, "--watch", f"{server[1]}?watch=no-code", "--mute"], cwd=a.assets,
                       capture_output=True, text=True, timeout=FIRST_LINE_WAIT)
    if r.returncode != 2 or "a room's code is letters and digits" not in r.stderr:
        raise Failure(f"a bad watch link: status {r.returncode}, standard error {r.stderr!r}")
    print(f"a bad watch link: status 2, {r.stderr.strip()}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--sim", required=True)
    ap.add_argument("--server", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--ticks", type=int, default=1500)
    ap.add_argument("--out")
    a = ap.parse_args()
    a.game, a.sim, a.server, a.assets = (os.path.abspath(p) for p in
                                         (a.game, a.sim, a.server, a.assets))
    out = os.path.abspath(a.out or tempfile.mkdtemp(prefix="room-window-"))
    os.makedirs(out, exist_ok=True)
    xvfb, display = start_display()
    # Every program started here sees the display (the runners and the server need none).
    os.environ.update(DISPLAY=display, SDL_RENDER_DRIVER="software", LANG="C.UTF-8",
                      SDL_AUDIODRIVER="dummy", XDG_CONFIG_HOME=os.path.join(out, "config"),
                      XDG_DATA_HOME=os.path.join(out, "data"))
    try:
        server = start_server(a.server, a.assets, out, "server", a.ticks)
        for check in (window_joins, window_creates, window_team, window_rejoins, window_watches,
                      refusals):
            check(a, server, out)
    finally:
        for p in started:
            p.stop()
        xvfb.terminate()
        xvfb.wait()
    print("the window played rooms of the match server")


if __name__ == "__main__":
    try:
        main()
    except Failure as e:
        print(f"FAILED: {e}")
        sys.exit(1)
