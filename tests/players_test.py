#!/usr/bin/env python3
"""Matches of two people through the lockstep turns and a bad link, over many seeds.

    python3 tests/players_test.py --sim build/test/skirmish-sim --assets build/test/assets
                                  [--seeds 100] [--link 150,50,5] [--ticks 20000] [--out DIR]

Each seed is the reference player against itself, one a side, each on a machine of its own,
through the loopback link (150 ms delay, 50 ms jitter, 5 % of the packets lost and sent again),
for its first 20,000 ticks (200 s of play; a match the two decide sooner ends there):
the runner compares the machines' hashes every turn (a desync stops it with status 3) and their
recordings byte for byte at the end (status 3 if they differ). Here every match must end with
status 0 and its last line `side K won at tick T` or `undecided at tick T`, and its recording
must replay to its end hash."""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile


def match(sim, assets, out, link, ticks, seed):
    path = os.path.join(out, f"players_{seed}.txt")
    run = subprocess.run([sim, "--players", "reference:1000,reference:1000", "--link", link,
                          "--seed", str(seed), "--ticks", str(ticks), "--record", path],
                         cwd=assets, capture_output=True, text=True)
    last = run.stdout.strip().splitlines()[-1] if run.stdout.strip() else ""
    if run.returncode != 0 or not re.fullmatch(r"(side [01] won|undecided) at tick \d+", last):
        return f"seed {seed}: status {run.returncode}, {run.stdout!r} {run.stderr!r}"
    replay = subprocess.run([sim, "--replay", path], cwd=assets, capture_output=True, text=True)
    if replay.returncode != 0 or "replay matches the recording" not in replay.stdout:
        return f"seed {seed}: its recording does not replay: {replay.stdout!r} {replay.stderr!r}"
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sim", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--seeds", type=int, default=100)
    ap.add_argument("--link", default="150,50,5")
    ap.add_argument("--ticks", type=int, default=20000)
    ap.add_argument("--out")
    a = ap.parse_args()
    sim, assets = os.path.abspath(a.sim), os.path.abspath(a.assets)
    out = os.path.abspath(a.out) if a.out else tempfile.mkdtemp(prefix="players-")
    os.makedirs(out, exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        failures = [f for f in pool.map(lambda s: match(sim, assets, out, a.link, a.ticks, s),
                                        range(1, a.seeds + 1)) if f]
    for f in failures:
        print(f)
    print(f"{a.seeds} seeds of two players through a link of {a.link}: "
          f"{a.seeds - len(failures)} agreed every turn, wrote the same recording and replayed it")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
