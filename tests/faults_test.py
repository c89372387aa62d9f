#!/usr/bin/env python3
"""Rooms of the match server played through faults on the machines and the links.

    python3 tests/faults_test.py --sim build/test/skirmish-sim --server build/test/skirmish-server
                                 --assets build/test/assets [--ticks 2000] [--out DIR]
                                 [--only stopped,held,slow,namespaces]

Each case is a room of two runners (each seat the reference player) played to the server's
--ticks, as tests/client_test.py plays one, and must end as that one does: both seats with
status 0 and the same last line, the same recording bytes as the server's own, no hash the
referee saw differ, and the recording replaying to its end hash. The faults:

- stopped: the joining seat's runner is stopped (SIGSTOP) for 5 s in mid-match while the other
  plays on, then let go (SIGCONT): the other seat gave and ran commands meanwhile, and the stopped
  one ran those turns after it was let go (it caught up);
- held: the server holds every message to and from each client 150 ms and up to 50 ms more
  (--hold 150:50): both seats' input delays rise from where they start;
- slow: the server holds the joiner's messages alone, 200 ms each way (--hold-only): every
  command of the other seat runs at the tick it asked and its input delay stays where it starts
  or lower, while the slow seat's rises (a slow link delays only its own player's commands);
- namespaces: real TCP over a slow, lossy link: the server in a network namespace of its own, the
  runners in another, joined by two vde_switch taps through wirefilter delaying each packet 150 ms,
  and nftables in both dropping 5 % of the TCP packets that come in; the joining seat's runner is
  killed (SIGKILL) in mid-match and its seat taken again by the same link: packets were dropped,
  the input delays rose, the server told the seat left and back, and the match is whole (the
  seat taken again wrote the room's recording too). A machine without vde_switch, wirefilter, nft,
  /dev/net/tun or the right to make namespaces skips this case with the reason printed.

A planted desync named by the referee is tests/client_test.py's (--desync-at) and
tests/server_test.py's (the referee's world kept). Every program and namespace started here is
stopped at the end, whatever happened."""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from client_test import (FIRST_LINE_WAIT, SERVER_WAIT, Failure, Program,  # noqa: E402
                         ended_alike, read, run)
import client_test  # noqa: E402

# The fault itself: how long a runner is stopped. Everything else waits for lines and exits.
STOP_SECONDS = 5
# The namespaces' link: the two taps' addresses, each packet's delay and the share dropped.
SERVER_ADDRESS, CLIENT_ADDRESS = "10.213.0.1", "10.213.0.2"
WIRE_DELAY_MS = 150
DROP_PERCENT = 5


def start_server(a, out, name, extra=(), enter=()):
    """A server on a port the system gives (in a namespace when `enter` says nsenter's words)."""
    matches = os.path.join(out, f"{name}-matches")
    os.makedirs(matches, exist_ok=True)
    s = Program([*enter, a.server, "--port", "0", "--matches", matches, "--assets", a.assets,
                 "--stop-with-stdin", "--ticks", str(a.ticks), *extra], out,
                os.path.join(out, f"{name}-server.err"), stdin=subprocess.PIPE)
    first = s.line(FIRST_LINE_WAIT)
    host = re.escape(SERVER_ADDRESS) if enter else r"127\.0\.0\.1"
    m = re.fullmatch(rf"serving (http://{host}:(\d+)/)", first or "")
    if not m:
        raise Failure(f"the server's first line is {first!r}{s.errors()}")
    return s, m.group(1), matches


def read_times(path):
    """A seat's --times: (what, ns, rest of the line)."""
    lines = []
    if os.path.exists(path):
        with open(path) as f:
            for line in f:
                what, ns, rest = (line.rstrip("\n").split(" ", 2) + [""])[:3]
                lines.append((what, int(ns), rest))
    return lines


def delays(times):
    return [int(rest) for what, _, rest in times if what == "delay"]


def wait_for_turn(path, turn, who):
    """Waits until the seat's --times holds a command run in turn `turn` or later."""
    deadline = time.monotonic() + FIRST_LINE_WAIT
    while time.monotonic() < deadline:
        if who.p.poll() is not None:
            raise who.failure("ended before the fault")
        for what, _, rest in read_times(path):
            if what == "ran" and int(rest.split(" ", 1)[0]) >= turn:
                return
        time.sleep(0.05)
    raise who.failure(f"ran no command of turn {turn} or later in {FIRST_LINE_WAIT} s")


def play(a, out, name, server, enter=(), fault=None):
    """Two runners play a room to its end. In mid-match, `fault(seats, times, again, code)`:
    `again()` starts the joiner anew by the room's link (its seat taken again), to be put in
    `seats`."""
    s, url, matches = server
    rec = [os.path.join(out, f"{name}-{seat}.txt") for seat in ("created", "joined")]
    times = [os.path.join(out, f"{name}-{seat}.times") for seat in ("created", "joined")]
    for f in rec + times:
        if os.path.exists(f):
            os.remove(f)

    def seat(i, target, err):
        return Program([*enter, a.sim, *target, "--player", "reference:500", "--record", rec[i],
                        "--times", times[i]], a.assets, os.path.join(out, f"{name}-{err}.err"))

    seats = [seat(0, ["--create", url], "creator")]
    link = seats[0].line(FIRST_LINE_WAIT)
    if not link or "?join=" not in link:
        raise Failure(f"{name}: the creator's first line is {link!r}{seats[0].errors()}")
    seats.append(seat(1, ["--join", link], "joiner"))
    code = link.rsplit("=", 1)[1]
    again = lambda: seat(1, ["--join", link], "joiner-again")  # noqa: E731
    told = fault(seats, times, again, code) if fault else None
    match_wait = FIRST_LINE_WAIT + a.ticks // 10
    end = ended_alike(zip((f"{name}, the creator", f"{name}, the joiner"), seats), match_wait)
    mine = [read(r) for r in rec]
    if mine[0] != mine[1]:
        raise Failure(f"{name}: the seats' recordings differ: {rec[0]} and {rec[1]}")
    while not re.match(rf"room {code} ended\b", s.line(SERVER_WAIT) or ""):
        if s.p.poll() is not None:
            raise Failure(f"{name}: the server stopped: {s.said!r}{s.errors()}")
    differed = [line for line in s.said if "differed from the referee's" in line]
    if differed:
        raise Failure(f"{name}: the referee saw a hash differ: {differed!r}")
    kept_path = os.path.join(matches, f"{code}.txt")
    kept = read(kept_path) if os.path.exists(kept_path) else b""
    if kept != mine[0]:
        raise Failure(f"{name}: the server's recording {kept_path} is not the seats' {rec[0]}")
    givers = set(re.findall(rb"^\d+ [a-z]+ ([01]) ", kept, re.M))
    if givers != {b"0", b"1"}:
        raise Failure(f"{name}: the recording holds commands of players {sorted(givers)} alone")
    replay = run([a.sim, "--replay", rec[0]], a.assets, match_wait)
    if replay.returncode != 0 or "replay matches the recording" not in replay.stdout:
        raise Failure(f"{name}: the recording does not replay: {replay.stdout!r} "
                      f"{replay.stderr!r}")
    return end, [read_times(t) for t in times], told


def stopped(a, out):
    """The joiner is stopped for a while in mid-match; the creator plays on; both end alike."""
    server = start_server(a, out, "stopped")

    def fault(seats, times, again, code):
        joiner = seats[1]
        wait_for_turn(times[1], 30, joiner)
        began = time.monotonic_ns()
        os.kill(joiner.p.pid, signal.SIGSTOP)
        try:
            time.sleep(STOP_SECONDS)  # the fault: the runner stopped this long
        finally:
            os.kill(joiner.p.pid, signal.SIGCONT)
        return began, time.monotonic_ns()

    end, (mine, theirs), (began, ended) = play(a, out, "stopped", server, fault=fault)
    server[0].stop()
    # What the creator gave and ran while the joiner was stopped...
    gave = [rest for what, ns, rest in mine if what == "gave" and began < ns < ended]
    ran = {rest for what, ns, rest in mine if what == "ran" and began < ns < ended}
    if not gave or not ran:
        raise Failure(f"stopped: the creator gave {len(gave)} commands and ran {len(ran)} while "
                      "the joiner was stopped: it did not play on")
    # ...the joiner ran once let go: it caught up.
    caught = {rest: ns for what, ns, rest in theirs if what == "ran" and rest in ran}
    if len(caught) != len(ran) or min(caught.values()) < ended:
        raise Failure(f"stopped: the joiner ran {len(caught)} of the {len(ran)} commands run "
                      "while it was stopped, not all of them after it was let go")
    print(f"a runner stopped for {STOP_SECONDS} s: the other gave {len(gave)} commands and ran "
          f"{len(ran)} meanwhile, the stopped one ran them once let go; both {end}, one "
          "recording, the server's, and it replays")


def rose(name, seats):
    """Each seat's input delay started at 2 turns and rose; the rises as text."""
    said = []
    for who, times in zip(("the creator", "the joiner"), seats):
        d = delays(times)
        if not d or d[0] != 2 or max(d) <= 2:
            raise Failure(f"{name}: {who}'s input delay went {d!r} turns: it did not rise from 2")
        said.append(f"{who}'s to {max(d)} turns")
    return ", ".join(said)


def lateness(times):
    """How many of a seat's commands ran after the tick it asked, of how many."""
    ran = {}
    for what, _, rest in times:
        if what == "ran":
            _, tick, words = rest.split(" ", 2)
            ran.setdefault(words, []).append(int(tick))
    late = given = 0
    taken = {}
    for what, _, rest in times:
        if what == "gave":
            tick, words = rest.split(" ", 1)
            k = taken[words] = taken.get(words, -1) + 1
            if k < len(ran.get(words, [])):
                given += 1
                late += ran[words][k] > int(tick)
    return late, given


def slow(a, out):
    """One seat's link slow, the other's not: only the slow seat's commands wait longer."""
    # The joiner's is the second WebSocket to open: 200 ms each way, a 400 ms round trip.
    server = start_server(a, out, "slow", ["--hold", "200", "--hold-only", "2"])
    end, (fast, slowed), _ = play(a, out, "slow", server)
    server[0].stop()
    late, given = lateness(fast)
    if late or max(delays(fast)) > 2:
        raise Failure(f"slow: {late} of the fast seat's {given} commands ran late and its input "
                      f"delay went {delays(fast)!r}: the other's slow link slowed it")
    d = delays(slowed)
    if max(d) <= 2:
        raise Failure(f"slow: the slow seat's input delay went {d!r}, not up to the 3 or more "
                      "turns its round trip needs")
    print(f"one seat's link held 200 ms each way: every one of the other's {given} commands ran "
          f"at the tick it asked, its input delay at most {max(delays(fast))} turns; the slow "
          f"seat's rose to {max(d)}; both {end}, one recording, the server's, and it replays")


def held(a, out):
    """Every message held on its way: the match is whole and the input delays rise."""
    server = start_server(a, out, "held", ["--hold", "150:50"])
    end, seats, _ = play(a, out, "held", server)
    server[0].stop()
    print(f"every message held 150-200 ms each way: the input delay rose ({rose('held', seats)}); "
          f"both {end}, one recording, the server's, and it replays")


class Namespaces:
    """Two network namespaces, each a tap of a vde_switch, the switches joined by wirefilter
    delaying each packet `delay_ms`; nftables in each drops `drop_percent` % of the TCP packets
    coming in. The server's namespace is 0 (SERVER_ADDRESS), the clients' 1."""

    def __init__(self, out, delay_ms, drop_percent):
        self.out = os.path.join(out, "vde")
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        self.delay_ms, self.drop_percent = delay_ms, drop_percent
        self.holders, self.daemons = [], []

    @staticmethod
    def missing():
        """Why this machine cannot make them, or None."""
        for tool in ("unshare", "nsenter", "ip", "nft", "vde_switch", "wirefilter"):
            if not shutil.which(tool):
                return f"{tool} is not installed (scripts/deps.sh test installs it)"
        if not os.path.exists("/dev/net/tun"):
            return "there is no /dev/net/tun for the taps"
        r = subprocess.run(["unshare", "-n", "true"], capture_output=True, text=True)
        if r.returncode != 0:
            return f"no network namespace can be made here: {r.stderr.strip()}"
        return None

    def entered(self, i):
        """Waits until holder i is in its new namespace: entered before, nsenter would enter
        this machine's own."""
        deadline = time.monotonic() + FIRST_LINE_WAIT
        while True:
            try:
                if os.readlink(f"/proc/{self.holders[i].pid}/ns/net") != \
                        os.readlink("/proc/self/ns/net"):
                    return
            except OSError:
                pass
            if self.holders[i].poll() is not None or time.monotonic() > deadline:
                raise Failure(f"unshare -n made no network namespace in {FIRST_LINE_WAIT} s")
            time.sleep(0.01)

    def enter(self, i):
        return ["nsenter", f"--net=/proc/{self.holders[i].pid}/ns/net"]

    def sh(self, i, *args, stdin=None):
        r = subprocess.run([*self.enter(i), *args], input=stdin, capture_output=True, text=True,
                           timeout=FIRST_LINE_WAIT)
        if r.returncode != 0:
            raise Failure(f"{' '.join(args)} in namespace {i}: {r.stderr.strip()}")
        return r.stdout

    def make(self):
        wires = []
        for i, address in enumerate((SERVER_ADDRESS, CLIENT_ADDRESS)):
            self.holders.append(subprocess.Popen(["unshare", "-n", "sleep", "infinity"]))
            self.entered(i)
            switch = os.path.join(self.out, f"switch{i}")
            pid = os.path.join(self.out, f"switch{i}.pid")
            self.sh(i, "vde_switch", "-s", switch, "-t", f"tap{i}", "--daemon", "--pidfile", pid)
            self.daemons.append(pid)
            # The switch makes its tap once it runs on its own: wait for it there.
            deadline = time.monotonic() + FIRST_LINE_WAIT
            while subprocess.run([*self.enter(i), "ip", "link", "show", f"tap{i}"],
                                 capture_output=True).returncode != 0:
                if time.monotonic() > deadline:
                    raise Failure(f"vde_switch made no tap{i} in {FIRST_LINE_WAIT} s")
                time.sleep(0.05)
            self.sh(i, "ip", "link", "set", "lo", "up")
            self.sh(i, "ip", "addr", "add", f"{address}/24", "dev", f"tap{i}")
            self.sh(i, "ip", "link", "set", f"tap{i}", "up")
            # Packets that come in, lost at random, counted.
            self.sh(i, "nft", "-f", "-", stdin=(
                "table inet faults {\n"
                "  chain lossy { type filter hook input priority 0; policy accept;\n"
                f"    iifname \"tap{i}\" meta l4proto tcp numgen random mod 100 "
                f"< {self.drop_percent} counter drop\n"
                "  }\n"
                "}\n"))
            wires.append(switch)
        pid = os.path.join(self.out, "wirefilter.pid")
        r = subprocess.run(["wirefilter", "-v", ":".join(wires), "-d", str(self.delay_ms),
                            "--daemon", "--pidfile", pid], capture_output=True, text=True)
        if r.returncode != 0:
            raise Failure(f"wirefilter: {r.stderr.strip()}")
        self.daemons.append(pid)

    def dropped(self, i):
        listed = self.sh(i, "nft", "list", "table", "inet", "faults")
        m = re.search(r"counter packets (\d+)", listed)
        return int(m.group(1)) if m else 0

    def remove(self):
        for pid in self.daemons:
            try:
                with open(pid) as f:
                    os.kill(int(f.read().strip()), signal.SIGTERM)
            except (OSError, ValueError):
                pass
        for h in self.holders:
            h.terminate()
            h.wait()


def namespaces(a, out):
    """Real TCP through a delaying switch and a dropping firewall."""
    why = Namespaces.missing()
    if why:
        print(f"SKIPPED real TCP loss and delay in network namespaces: {why}")
        return
    ns = Namespaces(out, WIRE_DELAY_MS, DROP_PERCENT)
    try:
        ns.make()
        server = start_server(a, out, "namespaces", ["--lan"], enter=ns.enter(0))

        def killed(seats, times, again, code):
            """The joiner killed in mid-match, and its seat taken again by the same link."""
            wait_for_turn(times[1], 30, seats[1])
            seats[1].p.kill()
            seats[1].p.wait()
            for news in (f"room {code}: player 1 left at turn ", f"room {code}: player 1 is back"):
                while not (server[0].line(SERVER_WAIT) or "").startswith(news):
                    if server[0].p.poll() is not None or any(
                            line.startswith(f"room {code} ended") for line in server[0].said):
                        raise Failure(f"namespaces: the server said {server[0].said!r}, never "
                                      f"{news!r}")
                if news.endswith("left at turn "):
                    seats[1] = again()
            return [line for line in server[0].said if f"room {code}: player 1 " in line]

        end, seats, told = play(a, out, "namespaces", server, enter=ns.enter(1), fault=killed)
        server[0].stop()
        dropped = [ns.dropped(i) for i in (0, 1)]
        if min(dropped) == 0:
            raise Failure(f"namespaces: nftables dropped {dropped} packets coming to the server "
                          "and to the runners: the link lost nothing")
        print(f"real TCP through wirefilter's {WIRE_DELAY_MS} ms and nftables' {DROP_PERCENT} % "
              f"loss: {dropped[0]} packets to the server and {dropped[1]} to the runners dropped, "
              f"the input delay rose ({rose('namespaces', seats)}); the joiner killed and its seat "
              f"taken again ({'; '.join(told)}); both {end}, one recording, the server's, and it "
              "replays")
    finally:
        for p in client_test.started:
            p.stop()
        ns.remove()


CASES = {"stopped": stopped, "held": held, "slow": slow, "namespaces": namespaces}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sim", required=True)
    ap.add_argument("--server", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--ticks", type=int, default=2000)
    ap.add_argument("--out")
    ap.add_argument("--only", default=",".join(CASES))
    a = ap.parse_args()
    a.sim, a.server, a.assets = (os.path.abspath(p) for p in (a.sim, a.server, a.assets))
    out = os.path.abspath(a.out) if a.out else tempfile.mkdtemp(prefix="faults-")
    os.makedirs(out, exist_ok=True)
    only = a.only.split(",")
    unknown = [c for c in only if c not in CASES]
    if unknown:
        ap.error(f"--only names {unknown}, not of {sorted(CASES)}")
    try:
        for case in only:
            CASES[case](a, out)
    except (Failure, subprocess.TimeoutExpired) as e:
        print(f"FAILED: {e}")
        return 1
    finally:
        for p in client_test.started:
            p.stop()
    print("rooms of the match server: whole through a stopped machine and slow, lossy links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
