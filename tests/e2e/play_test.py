#!/usr/bin/env python3
"""Plays the real game on a virtual X display with real input and checks what the screen shows.

Starts Xvfb at 1280x720, runs the `skirmish` binary in it, drives it with xdotool and reads
screenshots taken with ImageMagick's `import`. Every process it starts is ended by its own pid,
even when a check fails. A failed check prints what it saw and keeps its screenshot in --out.
"""
import argparse
import itertools
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import traceback
import zlib
import struct

from display import start_display

W, H = 1280, 720
PANEL_TOP = H - 128
BLUE = (0, 0, 255)
GREEN = (0, 128, 0)
RED = (255, 0, 0)
GOLD = (250, 196, 30)        # the player's team colour
CRIMSON = (214, 36, 44)      # the computer's team colour
BOX_TITLE = (19, 69, 139)    # title bar of the exit box
ICON_BACK = (214, 222, 200)  # background of the command icons


class CheckFailed(Exception):
    pass


class Shot:
    """A screenshot as rows of RGB bytes."""

    def __init__(self, data, width, height):
        self.data, self.w, self.h = data, width, height

    def px(self, x, y):
        i = (y * self.w + x) * 3
        return tuple(self.data[i:i + 3])

    def count(self, color, x0=0, y0=0, x1=None, y1=None, tol=0):
        x1 = self.w if x1 is None else x1
        y1 = self.h if y1 is None else y1
        n = 0
        for y in range(max(0, y0), min(self.h, y1)):
            row = self.data[(y * self.w) * 3:((y + 1) * self.w) * 3]
            for x in range(max(0, x0), min(self.w, x1)):
                p = row[x * 3:x * 3 + 3]
                if abs(p[0] - color[0]) <= tol and abs(p[1] - color[1]) <= tol and abs(p[2] - color[2]) <= tol:
                    n += 1
        return n

    def region(self, x0, y0, x1, y1):
        return b"".join(self.data[(y * self.w + x0) * 3:(y * self.w + x1) * 3] for y in range(y0, y1))

    def save_png(self, path):
        raw = b"".join(b"\x00" + self.data[y * self.w * 3:(y + 1) * self.w * 3] for y in range(self.h))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0))
                    + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


class Session:
    """One Xvfb display for the whole suite, and at most one game on it at a time."""

    def __init__(self, game, assets, out):
        self.game, self.assets, self.out = os.path.abspath(game), os.path.abspath(assets), os.path.abspath(out)
        self.xvfb = None
        self.proc = None
        self.display = None
        self.env = None
        self.last_shot = None
        self.slow = 1.0

    def start_display(self):
        self.xvfb, self.display = start_display(f"{W}x{H}", 99)
        # A config folder of the suite's own: a match won here never hides the person's hints.
        self.config = os.path.join(self.out, "config")
        shutil.rmtree(self.config, ignore_errors=True)
        # The desktop's locale chooses the first language: the suite's is the plain one, where
        # the game starts in its own default, Hungarian.
        self.env = {k: v for k, v in os.environ.items() if k not in ("LC_ALL", "LC_MESSAGES")}
        self.env.update(DISPLAY=self.display, SDL_RENDER_DRIVER="software", LANG="C.UTF-8",
                        SDL_FRAMEBUFFER_ACCELERATION="0", XDG_CONFIG_HOME=self.config)

    def start_game(self, cwd=None, args=(), env=None):
        self.proc = subprocess.Popen([self.game, *args], cwd=cwd or self.assets, env=dict(self.env, **(env or {})),
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        return self.proc

    def stop_game(self):
        if self.proc and self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
            self.proc.wait()
        self.proc = None

    def stop_all(self):
        self.stop_game()
        if self.xvfb and self.xvfb.poll() is None:
            self.xvfb.terminate()
            try:
                self.xvfb.wait(5)
            except subprocess.TimeoutExpired:
                self.xvfb.kill()
                self.xvfb.wait()

    def shot(self):
        ppm = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env, capture_output=True,
                             check=True, timeout=20).stdout
        # P6\n<w> <h>\n<max>\n<data>
        parts = ppm.split(maxsplit=4)
        if parts[0] != b"P6" or parts[3] != b"255":
            raise RuntimeError(f"unexpected screenshot format {parts[:4]}")
        width, height = int(parts[1]), int(parts[2])
        self.last_shot = Shot(parts[4][:width * height * 3], width, height)
        return self.last_shot

    def xdo(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True, timeout=60)

    def click(self, x, y, button=1):
        self.xdo("mousemove", x, y)
        time.sleep(0.05)
        self.xdo("click", button)
        time.sleep(0.1)

    def key(self, name, repeat=1, delay=0):
        if repeat > 1:
            self.xdo("key", "--repeat", repeat, "--delay", delay, name)
        else:
            self.xdo("key", name)
        time.sleep(0.1)

    def wait_for(self, what, test, timeout):
        """Polls screenshots until test(shot) is true; fails with what the last one showed. A
        slow build (the sanitizers') gets `slow` times as long."""
        timeout *= self.slow
        deadline = time.time() + timeout
        while True:
            shot = self.shot()
            ok = test(shot)
            if ok:
                return shot
            if time.time() > deadline:
                raise CheckFailed(f"{what}: not seen within {timeout} s")
            time.sleep(0.2)


def check(cond, message):
    if not cond:
        raise CheckFailed(message)


def running(s):
    return s.proc is not None and s.proc.poll() is None


def clusters(shot, color, reach=20):
    """Centres and sizes (in pixels sampled every second row and column) of the groups of
    `color` above the panel; a pixel joins a group whose centre is within `reach` on both axes."""
    points = [(x, y) for y in range(0, PANEL_TOP, 2) for x in range(0, W, 2) if shot.px(x, y) == color]
    groups = []
    for x, y in points:
        for c in groups:
            if abs(c[0] / c[2] - x) < reach and abs(c[1] / c[2] - y) < reach:
                c[0] += x
                c[1] += y
                c[2] += 1
                break
        else:
            groups.append([x, y, 1])
    return [(round(c[0] / c[2]), round(c[1] / c[2]), c[2]) for c in groups]


def find_workers(shot):
    """The player's gold figures: the workers at the start of a match."""
    return clusters(shot, GOLD)


def whole_worker(shot):
    """The worker seen best (the other may stand partly under the first-match hint)."""
    return max(find_workers(shot), key=lambda c: c[2])


FACE_HOVER = (229, 241, 251)  # a push button under the pointer


def pointer_seen(s):
    """Waits until the game answers the pointer: the exit button lights up under it. In the
    window's first moments on the virtual display an input can come before the game sees the
    pointer at all (a first click was lost so, a few times, in the sanitizer build); once the
    button has lit, clicks land. The pointer is nudged a pixel on each look, so that a move the
    game missed is made again."""
    x, y = 10, PANEL_TOP + 2  # on the button's face, clear of its caption
    nudges = itertools.count()

    def lit(shot):
        if shot.px(x, y) == FACE_HOVER:
            return True
        s.xdo("mousemove", x + next(nudges) % 2, y)
        return False

    s.wait_for("the exit button lit under the pointer", lit, 10.0)


def started(s, args=(), tries=2, env=None):
    s.start_game(args=args, env=env)
    try:
        shot = s.wait_for("start-up: battlefield, panel and workers",
                          lambda sh: sh.px(640, 300) == BLUE and sh.px(640, 700) == GREEN and find_workers(sh), 2.0)
        pointer_seen(s)
        return shot
    except CheckFailed as e:
        if s.proc.poll() is None:
            raise
        said = s.proc.stderr.read().decode(errors="replace").strip()
        # A refused connection is the virtual display's, not the game's: one more start.
        if tries > 1 and "no display to open" in said:
            print("    the display refused the game's connection; starting it once more")
            time.sleep(1.0)
            return started(s, args, tries - 1)
        raise CheckFailed(f"{e}; the game exited with {s.proc.returncode}: {said}") from None


# ---- the checks ---------------------------------------------------------------------------

def check_startup(s):
    t0 = time.time()
    shot = started(s)
    took = time.time() - t0
    check(running(s), "the game is not running after start-up")
    found = subprocess.run(["xdotool", "search", "--name", "^Form1$", "getwindowgeometry"], env=s.env,
                           capture_output=True, text=True).stdout
    check(f"Geometry: {W}x{H}" in found and "Position: 0,0" in found, f"no full-screen window \"Form1\": {found!r}")
    check(shot.count(BLUE, 0, 0, W, PANEL_TOP) > W * PANEL_TOP * 0.8, "the battlefield is not mostly blue")
    check(shot.count(GREEN, 0, PANEL_TOP, W, H) > W * 100, "the panel is not green")
    # The "Esc: X" push button at (1, 593), 75 x 25: a grey face with dark text.
    face = shot.px(5, PANEL_TOP + 5)
    check(face[0] > 180 and abs(face[0] - face[2]) < 30, f"no push button face at (5, {PANEL_TOP + 5}): {face}")
    check(shot.count((0, 0, 0), 1, PANEL_TOP + 1, 76, PANEL_TOP + 26, tol=60) > 20, "no caption on the exit button")
    # Two workers; they may stand on each other (rarely), so one cluster of gold is enough, and
    # one may stand partly under the first-match hint (y 54 to about 82), showing only its feet.
    workers = find_workers(shot)
    check(1 <= len(workers) <= 2 and all(c[2] >= 8 or c[1] < 100 for c in workers)
          and max(c[2] for c in workers) >= 8, f"worker sprites: {workers}")
    # The main building stands at (800, 800): below the visible field on a 720-pixel screen.
    # Eighty presses take a while on a busy machine (the deadline only bounds a failure), and a
    # press held across ticks scrolls on: the foundation may stand anywhere down its column.
    s.key("Down", repeat=80, delay=4)
    foundation = s.wait_for("the main building's foundation after scrolling down",
                            lambda sh: sh.count(GOLD, 700, 0, 900, PANEL_TOP) > 600, 30.0)
    check(foundation.count(GOLD, 700, 0, 900, PANEL_TOP) > 600, "no foundation")
    print(f"    start-up took {took:.2f} s")


def check_typical_order(s):
    shot = started(s)
    wx, wy, _ = whole_worker(shot)
    s.click(wx, wy)
    s.wait_for("worker menu icons at x = 79 and 147",
               lambda sh: sh.count(ICON_BACK, 79, 593, 143, 657) > 500 and sh.count(ICON_BACK, 147, 593, 211, 657) > 500
               and sh.count(ICON_BACK, 215, 593, 279, 657) == 0, 2.0)
    s.click(79 + 32, 593 + 40)  # build
    s.wait_for("build menu with four icons", lambda sh: sh.count(ICON_BACK, 283, 593, 347, 657) > 500, 2.0)
    s.click(215 + 32, 593 + 40)  # barracks
    bx, by = 900, 300
    s.click(bx, by)
    s.wait_for("the placed barracks", lambda sh: sh.count(GOLD, bx - 56, by - 40, bx + 56, by + 40) > 800, 2.0)
    # A red beam from the worker into the barracks (the health bar sits above the sprite).
    s.wait_for("a beam while the worker builds",
               lambda sh: sh.count(RED, bx - 56, by - 38, bx + 56, by + 40) > 3, 8.0)


def check_scrolling(s):
    before = started(s)
    check(before.count(CRIMSON, 0, 0, W, PANEL_TOP) == 0, "computer buildings seen before scrolling")
    s.key("Right", repeat=700, delay=2)
    s.key("Down", repeat=650, delay=2)
    s.wait_for("the computer's buildings after scrolling",
               lambda sh: sh.count(CRIMSON, 0, 0, W, PANEL_TOP) > 500, 5.0)


def check_language(s):
    open_worker_menu(s, started(s))
    s.xdo("mousemove", 300, 300)
    plain = s.wait_for("no caption away from the icon", lambda sh: True, 1.0).region(79, 593, 200, 615)
    s.xdo("mousemove", 100, 640)
    hungarian = s.wait_for("Hungarian caption on hover",
                           lambda sh: sh.region(79, 593, 200, 615) != plain, 2.0).region(79, 593, 200, 615)
    s.key("l")
    english = s.wait_for("English caption after L",
                         lambda sh: sh.region(79, 593, 200, 615) not in (plain, hungarian), 2.0)
    # "Building" is wider than "Építés": its text box reaches further right.
    check(english.region(79, 593, 200, 615) != hungarian, "the caption did not change with the language")
    s.stop_game()
    # The first language is the desktop's: English for an English locale, and for any the game
    # does not speak; the recording names it.
    path = os.path.join(s.out, "locale.txt")
    for locale, language in (("en_GB.UTF-8", 1), ("de_DE.UTF-8", 1), ("hu_HU.UTF-8", 0)):
        started(s, ["--record", path], env={"LANG": locale})
        header = recorded(path)
        check(f"language {language}" in header, f"LANG={locale}: the recording's header {header}")
        s.stop_game()


def open_worker_menu(s, shot, what="worker menu"):
    """Clicks the worker seen best and waits for its menu; a first click the game lost (seen now
    and then on a busy machine) is made once more, on the worker seen anew."""
    for attempt in range(2):
        if attempt:
            s.click(600, 300, button=3)  # nothing selected, then once more
            shot = s.shot()
        wx, wy, _ = whole_worker(shot)
        s.click(wx, wy)
        try:
            return s.wait_for(what, lambda sh: sh.count(ICON_BACK, 79, 593, 143, 657) > 500, 2.0)
        except CheckFailed:
            if attempt:
                raise
            print(f"    {what}: not seen after the first click, once more")


def click_and_time_the_end(s, x, y, what, most):
    """Clicks at (x, y) and requires the game to end with status 0 within `most` seconds."""
    s.xdo("mousemove", x, y)
    time.sleep(0.1)
    t0 = time.time()
    s.xdo("click", 1)
    try:
        code = s.proc.wait(timeout=max(1.0, most) * s.slow)
    except subprocess.TimeoutExpired:
        raise CheckFailed(f"the game did not end within a second of {what}")
    took = time.time() - t0
    check(code == 0, f"exit status {code} after {what}")
    check(took < most * s.slow, f"the game ended {took:.2f} s after {what}")
    print(f"    ended {took:.2f} s after {what}")


def check_exit(s):
    shot = started(s)
    workers = find_workers(shot)
    for attempt in range(2):
        if attempt:  # a first start that lost the clicks (seen once, the sanitizer build's)
            s.click(600, 100, button=3)  # nothing selected, then once more
            workers = find_workers(s.shot())
        for wx, wy, _ in workers:  # select the workers, then walk far away:
            s.click(wx, wy)        # something moves while the box is open
        s.click(1200, 500)
        try:
            s.wait_for("the workers walking", lambda sh: find_workers(sh) != workers, 2.0)
            break
        except CheckFailed:
            if attempt:
                raise
    s.key("Escape")
    box = s.wait_for("the exit confirmation", lambda sh: sh.count(BOX_TITLE, 450, 285, 830, 315) > 3000, 2.0)
    def outside(sh):  # the battlefield without the box
        return [sh.region(0, y, W, y + 1) if not 280 <= y < 440 else sh.region(0, y, 450, y + 1) + sh.region(830, y, W, y + 1)
                for y in range(PANEL_TOP)]
    # The workers walk on behind the box, which stays: waited for, however busy the machine.
    later = s.wait_for("something moving behind the open box (the game goes on)",
                       lambda sh: outside(sh) != outside(box), 10.0)
    check(later.count(BOX_TITLE, 450, 285, 830, 315) > 3000, "the box went away by itself")
    s.click(780, 408)  # No
    s.wait_for("the box closed after No", lambda sh: sh.count(BOX_TITLE, 450, 285, 830, 315) == 0, 2.0)
    check(running(s), "the game ended after No")
    s.key("Escape")
    s.wait_for("the box again", lambda sh: sh.count(BOX_TITLE, 450, 285, 830, 315) > 3000, 2.0)
    click_and_time_the_end(s, 693, 408, "Yes", 1.0)


def check_broken_asset(s):
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "assets")
        shutil.copytree(s.assets, copy)
        os.remove(os.path.join(copy, "epuletek", "laktanya.bmp"))
        proc = s.start_game(cwd=copy)
        try:
            _, err = proc.communicate(timeout=5)
        except subprocess.TimeoutExpired:
            raise CheckFailed("the game kept running without its picture")
        err = err.decode(errors="replace")
        check(proc.returncode != 0, "exit status 0 with a picture missing")
        check("epuletek/laktanya.bmp" in err, f"the message does not name the file: {err!r}")
        windows = subprocess.run(["xdotool", "search", "--name", "Form1"], env=s.env, capture_output=True)
        check(windows.stdout.strip() == b"", "a window was left open")
        print(f"    said: {err.strip()}")


def check_no_display(s):
    env = {k: v for k, v in s.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    try:
        r = subprocess.run([s.game], cwd=s.assets, env=env, capture_output=True, timeout=10)
    except subprocess.TimeoutExpired:
        raise CheckFailed("the game kept running without a display")
    err = r.stderr.decode(errors="replace")
    check(r.returncode != 0, "exit status 0 without a display")
    check("no display" in err, f"no clear message: {err!r}")
    print(f"    said: {err.strip().splitlines()[-1]}")


def check_silent_display(s):
    """A display that takes the connection and never answers: the game gives up with a line
    naming it and status 1, never a wait without end."""
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    for number in range(150, 250):  # a display number whose port is free here
        try:
            server.bind(("127.0.0.1", 6000 + number))
            break
        except OSError:
            continue
    server.listen(4)  # connections are taken and never answered
    env = dict(s.env, DISPLAY=f"127.0.0.1:{number}")
    env.pop("WAYLAND_DISPLAY", None)
    try:
        # A deadline far past the game's own 8 s, only so that a hang ends the check.
        r = subprocess.run([s.game], cwd=s.assets, env=env, capture_output=True, timeout=300 * s.slow)
    except subprocess.TimeoutExpired:
        raise CheckFailed("the game kept waiting for a display that never answers")
    finally:
        server.close()
    err = r.stderr.decode(errors="replace")
    check(r.returncode == 1 and f"the display 127.0.0.1:{number} does not answer" in err,
          f"a silent display: status {r.returncode}: {err!r}")
    print(f"    said: {err.strip().splitlines()[-1]}")


def check_minimap(s):
    before = started(s)
    check(before.count(CRIMSON, 0, 0, W, PANEL_TOP) == 0, "computer buildings seen at the start")
    check(before.count((0, 0, 96), 1116, 596, 1276, 716) > 5000, "no minimap at the panel's right end")
    s.click(1274, 714)  # its bottom-right corner: the far corner of the battlefield
    s.wait_for("the computer's buildings after a click on the minimap",
               lambda sh: sh.count(CRIMSON, 0, 0, W, PANEL_TOP) > 500, 2.0)
    s.key("Home")
    s.wait_for("the main building's foundation after Home",
               lambda sh: sh.count(GOLD, 0, 0, W, PANEL_TOP) > 300 and sh.count(CRIMSON, 0, 0, W, PANEL_TOP) == 0, 2.0)


def check_pause(s):
    # Seed 7: both workers start, and walk, above the middle of the view, where the pause text
    # must not be (a worker there would be taken for it).
    shot = started(s, ["--seed", "7"])
    for wx, wy, _ in find_workers(shot):
        s.click(wx, wy)
    s.click(1200, 100)  # the workers walk
    time.sleep(0.3)
    s.key("p")
    first = s.wait_for("the pause text at the top", lambda sh: sh.count((0, 0, 0), 560, 0, 720, 26) > 500, 5.0)
    first = s.shot()  # a frame after the pause's own
    time.sleep(1.0)
    second = s.shot()
    check(first.region(0, 0, W, PANEL_TOP) == second.region(0, 0, W, PANEL_TOP),
          "the battlefield changed while paused")
    check(first.count((0, 0, 0), 560, 0, 720, 26) > 500, "no pause text at the top of the view")
    check(first.count((0, 0, 0), 560, 250, 720, 340) < 100, "something still hides the middle of the view")
    s.key("p")
    s.wait_for("the workers walking again",
               lambda sh: sh.region(0, 0, W, PANEL_TOP) != second.region(0, 0, W, PANEL_TOP), 2.0)


def window_geometry(s, want, timeout=5.0):
    """The game window's geometry as xdotool reports it, once it says `want` (or the timeout)."""
    deadline = time.time() + timeout
    found = ""
    while time.time() < deadline and want not in found:
        time.sleep(0.2)
        found = subprocess.run(["xdotool", "search", "--name", "^Form1$", "getwindowgeometry"], env=s.env,
                               capture_output=True, text=True).stdout
    return found


def peak_memory_mb(proc):
    with open(f"/proc/{proc.pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return 0


def check_window_option(s):
    s.start_game(args=["--window", "800x600"])
    found = window_geometry(s, "800x600")
    check("Geometry: 800x600" in found, f"no 800 x 600 window: {found!r}")


def check_huge_screens(s):
    """A window never larger than the display, and little memory, for the largest screens."""
    s.start_game(args=["--window", "16384x16384"])
    found = window_geometry(s, f"{W}x{H}")
    check(f"Geometry: {W}x{H}" in found, f"--window 16384x16384 on a {W}x{H} display: {found!r}")
    time.sleep(1.0)
    mb = peak_memory_mb(s.proc)
    check(mb < 100, f"--window 16384x16384 took {mb:.0f} MB")
    s.stop_game()
    path = os.path.join(s.out, "huge_screen.txt")
    with open(path, "w") as f:
        f.write("seed 5\nscreen 16384x16384\nlanguage 1\n10 key 39\nend 300 0000000000000000\n")
    s.start_game(args=["--replay", path])
    side = min(W, H)  # the square screen shown whole, in proportion
    found = window_geometry(s, f"{side}x{side}")
    check(f"Geometry: {side}x{side}" in found, f"a recorded 16384 x 16384 screen on a {W}x{H} display: {found!r}")
    time.sleep(1.0)
    mb = peak_memory_mb(s.proc)
    print(f"    peak memory with a 16384 x 16384 screen: {mb:.0f} MB")
    check(mb < 100, f"a recorded 16384 x 16384 screen took {mb:.0f} MB")


def check_larger_recorded_screen(s):
    """A match resumed from a recording made on a larger screen than the display keeps its screen
    and is shown whole, scaled down in proportion: the panel's exit button works at its scaled
    place, and the match goes on being recorded."""
    path = os.path.join(s.out, "larger_screen.txt")
    with open(path, "w") as f:
        f.write("seed 5\nscreen 1920x1080\nlanguage 1\n")
    s.start_game(args=["--resume", path])
    found = window_geometry(s, f"{W}x{H}")
    check(f"Geometry: {W}x{H}" in found, f"a 1920 x 1080 recording on a {W}x{H} display: {found!r}")
    s.wait_for("the panel at the window's foot", lambda sh: sh.px(W // 2, H - 20) == GREEN, 5.0)
    scale = W / 1920
    s.click(round((1 + 37) * scale), round((1080 - 127 + 12) * scale))  # "Esc: X", scaled
    s.wait_for("the exit box from the scaled button", lambda sh: sh.count(BOX_TITLE) > 1000, 3.0)
    s.key("y")
    check(s.proc.wait(timeout=5) == 0, "the scaled match did not end with status 0")
    r = replay(s, path)
    check(r.returncode == 0 and "replay matches the recording" in r.stdout,
          f"the scaled match's recording: status {r.returncode}: {r.stdout.strip()} {r.stderr.strip()}")


def check_recording_failures(s):
    """A recording that cannot be written is never lost in silence."""
    t0 = time.time()
    s.start_game(args=["--record", "/nonexistent/match.txt"])
    status = s.proc.wait(timeout=10)
    said = s.proc.stderr.read().decode()
    check(status == 2 and "cannot write the recording /nonexistent/match.txt" in said,
          f"a bad --record path: {status} {said!r}")
    check(time.time() - t0 < 3, "a bad --record path was found late")
    # A full disk: the match goes on, the window says so at once, the exit says so too.
    started(s, ["--record", "/dev/full"])
    s.wait_for("the warning that the recording is lost", lambda sh: sh.count((255, 255, 0), 0, 0, W, 24) > 100, 3.0)
    quit_by_box(s)
    status = s.proc.wait(timeout=5)
    said = s.proc.stderr.read().decode()
    check(status == 1 and "cannot write the recording /dev/full" in said, f"--record /dev/full: {status} {said!r}")
    # A pipe whose reader goes away mid-match: the match plays on and the window says the
    # recording stopped, then the exit says why (never the silent end of a signal).
    fifo = os.path.join(s.out, "reader_goes_away")
    if os.path.exists(fifo):
        os.remove(fifo)
    os.mkfifo(fifo)
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    try:
        started(s, ["--record", fifo])
        header = os.read(reader, 65536).decode()  # written before the first frame
        check(header.startswith("# Skirmish recording"), f"the recording through a pipe: {header!r}")
    finally:
        os.close(reader)
    s.click(600, 400, button=3)
    s.wait_for("the warning that the recording stopped", lambda sh: sh.count((255, 255, 0), 0, 0, W, 24) > 100, 3.0)
    quit_by_box(s)
    status = s.proc.wait(timeout=120 * s.slow)  # the exit after Yes; the deadline only ends a hang
    said = s.proc.stderr.read().decode()
    check(status == 1 and f"cannot write the recording {fifo}: Broken pipe" in said,
          f"--record to a pipe whose reader went away: {status} {said!r}")


def check_replay_statuses(s):
    """The window's replay exits as skirmish-sim does: 1 when the replay differs, 2 when the
    recording is malformed, saying where."""
    source = os.path.join(s.out, "recorded_0.txt")
    if not os.path.exists(source):
        play_recorded(s, source)
        s.proc = None
    with open(source) as f:
        text = f.read()
    differs = re.sub(r"^seed (\d+)$", lambda m: f"seed {int(m.group(1)) + 1}", text, count=1, flags=re.M)
    lines = text.splitlines(keepends=True)
    broken = "".join(lines[:-2] + ["12 dance\n"] + lines[-2:])
    broken_line = len(lines) - 1
    for name, body, want_status, want in [("differs", differs, 1, "replay differs from the recording"),
                                          ("malformed", broken, 2, f"line {broken_line}: unknown event")]:
        path = os.path.join(s.out, f"replay_{name}.txt")
        with open(path, "w") as f:
            f.write(body)
        status, said = watch_until_said(s, path, ["plus", "plus", "plus"], 30.0)
        check(status == want_status and want in said, f"a replay that {name}: {status} {said!r}")
    # Quit long before the broken line: what is wrong is said, and the status says it too.
    s.start_game(args=["--replay", os.path.join(s.out, "replay_malformed.txt")])
    s.wait_for("the replay", lambda sh: sh.px(640, 700) == GREEN, 5.0)
    quit_by_box(s)
    status = s.proc.wait(timeout=5)
    err = s.proc.stderr.read().decode()
    check(status == 2 and f"line {broken_line}: unknown event" in err,
          f"a malformed replay quit early: {status} {err!r}")


def watch_to_the_hash(s, paths):
    for path in paths:
        status, said = watch_until_said(s, path, ["plus", "plus", "plus"], 30.0)
        name = os.path.basename(path)
        check(status == 0 and "replay matches the recording" in said, f"{name} in the window: {status} {said!r}")
        print(f"    {name}: {said}")


def check_corpus_recordings(s):
    """The fuzz corpus's recordings, shown in the window, replay to their hashes: among them a
    control group kept before the battlefield is emptied and then selected."""
    corpus = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus", "recording")
    watch_to_the_hash(s, [os.path.join(corpus, name) for name in sorted(os.listdir(corpus))])


def check_kept_recordings(s):
    """Recordings kept from earlier builds, one of each maker's (the window, the page, the
    reference player), shown in the window, replay to their hashes by the rules version each
    names."""
    kept = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "recordings")
    watch_to_the_hash(s, [os.path.join(kept, name) for name in ("window-easy.txt", "page-phone.txt", "reference-normal.txt")])


def quit_by_box(s):
    """Esc, the exit box, and Yes."""
    s.key("Escape")
    s.wait_for("the exit confirmation", lambda sh: sh.count(BOX_TITLE, 450, 285, 830, 315) > 3000, 2.0)
    s.key("y")


def play_recorded(s, path):
    """A short match with --record: the typical order, drags, right clicks, scrolling, the
    language, then Esc and Yes. Returns the exit status."""
    # A slow build (the sanitizers') plays on easy, where the computer's first raid comes after
    # three minutes: a click lost in the window's first moments (seen a few times there, on a
    # busy machine too; the cause is not known) is made again on a worker that is still alive.
    shot = started(s, ["--record", path] + (["--difficulty", "easy"] if s.slow > 1 else []))
    for attempt in range(3):
        wx, wy, _ = whole_worker(shot)
        s.click(wx, wy)
        try:
            s.wait_for("worker menu", lambda sh: sh.count(ICON_BACK, 79, 593, 143, 657) > 500, 3.0)
            break
        except CheckFailed:
            if attempt == 2:
                raise
            print("    the click on a worker showed no menu; once more")
            shot = s.shot()
    s.click(79 + 32, 593 + 40)  # build
    s.wait_for("build menu", lambda sh: sh.count(ICON_BACK, 283, 593, 347, 657) > 500, 2.0)
    s.click(215 + 32, 593 + 40)  # barracks
    s.click(900, 300)
    s.wait_for("a beam while the worker builds", lambda sh: sh.count(RED, 844, 262, 956, 340) > 3, 8.0)
    s.xdo("mousemove", 100, 100, "mousedown", 1, "mousemove", 600, 500, "mouseup", 1)  # a drag
    s.click(700, 200, button=3)
    s.click(300, 400)
    s.key("l")
    s.key("Right", repeat=30, delay=5)
    s.key("Left", repeat=30, delay=5)
    time.sleep(0.5)
    quit_by_box(s)
    return s.proc.wait(timeout=5)


def replay(s, path):
    sim = os.path.join(os.path.dirname(s.game), "skirmish-sim")
    return subprocess.run([sim, "--replay", path], cwd=s.assets, capture_output=True, text=True, timeout=120)


def recorded(path):
    """The whole lines a recording being written holds so far (a line still being written is
    left out)."""
    with open(path) as f:
        return f.read().split("\n")[:-1]


def recorded_tick(path):
    """The tick of the last input a recording being written holds."""
    for line in reversed(recorded(path)):
        words = line.split()
        if words and words[0].isdigit():
            return int(words[0])
    return 0


def play_minute(s, path):
    """A minute of a match with --record, played at double speed: both workers sent to build the
    main building, some scrolling, and the computer training and attacking meanwhile, until the
    recording holds an input after the minute; then Esc and Yes."""
    started(s, ["--record", path, "--speed", "200"])
    s.xdo("mousemove", 0, 0, "mousedown", 1, "mousemove", 620, 560, "mouseup", 1)  # both workers
    s.key("Home")  # the view on the foundation
    s.click(W // 2, (H - 128) // 2)  # build it
    deadline = time.time() + 180 * s.slow  # a minute of play even on a machine that lags far
    while recorded_tick(path) < 6000:
        check(time.time() < deadline, f"the match reached only tick {recorded_tick(path)}")
        # Scroll there and back, then wait until the recording holds both keys.
        before = len(recorded(path))
        s.key("Right")
        s.key("Left")
        s.wait_for("the scroll keys in the recording", lambda sh: len(recorded(path)) >= before + 2, 10.0)
    quit_by_box(s)
    return s.proc.wait(timeout=5)


def watch_until_said(s, path, keys, timeout, tries=2):
    """Shows a recording in the window, presses the watcher's keys, and waits for what the replay
    says at its end (stdout or stderr); Esc and Yes then close the window. Returns the exit
    status and what was said. A game that found the virtual display refusing its connection
    (seen once in many hundred starts, right after another client quit) is started once more."""
    s.start_game(args=["--replay", path])
    said = []

    def read(stream):
        said.extend(l.decode() for l in stream)

    readers = [threading.Thread(target=read, args=(p,), daemon=True) for p in (s.proc.stdout, s.proc.stderr)]
    for r in readers:
        r.start()
    try:
        # Any screen size: the battlefield's blue and the panel's green are up.
        s.wait_for("the replay's first frame", lambda sh: sh.count(BLUE) > 5000 and sh.count(GREEN) > 5000, 10.0)
    except CheckFailed:
        time.sleep(0.5)
        if tries > 1 and s.proc.poll() is not None and "no display to open" in " ".join(said):
            print("    the display refused the game's connection; starting it once more")
            time.sleep(1.0)
            return watch_until_said(s, path, keys, timeout, tries - 1)
        raise CheckFailed(f"no first frame of the replay of {path}; it said {' '.join(said)!r}")
    for k in keys:
        s.key(k)
    t0 = time.time()
    while not said and time.time() - t0 < timeout:
        time.sleep(0.2)
    check(said, f"the replay of {path} said nothing in {timeout} s")
    quit_by_box(s)
    status = s.proc.wait(timeout=5)
    for r in readers:
        r.join(2)
    return status, " ".join(l.strip() for l in said)


def watch(s, path, keys, timeout):
    """The window's replay of `path` must end saying it matches the recording."""
    status, line = watch_until_said(s, path, keys, timeout)
    check(status == 0 and "replay matches the recording" in line,
          f"the window's replay of {path} exited {status}: {line!r}")
    return line


def check_rules_recordings(s):
    """Matches on easy and on hard with the full view, played by the reference player and
    recorded: the runner and the window replay each to its hash by the rules its header names
    (the node runner and the clang build replay them later, as recorded_*.txt)."""
    sim = os.path.join(os.path.dirname(s.game), "skirmish-sim")
    for level in ("easy", "hard"):
        path = os.path.join(s.out, f"recorded_rules_{level}.txt")
        r = subprocess.run([sim, "--player", "reference", "--reaction", "300", "--difficulty", level,
                            "--full-view", "--seed", "4", "--screen", "1280x720", "--ticks", "4000",
                            "--record", path], cwd=s.assets, capture_output=True, text=True, timeout=120)
        check(r.returncode == 0 and " at tick " in r.stdout, f"the reference player on {level}: {r.stdout} {r.stderr}")
        with open(path) as f:
            text = f.read()
        check(f"\ndifficulty {level}\n" in text and "\nfull-view on\n" in text, f"the header of {path}: {text[:200]!r}")
        r = replay(s, path)
        check(r.returncode == 0 and "replay matches the recording" in r.stdout, f"{path}: {r.stdout} {r.stderr}")
        print(f"    {level}: {watch(s, path, ['plus', 'plus', 'plus'], 60)}")


def check_player_in_the_window(s):
    """--player reference plays in the window while you watch: its clicks are the match's input,
    recorded like a person's, and the recording replays to its hash."""
    path = os.path.join(s.out, "recorded_player.txt")
    started(s, ["--player", "reference", "--difficulty", "easy", "--seed", "4", "--record", path])
    # The player's opening: its clicks in the recording, and the barracks' queue on the panel.
    s.wait_for("six of the player's clicks in the recording",
               lambda sh: sum(" press left " in l for l in recorded(path)) >= 6, 30.0)
    s.shot().save_png(os.path.join(s.out, "player-hu.png"))  # the hint, a bar, the queue's count
    quit_by_box(s)
    check(s.proc.wait(timeout=5) == 0, "the played game did not end with status 0")
    with open(path) as f:
        text = f.read()
    presses = text.count(" press left ")
    check(presses >= 5 and "\ndifficulty easy\n" in text, f"the player's match: {presses} presses: {text[:300]!r}")
    r = replay(s, path)
    check(r.returncode == 0 and "replay matches the recording" in r.stdout, f"{path}: {r.stdout} {r.stderr}")
    print(f"    {presses} presses by the player; {r.stdout.strip()}")


def check_record_replay(s):
    matched = 0
    for run in range(3):
        path = os.path.join(s.out, f"recorded_{run}.txt")
        check(play_recorded(s, path) == 0, "the recorded game did not end with status 0")
        s.proc = None
        r = replay(s, path)
        check(r.returncode == 0 and "replay matches the recording" in r.stdout,
              f"replay {run} of {path}: status {r.returncode}: {r.stdout.strip()} {r.stderr.strip()}")
        matched += 1
    print(f"    {matched} of 3 recorded matches replayed to the same tick and hash")
    # Shown in the window: the barracks of the recording goes up, and the window's replay
    # reaches the recorded hash, at 1x, 2x and 4x.
    # The replay's view starts on the town hall, so the barracks is looked for as more gold.
    s.start_game(args=["--replay", os.path.join(s.out, "recorded_0.txt")])
    first = s.wait_for("the replay's first frame", lambda sh: sh.px(640, 700) == GREEN, 10.0)
    gold = first.count(GOLD)
    s.wait_for("the recorded barracks in the replay window", lambda sh: sh.count(GOLD) > gold + 800, 10.0)
    s.stop_game()
    for run, keys in enumerate([[], ["plus"], ["plus", "plus"]]):
        line = watch(s, os.path.join(s.out, f"recorded_{run}.txt"), keys, 30.0)
        print(f"    window replay at {2 ** len(keys)}x: {line}")


def check_minute_replay(s):
    path = os.path.join(s.out, "recorded_minute.txt")
    check(play_minute(s, path) == 0, "the minute's game did not end with status 0")
    s.proc = None
    r = replay(s, path)
    check(r.returncode == 0 and "replay matches the recording" in r.stdout,
          f"replay of {path}: status {r.returncode}: {r.stdout.strip()} {r.stderr.strip()}")
    with open(path) as f:
        lines = f.read().splitlines()
    end = [l for l in lines if l.startswith("end ")]
    check(end and int(end[0].split()[1]) > 5000, f"a minute's recording ends too soon: {end}")
    # The computer trained and fought: its units are in the state the runner shows.
    state = subprocess.run([os.path.join(os.path.dirname(s.game), "skirmish-sim"), "--replay", path, "--json", "-"],
                           cwd=s.assets, capture_output=True, text=True, timeout=120).stdout
    check('"kind": "ellkozkatona"' in state or '"kind": "ellpuffancs"' in state,
          "the computer trained nobody in a minute")
    # At 8x, paused and resumed, ten seconds skipped with Page Down.
    line = watch(s, path, ["plus", "plus", "plus", "p", "p", "Next"], 30.0)
    print(f"    window replay of a minute at 8x: {line}")


def check_resume(s):
    """Quit with Esc and Yes, pick the match up with --resume, play on, quit again: the one file
    replays from its start to its final hash."""
    path = os.path.join(s.out, "resumed.txt")
    shot = started(s, ["--record", path])
    wx, wy, _ = whole_worker(shot)
    s.click(wx, wy)
    s.click(600, 400)
    time.sleep(1.0)
    quit_by_box(s)
    check(s.proc.wait(timeout=5) == 0, "the recorded game did not end with status 0")
    s.start_game(args=["--resume", path])
    s.wait_for("the resumed match", lambda sh: sh.px(640, 300) == BLUE and sh.px(640, 700) == GREEN, 5.0)
    s.click(300, 300)
    s.key("Right", repeat=20, delay=5)
    time.sleep(1.0)
    quit_by_box(s)
    check(s.proc.wait(timeout=5) == 0, "the resumed game did not end with status 0")
    said = s.proc.stdout.read().decode()
    check("replay matches the recording" in said and "playing on" in said, f"resume said {said!r}")
    with open(path) as f:
        text = f.read()
    # The first end line stays, as the check the replay makes where the match was picked up.
    check(text.count("\nend ") == 2 and " resume\n" in text, f"unexpected resumed recording: {text[-300:]!r}")
    r = replay(s, path)
    check(r.returncode == 0 and "replay matches the recording" in r.stdout,
          f"the resumed recording: status {r.returncode}: {r.stdout.strip()} {r.stderr.strip()}")


def check_resume_failures(s):
    """Whatever stops a resume, the recording still replays to its old end and can be picked up
    again: no display, a kill while the recording replays (its progress shown in the window), a
    kill while the match is played on."""
    path = os.path.join(s.out, "resume_failures.txt")
    started(s, ["--record", path])
    time.sleep(0.5)
    quit_by_box(s)
    check(s.proc.wait(timeout=5) == 0, "the recorded game did not end with status 0")
    with open(path) as f:
        recorded = f.read()

    def still_good(when, text_before):
        r = replay(s, path)
        check(r.returncode == 0 and ("replay matches the recording" in r.stdout or
                                     "it matches the recording to its end line" in r.stdout),
              f"{when}: the replay says {r.returncode}: {r.stdout.strip()} {r.stderr.strip()}")
        if text_before is not None:
            with open(path) as f:
                check(f.read() == text_before, f"{when}: the recording was changed")

    env = {k: v for k, v in s.env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    r = subprocess.run([s.game, "--resume", path], cwd=s.assets, env=env, capture_output=True, timeout=30)
    check(r.returncode != 0 and b"no display" in r.stderr, f"no display: {r.returncode} {r.stderr!r}")
    still_good("no display", recorded)

    # Killed while the match is played on: the lines played so far stay, and replay.
    s.start_game(args=["--resume", path])
    s.wait_for("the resumed match", lambda sh: sh.px(640, 700) == GREEN, 5.0)
    s.key("Right", repeat=10, delay=5)
    time.sleep(0.5)
    s.stop_game()
    with open(path) as f:
        played = f.read()
    check(played.startswith(recorded) and " resume\n" in played and " key " in played[len(recorded):],
          f"killed during play: {played[len(recorded):]!r}")
    still_good("killed during play", played)

    # A long recording: its replay shows how far it has come, and a kill there changes nothing.
    long_path = os.path.join(s.out, "resume_long.txt")
    with open(long_path, "w") as f:
        f.write(played + "".join(f"{t} key 37\n" for t in range(20000, 3000000, 20000)))
    with open(long_path) as f:
        long_text = f.read()
    s.start_game(args=["--resume", long_path])
    s.wait_for("the replay's progress", lambda sh: sh.px(640, 300) != BLUE and
               sh.count((255, 255, 0), 0, 0, W, H) > 50 and sh.count((128, 128, 128), 0, 0, W, H) > 1000, 10.0)
    s.stop_game()
    with open(long_path) as f:
        check(f.read() == long_text, "killed during the replay: the recording was changed")
    # Esc cancels it, and says so.
    s.start_game(args=["--resume", long_path])
    s.wait_for("the replay's progress", lambda sh: sh.px(640, 300) != BLUE and
               sh.count((128, 128, 128), 0, 0, W, H) > 1000, 10.0)
    s.key("Escape")
    check(s.proc.wait(timeout=5) == 0, "a cancelled resume did not end with status 0")
    said = s.proc.stdout.read().decode()
    check("resume cancelled" in said, f"a cancelled resume said {said!r}")
    with open(long_path) as f:
        check(f.read() == long_text, "cancelled: the recording was changed")

    # And the recording killed during play is picked up once more, and replays whole.
    s.start_game(args=["--resume", path])
    s.wait_for("the resumed match", lambda sh: sh.px(640, 700) == GREEN, 5.0)
    quit_by_box(s)
    check(s.proc.wait(timeout=5) == 0, "the resumed game did not end with status 0")
    r = replay(s, path)
    check(r.returncode == 0 and "replay matches the recording" in r.stdout,
          f"resumed after a kill: {r.returncode}: {r.stdout.strip()} {r.stderr.strip()}")


def gold_centre(shot):
    """Where the player's gold figures are, on average, or None."""
    found = clusters(shot, GOLD)
    if not found:
        return None
    return (sum(x for x, _, _ in found) / len(found), sum(y for _, y, _ in found) / len(found))


def check_speed_and_paused_orders(s):
    """At half speed, paused: a worker is ordered, kept as group 1 and shown, and does nothing
    until the game runs again; then faster; the recording replays to its hash."""
    path = os.path.join(s.out, "speed_pause.txt")
    shot = started(s, ["--record", path, "--speed", "50"])
    s.wait_for("the speed at the top", lambda sh: sh.count((255, 255, 255), 500, 0, 780, 24) > 20, 2.0)
    s.key("p")
    s.wait_for("the pause at the top", lambda sh: sh.count((255, 255, 255), 500, 0, 780, 24) > 60, 2.0)
    open_worker_menu(s, shot, "worker menu while paused")  # selected while paused: its menu opens
    s.xdo("key", "ctrl+1")               # kept as group 1
    s.click(1000, 450)                   # ordered while paused
    s.key("1")
    s.key("1")                           # twice: the view goes to the group
    before = gold_centre(s.shot())
    time.sleep(1.0)
    still = gold_centre(s.shot())
    check(before and still and abs(before[0] - still[0]) < 1 and abs(before[1] - still[1]) < 1,
          f"something moved while paused: {before} -> {still}")
    s.key("p")
    def carried_out(sh):
        moved = gold_centre(sh)
        return moved and abs(moved[0] - still[0]) + abs(moved[1] - still[1]) > 10
    s.wait_for("the order given while paused carried out once the game runs", carried_out, 10.0)
    s.key("plus", repeat=6, delay=30)    # 200%
    time.sleep(1.0)
    quit_by_box(s)
    check(s.proc.wait(timeout=5) == 0, "the game did not end with status 0")
    with open(path) as f:
        text = f.read()
    check(" group keep 1" in text and " group show 1" in text, f"no groups recorded: {text[-400:]!r}")
    r = replay(s, path)
    check(r.returncode == 0 and "replay matches the recording" in r.stdout,
          f"replay of {path}: status {r.returncode}: {r.stdout.strip()} {r.stderr.strip()}")


def check_help(s):
    """F1 shows the help over the game, in the current language, and holds it; F1 closes it."""
    shot = started(s)
    wx, wy, _ = whole_worker(shot)
    s.click(wx, wy)
    s.click(1100, 450)  # walking: the help must stop it
    time.sleep(0.3)
    # Below the hint's strip, whose width changes with the hint (the first raid's is wider).
    black = s.shot().count((0, 0, 0), 0, 100, W, PANEL_TOP)
    s.key("F1")
    shown = s.wait_for("the help", lambda sh: sh.count((0, 0, 0), 0, 100, W, PANEL_TOP) > black + 100000, 2.0)
    shown.save_png(os.path.join(s.out, "help-hu.png"))
    time.sleep(0.5)
    check(s.shot().region(0, 100, W, PANEL_TOP) == shown.region(0, 100, W, PANEL_TOP),
          "the game went on behind the help")
    s.key("F1")
    s.wait_for("the help closed", lambda sh: sh.count((0, 0, 0), 0, 100, W, PANEL_TOP) < black + 1000, 2.0)
    quit_by_box(s)
    check(s.proc.wait(timeout=5) == 0, "the game did not end with status 0")


class StderrLines:
    """The game's standard error (or `stream`), line by line as it comes (read by a thread of its
    own)."""

    def __init__(self, proc, stream=None):
        self.lines = []
        self.ended = False
        self.said = threading.Condition()
        self.thread = threading.Thread(target=self._read, args=(stream or proc.stderr,), daemon=True)
        self.thread.start()

    def _read(self, stream):
        for raw in iter(stream.readline, b""):
            with self.said:
                self.lines.append(raw.decode(errors="replace").rstrip("\n"))
                self.said.notify_all()
        with self.said:
            self.ended = True
            self.said.notify_all()

    def wait(self, s, what, test, timeout, since=0):
        """The first line said (from line `since` on) that passes `test`, woken by each line as it
        comes; the deadline, `timeout` times the build's slowness, only ends a hang."""
        deadline = time.time() + timeout * s.slow
        with self.said:
            while True:
                for line in self.lines[since:]:
                    if test(line):
                        return line
                left = deadline - time.time()
                if left <= 0 or self.ended:
                    raise CheckFailed(f"{what}: not said within {timeout * s.slow} s: {self.lines[-8:]}")
                self.said.wait(left)


def check_hints_in_the_window(s):
    """The hints as the window draws them, in both languages (the game names each one it shows
    on stderr, and its strip changes with it): the plan that wins, a step at a time from what is
    selected (the workers, the hammer, the barracks' icon, a free place, the foundation built
    up); the raid's hint when the raid is near home, until the game is slowed; and none once the
    match is lost."""
    for locale, lang in (("hu_HU.UTF-8", "hu"), ("en_GB.UTF-8", "en")):
        shot = started(s, ["--seed", "7"], env={"SKIRMISH_REPORT_HINTS": "1", "LANG": locale})
        said = StderrLines(s.proc)
        hint = lambda *n: (lambda l: l in [f"skirmish: hint {k}" for k in n])
        said.wait(s, "the first hint: select the workers", hint(0), 10.0)
        first = s.shot()
        wx, wy, _ = whole_worker(first)
        open_worker_menu(s, shot)
        said.wait(s, "a worker selected: the hammer", hint(1), 5.0)
        s.wait_for("the hammer's hint drawn", lambda sh: sh.region(0, 0, W, PANEL_TOP) != first.region(0, 0, W, PANEL_TOP), 3.0)
        s.click(111, 625)  # the hammer: the build menu
        said.wait(s, "the build menu: the barracks' icon", hint(2), 5.0)
        s.click(247, 625)  # the barracks' icon, the third
        said.wait(s, "the barracks' ghost: a free place", hint(3), 5.0)
        # A free place beside the workers: all battlefield there, nothing standing on it.
        ghost = s.shot()
        places = [(min(max(wx + dx, 70), W - 70), min(max(wy + dy, 130), PANEL_TOP - 50))
                  for dx, dy in ((160, 120), (-160, 120), (160, -100), (0, 200), (300, 0))]
        free = [(x, y) for x, y in places if ghost.count(BLUE, x - 60, y - 45, x + 60, y + 45) == 120 * 90]
        check(free, f"no free place beside the worker at ({wx}, {wy})")
        s.click(*free[0])
        going = said.lines.index(said.wait(s, "the foundation laid, the worker at it",
                                           lambda l: l == "skirmish: hint 4 under way", 5.0))
        s.shot().save_png(os.path.join(s.out, f"hint-going-{lang}.png"))
        raid = said.lines.index(said.wait(s, "the raid's hint", hint(12, 13), 60.0, since=going))
        s.shot().save_png(os.path.join(s.out, f"hint-raid-{lang}.png"))
        for _ in range(3):
            s.key("minus")  # the advice taken: 25 %
        said.wait(s, "the raid's hint gone once the game is slowed",
                  lambda l: l.startswith("skirmish: hint ") and not hint(12, 13)(l), 5.0, since=raid)
        s.key("plus", repeat=7, delay=20)  # on at 200 %: the raid, answered, is not told again
        said.wait(s, "no hint once the match is lost", hint(14), 120.0, since=raid)
        lost = s.wait_for("the end button", lambda sh: sh.count((225, 225, 225), 500, 320, 820, 420) > 1000, 5.0)
        lost.save_png(os.path.join(s.out, f"hint-lost-{lang}.png"))
        s.stop_game()


CARD_BLUE = (0, 32, 96)   # behind the start card
CARD_FACE = (225, 225, 225)  # its buttons' face


def card_rows(shot):
    """The start card's rows of buttons, top to bottom: each a list of button centres."""
    rows, y = [], 0
    while y < H:
        xs = [x for x in range(0, W, 2) if shot.px(x, y) == CARD_FACE]
        if not xs:
            y += 2
            continue
        buttons, start = [], xs[0]
        for a, b in zip(xs, xs[1:] + [None]):
            if b is None or b - a > 4:
                buttons.append(((start + a) // 2, y + 12))
                start = b
        rows.append(buttons)
        y += 40  # past this row (the buttons are 34 high)
    return rows


def check_start_card(s):
    """--card, as ./play and the desktop entry open the game: the start card; its 2 plays easy,
    kept in the data folder; the match's exit box comes back to the card, whose list shows the
    match and watches it to its hash; Esc then ends the game."""
    data = os.path.join(s.out, "data")
    shutil.rmtree(data, ignore_errors=True)
    kept = os.path.join(data, "skirmish", "matches")
    s.start_game(args=["--card"], env={"XDG_DATA_HOME": data, "LANG": "en_GB.UTF-8"})
    s.xdo("mousemove", 5, 5)  # off the buttons: one under the pointer is lit
    card = s.wait_for("the start card", lambda sh: sh.px(5, 5) == CARD_BLUE and len(card_rows(sh)) == 3, 5.0)
    card.save_png(os.path.join(s.out, "card-en.png"))
    # The levels, a friend's room (Play a friend, who the friends are, Join), then watch, help,
    # language and quit.
    check([len(r) for r in card_rows(card)] == [4, 3, 4], f"the card's rows: {card_rows(card)}")
    s.key("2")
    s.wait_for("the easy match", lambda sh: sh.px(640, 300) == BLUE and sh.px(640, 700) == GREEN, 5.0)
    names = os.listdir(kept) if os.path.isdir(kept) else []
    check(len(names) == 1 and names[0].endswith("_easy.txt"), f"the kept matches: {names}")
    check("difficulty easy" in recorded(os.path.join(kept, names[0])),
          f"the kept match's header: {recorded(os.path.join(kept, names[0]))}")
    pointer_seen(s)
    quit_by_box(s)
    card = s.wait_for("the card again after the match", lambda sh: sh.px(5, 5) == CARD_BLUE and len(card_rows(sh)) == 3, 5.0)
    s.click(*card_rows(card)[2][0])  # watch a recording: the kept matches listed
    listed = s.wait_for("the kept match listed", lambda sh: len(card_rows(sh)) == 4, 3.0)
    listed.save_png(os.path.join(s.out, "card-kept-en.png"))
    s.click(*card_rows(listed)[3][0])
    said = StderrLines(s.proc, s.proc.stdout)
    s.wait_for("the kept match watched", lambda sh: sh.px(640, 700) == GREEN, 5.0)
    said.wait(s, "the kept match replayed to its hash", lambda l: "replay matches the recording" in l, 30.0)
    s.key("Escape")
    s.key("y")
    s.wait_for("the card after the replay", lambda sh: sh.px(5, 5) == CARD_BLUE, 5.0)
    s.key("Escape")  # the list closes
    s.key("Escape")  # the game ends
    # The deadline only ends a hang.
    check(s.proc.wait(timeout=60 * s.slow) == 0, "the card's Esc did not end the game with status 0")
    # Without --card the match starts at once, as ever (every other check starts so).


def check_end_button(s):
    """The won match of tests/data/victory.txt, picked up just before the computer's last unit
    falls (between ticks 6060 and 6080): a click on the end button closes the game at once."""
    sim = os.path.join(os.path.dirname(s.game), "skirmish-sim")
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "victory.txt")
    with open(script) as f:
        events = [l for l in f if l.strip() and not l.startswith("#") and not l.startswith("6300 ")]
    path = os.path.join(s.out, "near_victory.txt")
    with open(path, "w") as f:
        f.write("seed 7\nscreen 1280x720\nlanguage 0\n" + "".join(events))
    state = subprocess.run([sim, "--seed", "7", "--screen", "1280x720", "--ticks", "6000", "--script", path,
                            "--json", "-"], cwd=s.assets, capture_output=True, text=True, timeout=60).stdout
    with open(path, "a") as f:
        f.write(f"end 6000 {json.loads(state[state.index('{'):])['hash']}\n")
    s.start_game(args=["--resume", path])
    s.wait_for("the resumed match", lambda sh: sh.px(640, 700) == GREEN, 5.0)
    # The match summed up under the end button (kept as a picture, in Hungarian).
    won = s.wait_for("the summary under the end button", lambda sh: sh.count((0, 0, 0), 500, 395, 780, 500) > 5000, 3.0)
    won.save_png(os.path.join(s.out, "summary-hu.png"))
    click_and_time_the_end(s, 700, 375, "the end button", 0.2)
    # A match won here: the first-match hints are gone for good (this suite's own config folder).
    done = os.path.join(s.config, "skirmish", "hints-done")
    check(os.path.exists(done), f"no {done} after a won match")
    os.remove(done)
    # The match picked up again, decided already: a win that was in the recording marks nothing.
    s.start_game(args=["--resume", path])
    s.wait_for("the summary under the end button", lambda sh: sh.count((0, 0, 0), 500, 395, 780, 500) > 5000, 5.0)
    click_and_time_the_end(s, 700, 375, "the end button", 0.2)
    check(not os.path.exists(done), f"{done} after a win picked up from a recording")


def check_killed_recording(s):
    path = os.path.join(s.out, "killed.txt")
    shot = started(s, ["--record", path])
    wx, wy, _ = whole_worker(shot)
    s.click(wx, wy)
    s.click(600, 400)
    # While the game writes it, no other game or runner may: each is refused at once, naming it.
    sim = os.path.join(os.path.dirname(s.game), "skirmish-sim")
    refused = f"cannot write the recording {path}: another game or runner is writing it"
    for what, cmd, status in (("the runner's --record", [sim, "--player", "reference", "--record", path], 1),
                              ("a second game's --resume", [s.game, "--resume", path], 2)):
        # Refused at once; the deadline only ends a hang.
        r = subprocess.run(cmd, cwd=s.assets, env=s.env, capture_output=True, text=True, timeout=300 * s.slow)
        check(r.returncode == status and refused in r.stderr, f"{what} of a recording being written: {r.returncode} {r.stderr!r}")
    s.wait_for("the clicks in the recording", lambda sh: sum(" press left " in l for l in recorded(path)) >= 2, 3.0)
    s.stop_game()  # SIGKILL: no end line
    with open(path) as f:
        text = f.read()
    check("end " not in text and " press left " in text, f"unexpected recording: {text!r}")
    r = replay(s, path)
    check(r.returncode == 0 and "no end line" in r.stdout, f"killed recording: {r.returncode} {r.stdout} {r.stderr}")


CHECKS = [("start-up", check_startup), ("typical order", check_typical_order), ("scrolling", check_scrolling),
          ("language", check_language), ("exit", check_exit), ("broken asset", check_broken_asset), ("no display", check_no_display),
          ("silent display", check_silent_display),
          ("record and replay", check_record_replay), ("a minute recorded and replayed", check_minute_replay),
          ("resume", check_resume), ("resume failures", check_resume_failures),
          ("killed recording", check_killed_recording),
          ("minimap and home", check_minimap), ("pause", check_pause), ("window option", check_window_option),
          ("huge screens", check_huge_screens), ("larger recorded screen", check_larger_recorded_screen),
          ("recording failures", check_recording_failures),
          ("replay statuses", check_replay_statuses), ("speed and paused orders", check_speed_and_paused_orders),
          ("help", check_help), ("hints in the window", check_hints_in_the_window),
          ("start card", check_start_card),
          ("end button", check_end_button), ("rules recordings", check_rules_recordings),
          ("player in the window", check_player_in_the_window),
          ("corpus recordings in the window", check_corpus_recordings),
          ("kept recordings in the window", check_kept_recordings)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--only", help="run only the checks whose name contains this (or, comma-separated, one of these)")
    ap.add_argument("--slow", type=float, default=1.0, help="wait this many times longer (a sanitizer build)")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    s = Session(args.game, args.assets, args.out)
    s.slow = args.slow
    passed = failed = 0
    t0 = time.time()
    try:
        s.start_display()
        for name, fn in CHECKS:
            if args.only and not any(part and part in name for part in args.only.split(",")):
                continue
            print(f"[ RUN  ] {name}", flush=True)
            began = time.time()
            try:
                fn(s)
                passed += 1
                print(f"[  OK  ] {name} ({time.time() - began:.1f} s)", flush=True)
            except Exception as e:  # a failed check, or a tool that broke under it
                failed += 1
                path = os.path.join(args.out, name.replace(" ", "_") + ".png")
                if s.last_shot:
                    s.last_shot.save_png(path)
                print(f"[ FAIL ] {name}: {e}", flush=True)
                if not isinstance(e, CheckFailed):
                    traceback.print_exc()
                print(f"         screenshot: {path}", flush=True)
                if s.proc:
                    if s.proc.poll() is not None:
                        print(f"         the game had exited with {s.proc.returncode}: "
                              f"{s.proc.stderr.read().decode(errors='replace').strip()}")
            finally:
                s.stop_game()
                s.last_shot = None
    finally:
        s.stop_all()
    print(f"end-to-end: {time.time() - t0:.1f} s")
    print(f"{passed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
