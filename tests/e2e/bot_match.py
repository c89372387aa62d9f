#!/usr/bin/env python3
"""Plays one whole match in the real window, as a player would, and reports how it ended.

Not part of ./test: a match runs in real time (about a minute) and the computer's choices are
random, so the outcome varies; the last screen, with the caption of the end button, is saved. It starts Xvfb, runs the game, and plays by looking at the
screen: both workers put up a barracks, privates are queued, every enemy unit in sight is
attacked by everyone, and once the army is large enough it crosses the map to the computer's
tower and barracks. When the end button appears it is clicked, and the game must end with 0.

    python3 tests/e2e/bot_match.py --game build/test/skirmish --assets build/test/assets
"""
import argparse
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import play_test as p  # noqa: E402

HAT = (250, 230, 90)  # only workers wear it
BUTTON_FACES = ((225, 225, 225), (229, 241, 251))


def clusters(shot, color):
    return p.clusters(shot, color, reach=24)


def end_caption_shown(shot):
    return shot.px(700, 362) in BUTTON_FACES and shot.px(645, 365) in BUTTON_FACES


def select_everything(s):
    s.click(p.W - 5, p.PANEL_TOP - 4, button=3)  # right press: nothing selected, no building either
    s.xdo("mousemove", 6, 6)  # clear of the edge, where the view would scroll
    s.xdo("mousedown", 1)
    s.xdo("mousemove", p.W - 5, p.PANEL_TOP - 4)
    s.xdo("mouseup", 1)


def attack_what_is_in_sight(s, shot):
    crimson = clusters(shot, p.CRIMSON)
    targets = [c for c in crimson if 3 <= c[2] < 40] or [c for c in crimson if c[2] >= 40]
    if not targets:
        return False
    select_everything(s)
    s.click(targets[0][0], targets[0][1])
    return True


def hunt(s, log):
    """With the army in view selected, sweeps the map for a computer unit and sends it there."""
    select_everything(s)
    s.key("Left", repeat=700, delay=1)
    s.key("Up", repeat=800, delay=1)
    for row in range(6):
        for col in range(3):
            crimson = clusters(s.shot(), p.CRIMSON)
            if crimson:
                s.click(crimson[0][0], crimson[0][1])
                log(f"found the computer's last units in view {row}, {col}")
                return True
            if col < 2:
                s.key("Left" if row % 2 else "Right", repeat=300, delay=1)
        s.key("Down", repeat=120, delay=1)
    return False


def play(s, log):
    time.sleep(1.0)
    for x, y, _ in p.find_workers(s.shot()):
        s.click(x, y)
    s.click(100, 630)  # build
    s.click(240, 630)  # barracks
    bx, by = 640, 300
    s.xdo("mousemove", bx, by)
    time.sleep(0.1)
    s.click(bx, by)
    log("workers building a barracks")
    time.sleep(4.5)
    s.click(bx, by)  # deselect, then select: the training menu opens
    time.sleep(0.2)
    s.click(bx, by)
    s.xdo("mousemove", 100, 630)
    for _ in range(60):
        s.xdo("click", 1)
    s.click(20, 20, button=3)
    for x, y, _ in clusters(s.shot(), HAT):  # the workers join the privates below the barracks
        s.click(x, y)
    s.click(bx, by + 90)
    log("privates queued")
    marching = False
    quiet = 0
    deadline = time.time() + 240
    while time.time() < deadline:
        shot = s.shot()
        if end_caption_shown(shot):
            return shot
        army = [c for c in clusters(shot, p.GOLD) if c[2] < 40]
        if not marching and len(army) >= 14:
            select_everything(s)
            s.key("Right", repeat=650, delay=2)
            s.key("Down", repeat=550, delay=2)
            s.click(960, 416)  # the computer's tower
            marching = True
            log(f"marching on the computer's base with {len(army)} units")
            continue
        if attack_what_is_in_sight(s, shot):
            quiet = 0
        elif marching:
            quiet += 1
            if quiet >= 8:  # nothing in sight for a while: go and look for it
                hunt(s, log)
                quiet = 0
        time.sleep(1.0)
    return s.shot()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out", default=".")
    args = ap.parse_args()
    s = p.Session(args.game, args.assets, args.out)
    t0 = time.time()

    def log(message):
        print(f"{time.time() - t0:6.1f} s  {message}", flush=True)

    try:
        s.start_display()
        s.start_game()
        shot = play(s, log)
        path = os.path.join(args.out, "bot_match_end.png")
        shot.save_png(path)
        if not end_caption_shown(shot):
            log(f"no outcome within the time; last screen in {path}")
            return 1
        log(f"the end button is up (screen in {path}); clicking it")
        s.click(700, 375)
        code = s.proc.wait(timeout=3)
        log(f"the game ended with status {code}")
        return 0 if code == 0 else 1
    finally:
        s.stop_all()


if __name__ == "__main__":
    sys.exit(main())
