#!/usr/bin/env python3
"""The golden runs of tests/data/goldens.txt, from the command line.

  tests/goldens.py diff NAME [--ref REV] [--sim PATH]
      Builds skirmish-sim as it was at REV (HEAD by default: the rules as committed) in
      build/golden-ref, runs golden NAME with it and with PATH (build/test/skirmish-sim by
      default: the working tree), and prints the first tick whose hash differs and every field
      of the world that differs there, before (REV) and after (PATH).
  tests/goldens.py check [--sim PATH] [--node] [--assets DIR]
      Plays every golden with PATH and compares: with --node, PATH is the browser build's
      runner (build/web/skirmish-sim.js) run by node, which must give the native hashes.
  tests/goldens.py regenerate [--sim PATH]
      Rewrites the table's hashes with what PATH gives. Only after a change of the rules that
      an issue asks for: every golden that moves is a rule that moved.
"""
import argparse
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TABLE = os.path.join(ROOT, "tests", "data", "goldens.txt")
DATA = os.path.join(ROOT, "tests", "data")


def read_table():
    rows = []
    with open(TABLE) as f:
        for line in f:
            if not line.strip() or line.startswith("#"):
                rows.append((None, line))
                continue
            words = line.split()
            row = dict(name=words[0].rstrip(":"), script=words[1], seed=words[2], screen=words[3],
                       ticks=int(words[4]), mode=words[5])
            if row["mode"] == "every":
                row["every"], row["hashes"] = int(words[6]), words[7:]
            else:
                row["every"], row["hashes"] = 0, words[6:]
            rows.append((row, line))
    return rows


RUNNER = {"node": False, "assets": None}


def sim(path, row, *extra):
    assets = RUNNER["assets"] or os.path.join(os.path.dirname(path), "assets")
    prefix = ["node", path] if RUNNER["node"] else [path]
    args = [*prefix, "--seed", row["seed"], "--screen", row["screen"], "--script",
            os.path.join(DATA, row["script"]), "--assets", assets, *extra]
    return subprocess.run(args, capture_output=True, text=True, check=True).stdout


def state(path, row, ticks):
    out = sim(path, row, "--ticks", str(ticks), "--json", "-")
    return json.loads(out[out.index("{"):])  # after any "game closed at tick N"


def run_hashes(path, row):
    """The hashes the table keeps for a row, as `path` gives them."""
    if row["every"]:
        out = sim(path, row, "--ticks", str(row["ticks"]), "--hash-every", str(row["every"]))
        return [l.split()[1] for l in out.splitlines() if re.match(r"^\d+ [0-9a-f]{16}$", l)]
    return [state(path, row, row["ticks"])["hash"]]


def build_ref(rev):
    ref = os.path.join(ROOT, "build", "golden-ref")
    src = os.path.join(ref, "src")
    if os.path.isdir(src):
        subprocess.run(["git", "-C", src, "checkout", "-q", "--detach", rev], check=True)
    else:
        subprocess.run(["git", "-C", ROOT, "worktree", "add", "-q", "--detach", src, rev], check=True)
    out = os.path.join(ref, "build")
    subprocess.run(["cmake", "-S", src, "-B", out, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
                    "-DSKIRMISH_TESTS=OFF", "-DSKIRMISH_BENCH=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", out, "--target", "skirmish-sim", "assets"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(out, "skirmish-sim")


def flatten(value, path="", out=None):
    out = {} if out is None else out
    if isinstance(value, dict):
        for k, v in value.items():
            flatten(v, f"{path}.{k}" if path else k, out)
    elif isinstance(value, list):
        out[path + ".length"] = len(value)
        for i, v in enumerate(value):
            flatten(v, f"{path}[{i}]", out)
    else:
        out[path] = value
    return out


def diff(args):
    rows = [r for r, _ in read_table() if r and r["name"] == args.name]
    if not rows:
        sys.exit(f"no golden named {args.name!r} in {TABLE}")
    row = rows[0]
    ref = build_ref(args.ref)
    every = ["--ticks", str(row["ticks"]), "--hash-every", "1"]
    before = sim(ref, row, *every).splitlines()
    after = sim(args.sim, row, *every).splitlines()
    first = next((i for i, (a, b) in enumerate(zip(before, after)) if a != b), None)
    if first is None and len(before) == len(after):
        tick = row["ticks"]
        print(f"every tick hashes the same; the runs differ after the last tick ({tick})")
    else:
        first = first if first is not None else min(len(before), len(after))
        tick = int((before + after)[first].split()[0]) if first < len(before) else first + 1
        print(f"golden {row['name']}: the first tick whose hash differs is {tick}")
        if first > 0:
            print(f"  (tick {tick - 1} agrees: {before[first - 1].split()[1]})")
    a = flatten(state(ref, row, tick))
    b = flatten(state(args.sim, row, tick))
    changed = [k for k in sorted(set(a) | set(b)) if a.get(k) != b.get(k) and k != "hash"]
    print(f"fields that differ at tick {tick} ({len(changed)}), before ({args.ref}) -> after:")
    for k in changed[:60]:
        print(f"  {k}: {a.get(k, '(none)')} -> {b.get(k, '(none)')}")
    if len(changed) > 60:
        print(f"  ... and {len(changed) - 60} more")


def check(args):
    RUNNER["node"], RUNNER["assets"] = args.node, args.assets
    bad = 0
    rows = [r for r, _ in read_table() if r]
    for row in rows:
        hashes = run_hashes(args.sim, row)
        ok = hashes == row["hashes"]
        bad += not ok
        print(f"{'ok  ' if ok else 'DIFF'} {row['name']}" + ("" if ok else f": {' '.join(hashes)}"))
    print(f"{len(rows) - bad} passed, {bad} failed")
    sys.exit(1 if bad else 0)


def regenerate(args):
    lines = []
    for row, line in read_table():
        if not row:
            lines.append(line)
            continue
        hashes = run_hashes(args.sim, row)
        if hashes != row["hashes"]:
            print(f"{row['name']}: {' '.join(row['hashes'])} -> {' '.join(hashes)}")
        head = f"{row['name']}: {row['script']} {row['seed']} {row['screen']} {row['ticks']}"
        mode = f"every {row['every']}" if row["every"] else "final"
        lines.append(f"{head} {mode} {' '.join(hashes)}\n")
    with open(TABLE, "w") as f:
        f.writelines(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = ap.add_subparsers(dest="command", required=True)
    d = sub.add_parser("diff")
    d.add_argument("name")
    d.add_argument("--ref", default="HEAD")
    d.add_argument("--sim", default=os.path.join(ROOT, "build", "test", "skirmish-sim"))
    c = sub.add_parser("check")
    c.add_argument("--sim", default=os.path.join(ROOT, "build", "test", "skirmish-sim"))
    c.add_argument("--node", action="store_true")
    c.add_argument("--assets")
    r = sub.add_parser("regenerate")
    r.add_argument("--sim", default=os.path.join(ROOT, "build", "test", "skirmish-sim"))
    args = ap.parse_args()
    {"diff": diff, "check": check, "regenerate": regenerate}[args.command](args)


if __name__ == "__main__":
    main()
