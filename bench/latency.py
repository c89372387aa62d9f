#!/usr/bin/env python3
"""How long a command takes from one person's machine to the other's screen, through the match
server over a slow link.

    python3 bench/latency.py --sim build/bench/skirmish-sim --server build/bench/skirmish-server
                             --assets build/bench/assets [--hold 100[:JITTER]] [--wire MS]
                             [--rooms 3] [--ticks 6000] [--out DIR]

Plays --rooms rooms at once, each of two runners (the reference player, looking every 300 ms)
for --ticks ticks, every seat writing --times. A command's latency is from the moment its seat
sent it (`gave`) to the moment the other seat ran the turn carrying it (`ran`): the window draws
that turn's world on its next frame, one frame (17 ms at 60 Hz) later at the most. Both seats
read the same steady clock (CLOCK_MONOTONIC), so the two times compare directly. A seat's k-th
command of the same words is matched with the other seat's k-th run of those words.

The round trip is measured on the same link, the way a player's message makes it: a WebSocket
to the server sends a first message the server refuses (a join with a code no room has) and
waits for the refusal; the median of 20.

The link, one of:
  --hold MS[:JITTER]  the server holds every message MS ms (and up to JITTER more) each way, on
                      the loopback: a round trip gains twice MS (100 by default);
  --wire MS           real TCP between two network namespaces (needs root, vde_switch,
                      wirefilter): the server in one, the runners in the other, each packet
                      delayed MS ms each way by wirefilter (tests/faults_test.py's link, with no
                      loss).

Prints the round trip, the commands measured, the median and the 99th percentile of the latency,
each less the round trip, and the share of the commands within the round trip and 150 ms."""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests"))
import client_test  # noqa: E402
from client_test import FIRST_LINE_WAIT, Failure, Program  # noqa: E402
from faults_test import SERVER_ADDRESS, Namespaces, read_times, start_server  # noqa: E402

PROBES = 20


def probe(host, port, count):
    """Round trips of a refused first message, in ms."""
    from server_test import WebSocket  # the tests' raw client

    trips = []
    for _ in range(count):
        ws = WebSocket(port, host=host)
        if not ws.accepted:
            raise Failure(f"the server at {host}:{port} refused the WebSocket: {ws.status}")
        began = time.monotonic_ns()
        ws.send("join 0000000000000000 probe")
        got = ws.text()
        trips.append((time.monotonic_ns() - began) / 1e6)
        ws.close()
        if not got or not got.startswith("refused "):
            raise Failure(f"the probe's join was answered {got!r}, not refused")
    return trips


def percentile(values, p):
    """The nearest-rank percentile."""
    ordered = sorted(values)
    return ordered[max(0, -(-len(ordered) * p // 100) - 1)]


def latencies(seats):
    """Every command's time from its seat's `gave` to the other seat's `ran`, in ms."""
    out = []
    for giver, other in ((0, 1), (1, 0)):
        ran = {}
        for what, ns, rest in seats[other]:
            if what == "ran":
                ran.setdefault(rest.split(" ", 2)[2], []).append(ns)
        taken = {}
        for what, ns, rest in seats[giver]:
            if what != "gave":
                continue
            words = rest.split(" ", 1)[1]
            k = taken.get(words, 0)
            taken[words] = k + 1
            if k < len(ran.get(words, [])):
                out.append((ran[words][k] - ns) / 1e6)
    return out


def play_rooms(a, out, url, enter=()):
    """--rooms rooms of two seats at once; every seat's --times."""
    rooms = []
    for r in range(a.rooms):
        times = [os.path.join(out, f"room{r}-{seat}.times") for seat in (0, 1)]
        for t in times:
            if os.path.exists(t):
                os.remove(t)
        player = ["--player", "reference:300"]
        creator = Program([*enter, a.sim, "--create", url, *player, "--times", times[0]],
                          a.assets, os.path.join(out, f"room{r}-0.err"))
        link = creator.line(FIRST_LINE_WAIT)
        if not link or "?join=" not in link:
            raise Failure(f"the creator's first line is {link!r}{creator.errors()}")
        joiner = Program([*enter, a.sim, "--join", link, *player, "--times", times[1]],
                         a.assets, os.path.join(out, f"room{r}-1.err"))
        rooms.append(((creator, joiner), times))
    seats_times = []
    for (creator, joiner), times in rooms:
        for p in (creator, joiner):
            status = p.end(FIRST_LINE_WAIT + a.ticks // 10)
            if status != 0:
                raise p.failure(f"status {status}")
        seats_times.append([read_times(t) for t in times])
    return seats_times


def measure(a, out):
    if a.wire:
        why = Namespaces.missing()
        if why:
            raise Failure(f"--wire: {why}")
        ns = Namespaces(out, a.wire, 0)
        link = f"wirefilter {a.wire} ms each way between two network namespaces"
    else:
        ns = None
        link = f"skirmish-server --hold {a.hold} on the loopback"
    try:
        enter = ()
        if ns:
            ns.make()
            enter = ns.enter(1)
        server = start_server(a, out, "latency", ["--lan"] if ns else ["--hold", a.hold],
                              enter=ns.enter(0) if ns else ())
        port = int(re.search(r":(\d+)/$", server[1]).group(1))
        host = SERVER_ADDRESS if ns else "127.0.0.1"
        if ns:
            r = subprocess.run([*enter, sys.executable, os.path.abspath(__file__), "--probe",
                                f"{host}:{port}"], capture_output=True, text=True,
                               timeout=FIRST_LINE_WAIT)
            if r.returncode != 0:
                raise Failure(f"the probe in the runners' namespace: {r.stdout} {r.stderr}")
            trips = json.loads(r.stdout)
        else:
            trips = probe(host, port, PROBES)
        rooms = play_rooms(a, out, server[1], enter)
        server[0].stop()
    finally:
        for p in client_test.started:
            p.stop()
        if ns:
            ns.remove()
    rtt = statistics.median(trips)
    ms = [x for seats in rooms for x in latencies(seats)]
    if not ms:
        raise Failure("no command was measured")
    top = max(max(int(rest) for what, _, rest in seat if what == "delay")
              for seats in rooms for seat in seats)
    med, p99 = statistics.median(ms), percentile(ms, 99)
    print(f"link: {link}")
    print(f"round trip: median {rtt:.0f} ms (of {len(trips)}, {min(trips):.0f}-{max(trips):.0f})")
    print(f"commands: {len(ms)} from {a.rooms} rooms of {a.ticks} ticks; input delay up to "
          f"{top} turns")
    print(f"command to the other screen: median {med:.0f} ms, p99 {p99:.0f} ms, max {max(ms):.0f}"
          f" ms; less the round trip: median {med - rtt:.0f} ms, p99 {p99 - rtt:.0f} ms")
    within = sum(1 for x in ms if x <= rtt + 150) / len(ms)
    print(f"within the round trip and 150 ms: {100 * within:.1f} % of the commands")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--probe", help=argparse.SUPPRESS)  # HOST:PORT, inside a namespace
    ap.add_argument("--sim")
    ap.add_argument("--server")
    ap.add_argument("--assets")
    ap.add_argument("--hold", default="100")
    ap.add_argument("--wire", type=int)
    ap.add_argument("--rooms", type=int, default=3)
    ap.add_argument("--ticks", type=int, default=6000)
    ap.add_argument("--out")
    a = ap.parse_args()
    try:
        if a.probe:
            host, port = a.probe.rsplit(":", 1)
            print(json.dumps(probe(host, int(port), PROBES)))
            return 0
        if not (a.sim and a.server and a.assets):
            ap.error("--sim, --server and --assets are needed")
        a.sim, a.server, a.assets = (os.path.abspath(p) for p in (a.sim, a.server, a.assets))
        out = os.path.abspath(a.out) if a.out else tempfile.mkdtemp(prefix="latency-")
        os.makedirs(out, exist_ok=True)
        measure(a, out)
    except (Failure, subprocess.TimeoutExpired) as e:
        print(f"FAILED: {e}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
