#!/usr/bin/env python3
"""The balance of a match of two people: the reference player against itself, one a side, at
the same reaction time, over many seeds, through the lockstep turns and a link.
    python3 bench/balance.py [--sim build/bench/skirmish-sim] [--assets build/test/assets]
                             [--seeds 200] [--reactions 300,1000,3000] [--screen 1920x1080]
                             [--link 150,50,5]
Each match is played until it is decided (or an hour of game time). The goal: at every
reaction time each side wins 40-60 % of the decided matches. Every match's two machines agree
turn by turn (the runner stops with status 3 otherwise, and this fails)."""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys


def play(sim, assets, screen, link, reaction, seed):
    args = [sim, "--players", f"reference:{reaction},reference:{reaction}", "--seed", str(seed),
            "--screen", screen]
    if link:
        args += ["--link", link]
    run = subprocess.run(args, cwd=assets, capture_output=True, text=True)
    last = run.stdout.strip().splitlines()[-1] if run.stdout.strip() else ""
    m = re.fullmatch(r"(?:side (\d) won|undecided) at tick (\d+)", last)
    if run.returncode != 0 or not m:
        sys.exit(f"balance.py: {' '.join(args)} ended with {run.returncode}: {run.stdout!r} {run.stderr!r}")
    return reaction, None if m.group(1) is None else int(m.group(1)), int(m.group(2))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sim", default="build/bench/skirmish-sim")
    ap.add_argument("--assets", default="build/test/assets")
    ap.add_argument("--seeds", type=int, default=200)
    ap.add_argument("--reactions", default="300,1000,3000")
    ap.add_argument("--screen", default="1920x1080")
    ap.add_argument("--link", default="150,50,5")
    a = ap.parse_args()
    sim, assets = os.path.abspath(a.sim), os.path.abspath(a.assets)
    reactions = [int(r) for r in a.reactions.split(",")]
    jobs = [(r, seed) for r in reactions for seed in range(1, a.seeds + 1)]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for reaction, side, tick in pool.map(lambda j: play(sim, assets, a.screen, a.link, *j), jobs):
            results.setdefault(reaction, []).append((side, tick))
    print(f"The reference player against itself, {a.seeds} seeds a reaction time, {a.screen}, "
          f"link {a.link or 'none'}\n")
    print("| reaction | side 0 won | side 1 won | undecided | median length |")
    print("|---|---|---|---|---|")
    ok = True
    for r in reactions:
        rs = results[r]
        won = [sum(1 for s, _ in rs if s == k) for k in (0, 1)]
        decided = won[0] + won[1]
        ticks = sorted(t for _, t in rs)
        median = ticks[len(ticks) // 2] / 100
        share = [w / decided if decided else 0 for w in won]
        print(f"| {r / 1000:g} s | {won[0]} ({100 * share[0]:.0f} %) | {won[1]} ({100 * share[1]:.0f} %) | "
              f"{len(rs) - decided} | {median:.0f} s |")
        ok = ok and decided > 0 and all(0.4 <= s <= 0.6 for s in share)
    print()
    print("goal: each side wins 40-60 % at every reaction time:", "met" if ok else "NOT met")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
