#!/usr/bin/env python3
"""Time from starting the game to its first frame on the screen, and its peak resident memory,
on a virtual display (Xvfb) of the given size.

    python3 bench/first_frame.py --game build/test/skirmish --assets build/test/assets [--runs 7]

The game is started with SKIRMISH_REPORT_FIRST_FRAME=1, which makes it write one line on stderr
once the first frame is presented. Peak memory is VmHWM after two more seconds of play."""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from display import start_display  # noqa: E402


def one_run(game, assets, display):
    env = dict(os.environ, DISPLAY=display, SKIRMISH_REPORT_FIRST_FRAME="1")
    env.pop("WAYLAND_DISPLAY", None)
    start = time.monotonic()
    p = subprocess.Popen([os.path.abspath(game)], cwd=assets, env=env, stderr=subprocess.PIPE,
                         text=True)
    line = p.stderr.readline()
    first = time.monotonic() - start
    if "first frame" not in line:
        p.kill()
        sys.exit(f"the game did not report a frame: {line!r}")
    time.sleep(2)
    with open(f"/proc/{p.pid}/status") as f:
        hwm = next(int(l.split()[1]) for l in f if l.startswith("VmHWM"))
    p.send_signal(signal.SIGTERM)
    try:
        p.wait(timeout=5)
    except subprocess.TimeoutExpired:
        p.kill()
    # The X server goes on freeing the last client's window for a while; a game started at once
    # would wait on it (SDL's start takes 30-40 ms on an idle server, about 100 ms on a busy one),
    # which no player starting the game once sees.
    time.sleep(1.5)
    return first * 1000, hwm / 1024


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--runs", type=int, default=7)
    ap.add_argument("--size", default="1920x1080")
    a = ap.parse_args()
    xvfb, display = start_display(a.size, 90)
    try:
        one_run(a.game, a.assets, display)  # warm the file cache
        runs = [one_run(a.game, a.assets, display) for _ in range(a.runs)]
    finally:
        xvfb.terminate()
    ms = [r[0] for r in runs]
    mb = [r[1] for r in runs]
    print(f"| first frame at {a.size} | median {statistics.median(ms):.0f} ms "
          f"(min {min(ms):.0f}, max {max(ms):.0f}, {a.runs} runs) |")
    print(f"| peak resident memory | median {statistics.median(mb):.1f} MB "
          f"(min {min(mb):.1f}, max {max(mb):.1f}) |")


if __name__ == "__main__":
    main()
