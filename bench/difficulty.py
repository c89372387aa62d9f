#!/usr/bin/env python3
"""The difficulty table: the reference player on every level at two reaction delays, over many
seeds, with the wins and the median match length.
    python3 bench/difficulty.py [--sim build/bench/skirmish-sim] [--assets build/test/assets]
                                [--seeds 200] [--screen 1920x1080]
Each match is played until it is decided (or an hour of game time). The goals: the newcomer
(3 s) wins at least 80 % on easy, the quick player (0.3 s) at least half on normal and at most
30 % on hard, and normal falls between easy and hard at both speeds."""
import argparse
import concurrent.futures
import os
import re
import statistics
import subprocess
import sys

LEVELS = ("easy", "normal", "hard")
REACTIONS = (300, 3000)


def play(sim, assets, screen, level, reaction, seed):
    out = subprocess.run([sim, "--player", "reference", "--reaction", str(reaction), "--difficulty", level,
                          "--seed", str(seed), "--screen", screen], cwd=assets, capture_output=True, text=True,
                         check=True).stdout
    m = re.search(r"^(won|lost|undecided) at tick (\d+)$", out.strip().splitlines()[-1])
    if not m:
        sys.exit(f"difficulty.py: unexpected output for {level} {reaction} {seed}: {out!r}")
    return level, reaction, m.group(1), int(m.group(2))


def clock(ticks):
    s = ticks // 100
    return f"{s // 60}:{s % 60:02d}"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sim", default="build/bench/skirmish-sim")
    ap.add_argument("--assets", default="build/test/assets")
    ap.add_argument("--seeds", type=int, default=200)
    ap.add_argument("--screen", default="1920x1080")
    a = ap.parse_args()
    sim, assets = os.path.abspath(a.sim), os.path.abspath(a.assets)
    jobs = [(level, reaction, seed) for level in LEVELS for reaction in REACTIONS for seed in range(1, a.seeds + 1)]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for level, reaction, outcome, tick in pool.map(lambda j: play(sim, assets, a.screen, *j), jobs):
            results.setdefault((level, reaction), []).append((outcome, tick))
    print(f"{a.seeds} seeds, {a.screen}, the reference player until each match is decided\n")
    print("| level | reaction | won | lost | undecided | median length (won) | median length (lost) |")
    print("|---|---|---|---|---|---|---|")
    rate = {}
    for level in LEVELS:
        for reaction in REACTIONS:
            r = results[(level, reaction)]
            count = {o: sum(1 for x, _ in r if x == o) for o in ("won", "lost", "undecided")}
            rate[(level, reaction)] = count["won"] / len(r)
            med = {o: (clock(int(statistics.median(t for x, t in r if x == o))) if count[o] else "-")
                   for o in ("won", "lost")}
            print(f"| {level} | {reaction / 1000:g} s | {count['won']} ({100 * count['won'] / len(r):.0f} %) | "
                  f"{count['lost']} | {count['undecided']} | {med['won']} | {med['lost']} |")
    goals = [("the newcomer wins at least 80 % on easy", rate[("easy", 3000)] >= 0.8),
             ("the quick player wins at least half on normal", rate[("normal", 300)] >= 0.5),
             ("the quick player wins at most 30 % on hard", rate[("hard", 300)] <= 0.3),
             ("normal falls between easy and hard at both speeds",
              all(rate[("hard", r)] <= rate[("normal", r)] <= rate[("easy", r)] for r in REACTIONS))]
    print()
    for what, met in goals:
        print(f"- {what}: {'met' if met else 'NOT MET'}")
    return 0 if all(m for _, m in goals) else 1


if __name__ == "__main__":
    sys.exit(main())
