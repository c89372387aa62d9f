#!/usr/bin/env python3
"""The match server under load: many rooms of two headless players for a minute of play.

    bench/load.py [--build DIR] [--rooms 500] [--seconds 60] [--threads 8] [--rate 50]
                  [--server FILE] [--json FILE]

Builds skirmish-server, skirmish-sim and skirmish_load (Release, in build/bench unless --build
names another folder), starts the server on 127.0.0.1 with a port the system gives, every room's
match ending at --seconds of play (--ticks), and its clock's log; then skirmish_load makes the
rooms (--rate a second), two clients each playing with the reference player, and prints what
it measured: desyncs, recordings compared with the server's, each turn's arrival after its
close (median, p99, max), the server's CPU and memory per room. Two of the rooms' recordings are
replayed to their end hash. --server runs another build's server (to compare one with another).
Status 0 when every room agreed and every check held."""
import argparse
import glob
import json
import os
import queue
import re
import subprocess
import sys
import tempfile
import threading


def build(folder, jobs):
    if not os.path.exists(os.path.join(folder, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", ".", "-B", folder, "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DSKIRMISH_TESTS=OFF"], check=True,
                       stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", folder, "-j", str(jobs), "--target",
                    "skirmish-server", "skirmish-sim", "skirmish_load", "assets"], check=True,
                   stdout=subprocess.DEVNULL)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default="build/bench")
    ap.add_argument("--rooms", type=int, default=500)
    ap.add_argument("--seconds", type=int, default=60)
    ap.add_argument("--threads", type=int, default=8)
    ap.add_argument("--net-threads", type=int, default=4)
    ap.add_argument("--rate", type=int, default=50)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2, help="the build's jobs")
    ap.add_argument("--server", help="this server instead of the build's")
    ap.add_argument("--json", help="the figures as JSON")
    a = ap.parse_args()
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    build(a.build, a.jobs)
    server_bin = os.path.abspath(a.server or os.path.join(a.build, "skirmish-server"))
    assets = os.path.abspath(os.path.join(a.build, "assets"))
    with tempfile.TemporaryDirectory(prefix="load-") as root:
        matches, clock = os.path.join(root, "matches"), os.path.join(root, "clock.log")
        site = os.path.join(root, "site")  # no page: the rooms alone
        os.makedirs(site)
        server = subprocess.Popen(
            [server_bin, "--port", "0", "--site", site, "--matches", matches, "--assets", assets,
             "--stop-with-stdin", "--ticks", str(a.seconds * 100), "--clock-log", clock],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        lines = queue.Queue()

        def read():
            for line in server.stdout:
                lines.put(line)
            lines.put(None)

        threading.Thread(target=read, daemon=True).start()
        first = lines.get(timeout=60)
        m = re.fullmatch(r"serving (http://127\.0\.0\.1:\d+/)\n", first or "")
        if not m:
            server.kill()
            raise SystemExit(f"the server's first line: {first!r}")
        figures = os.path.join(root, "figures.json")
        load = subprocess.run(
            [os.path.join(a.build, "bench", "skirmish_load"), "--link", m.group(1), "--clock-log",
             clock, "--rooms", str(a.rooms), "--threads", str(a.threads),
             "--net-threads", str(a.net_threads), "--rate", str(a.rate),
             "--server-pid", str(server.pid), "--matches", matches, "--assets", assets,
             "--json", figures])
        replays = []
        for path in sorted(glob.glob(os.path.join(matches, "*.txt")))[:2]:
            r = subprocess.run([os.path.abspath(os.path.join(a.build, "skirmish-sim")), "--replay",
                                path], cwd=assets, capture_output=True, text=True)
            replays.append(r.returncode == 0 and "replay matches the recording" in r.stdout)
        server.stdin.close()
        status = server.wait(timeout=60)
        err = server.stderr.read()
        ok = load.returncode == 0 and all(replays) and status == 0 and "skirmish-server:" not in err
        print(f"replays: {sum(replays)} of {len(replays)} matched their recordings")
        print(f"server: status {status}" + (f", said on standard error: {err.strip()}" if err else ""))
        if os.path.exists(figures):
            with open(figures) as f:
                got = json.load(f)
            late = got["late_ms"]
            print(f"p99 within 20 ms of the close: {'met' if late['p99'] <= 20 else 'missed'} "
                  f"({late['p99']:.2f} ms)")
            if a.json:
                with open(a.json, "w") as f:
                    json.dump(got, f, indent=1)
        return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
