#!/usr/bin/env python3
"""The ladder of levels: the reference player's win rate on every level at every reaction time,
on the desktop's two usual screens and a phone's, over many seeds.
    python3 bench/difficulty.py [--sim build/bench/skirmish-sim] [--assets build/test/assets]
                                [--seeds 200] [--screens 1280x720,1920x1080,390x844]
Each match is played until it is decided (or an hour of game time). The goals, on both desktop
screens: the reference player wins about half (30-70 %) on beginner at 8 s and on easy at 3 s,
hard is won 15-55 % at 0.3 s, and at every reaction time the levels are in order (beginner >=
easy >= normal >= hard, within two points). Normal is what the game has always been; its figures are whatever that
computer gives. The phone's row is for the record."""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

LEVELS = ("beginner", "easy", "normal", "hard")
REACTIONS = (300, 600, 1000, 2000, 3000, 5000, 8000)
DESKTOPS = ("1280x720", "1920x1080")


def play(sim, assets, screen, level, reaction, seed):
    out = subprocess.run([sim, "--player", "reference", "--reaction", str(reaction), "--difficulty", level,
                          "--seed", str(seed), "--screen", screen], cwd=assets, capture_output=True, text=True,
                         check=True).stdout
    m = re.search(r"^(won|lost|undecided) at tick (\d+)$", out.strip().splitlines()[-1])
    if not m:
        sys.exit(f"difficulty.py: unexpected output for {level} {reaction} {seed} {screen}: {out!r}")
    return screen, level, reaction, m.group(1) == "won"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--sim", default="build/bench/skirmish-sim")
    ap.add_argument("--assets", default="build/test/assets")
    ap.add_argument("--seeds", type=int, default=200)
    ap.add_argument("--screens", default=",".join(DESKTOPS + ("390x844",)))
    a = ap.parse_args()
    sim, assets = os.path.abspath(a.sim), os.path.abspath(a.assets)
    screens = a.screens.split(",")
    jobs = [(screen, level, reaction, seed) for screen in screens for level in LEVELS for reaction in REACTIONS
            for seed in range(1, a.seeds + 1)]
    wins = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for screen, level, reaction, won in pool.map(lambda j: play(sim, assets, *j), jobs):
            wins.setdefault((screen, level, reaction), []).append(won)
    rate = {k: sum(v) / len(v) for k, v in wins.items()}
    print(f"The reference player's wins, {a.seeds} seeds a cell, each match until it is decided\n")
    for screen in screens:
        print(f"{screen}:\n")
        print("| level | " + " | ".join(f"{r / 1000:g} s" for r in REACTIONS) + " |")
        print("|---|" + "---|" * len(REACTIONS))
        for level in LEVELS:
            print(f"| {level} | " + " | ".join(f"{100 * rate[(screen, level, r)]:.0f} %" for r in REACTIONS) + " |")
        print()
    desktops = [s for s in DESKTOPS if s in screens]
    goals = [(f"about half on {level} at {r / 1000:g} s ({s})", 0.3 <= rate[(s, level, r)] <= 0.7)
             for level, r in (("beginner", 8000), ("easy", 3000)) for s in desktops]
    goals += [(f"hard won 15-55 % at 0.3 s ({s})", 0.15 <= rate[(s, "hard", 300)] <= 0.55) for s in desktops]
    # In order within two points, the noise of 200 seeds (a level a seed behind the next is level).
    goals += [(f"the levels in order at every reaction time ({s})",
               all(rate[(s, a_, r)] >= rate[(s, b_, r)] - 0.02 for a_, b_ in zip(LEVELS, LEVELS[1:])
                   for r in REACTIONS))
              for s in desktops]
    for what, met in goals:
        print(f"- {what}: {'met' if met else 'NOT MET'}")
    return 0 if all(m for _, m in goals) else 1


if __name__ == "__main__":
    sys.exit(main())
