#!/usr/bin/env python3
"""Checks the Debian package as a user would meet it, without changing the machine.

    python3 tests/e2e/package_test.py --deb build/test/skirmish_*.deb --data tests/data

The package's file list must hold both programs, the 48 pictures, the desktop entries (the
menu's, and the one that opens skirmish:// links), the icon, the metainfo and the manual pages;
the desktop entries and the metainfo must validate; lintian
must find no error. Unpacked into a scratch folder with dpkg -x, the game must start on a
virtual display from an empty working directory, show its first frame and quit with Esc and
Yes; skirmish-sim from it must replay a script; without its data folder both must say where
they looked for the pictures.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

from display import start_display


class CheckFailed(Exception):
    pass


def check(cond, message):
    if not cond:
        raise CheckFailed(message)


def run(*args, **kw):
    return subprocess.run(list(args), capture_output=True, text=True, timeout=kw.pop("timeout", 120), **kw)


def file_list(deb):
    out = run("dpkg-deb", "-c", deb).stdout
    return [line.split()[-1].lstrip(".") for line in out.splitlines()]


def check_contents(deb):
    files = file_list(deb)
    for need in ("/usr/games/skirmish", "/usr/games/skirmish-sim", "/usr/games/skirmish-server",
                 "/usr/share/applications/skirmish.desktop",
                 "/usr/share/applications/skirmish-link.desktop",
                 "/usr/share/icons/hicolor/256x256/apps/skirmish.png",
                 "/usr/share/icons/hicolor/48x48/apps/skirmish.png",
                 "/usr/share/metainfo/io.github.skirmish.Skirmish.metainfo.xml",
                 "/usr/share/man/man6/skirmish.6.gz", "/usr/share/man/man1/skirmish-sim.1.gz",
                 "/usr/share/man/man1/skirmish-server.1.gz",
                 "/usr/share/doc/skirmish/copyright", "/usr/share/doc/skirmish/README.md"):
        check(need in files, f"{need} is not in the package")
    pictures = [f for f in files if f.startswith("/usr/share/skirmish/") and f.endswith(".bmp")]
    check(len(pictures) == 48, f"{len(pictures)} pictures in the package, not 48")
    sounds = [f for f in files if f.startswith("/usr/share/skirmish/hangok/") and f.endswith(".wav")]
    check(len(sounds) == 8, f"{len(sounds)} sounds in the package, not 8")
    print(f"    {len(files)} entries, 48 pictures, 8 sounds")


def check_metadata(root):
    desktop = os.path.join(root, "usr/share/applications/skirmish.desktop")
    link = os.path.join(root, "usr/share/applications/skirmish-link.desktop")
    for entry in (desktop, link):
        r = run("desktop-file-validate", entry)
        check(r.returncode == 0 and not r.stdout.strip(), f"desktop-file-validate: {r.stdout}{r.stderr}")
    with open(link) as f:
        text = f.read()
    # A skirmish:// link a browser hands over opens the window in the room.
    check("MimeType=x-scheme-handler/skirmish;\n" in text and "Exec=skirmish --join %u\n" in text,
          "the link entry does not hand skirmish:// links to skirmish --join")
    meta = os.path.join(root, "usr/share/metainfo/io.github.skirmish.Skirmish.metainfo.xml")
    r = run("appstreamcli", "validate", "--no-net", "--pedantic", meta)
    check(r.returncode == 0, f"appstreamcli validate: {r.stdout}{r.stderr}")
    with open(desktop) as f:
        check("Exec=skirmish --card\n" in f.read(), "the desktop entry does not open skirmish's start card")


def check_lintian(deb):
    r = run("lintian", "--no-tag-display-limit", deb, timeout=600)
    lines = [l for l in r.stdout.splitlines() if l.strip()]
    errors = [l for l in lines if l.startswith("E:")]
    for l in lines:
        print(f"    lintian: {l}")
    check(not errors, f"lintian found errors: {errors}")
    print(f"    lintian: {len(errors)} errors, {len(lines)} tags in all")


def check_game_runs(root, display):
    """Starts the desktop entry's command, found on a PATH holding the unpacked games folder."""
    with open(os.path.join(root, "usr/share/applications/skirmish.desktop")) as f:
        command = next(l.split("=", 1)[1].split() for l in f if l.startswith("Exec="))
    with tempfile.TemporaryDirectory() as empty:
        env = dict(os.environ, DISPLAY=display, SKIRMISH_REPORT_FIRST_FRAME="1",
                   PATH=os.path.join(root, "usr/games") + os.pathsep + os.environ["PATH"])
        p = subprocess.Popen(command, cwd=empty, env=env, stderr=subprocess.PIPE, text=True)
        try:
            line = p.stderr.readline()
            check("first frame" in line, f"no first frame from the unpacked game: {line!r}")
            time.sleep(0.3)
            xdo = lambda *a: subprocess.run(["xdotool", *a], env=env, check=True, timeout=30)
            xdo("key", "Escape")  # the start card's Esc ends the game
            code = p.wait(timeout=5)
            check(code == 0, f"the unpacked game ended with {code} after Esc on its start card")
        finally:
            if p.poll() is None:
                p.kill()
                p.wait()


def check_sim_replays(root, data):
    sim = os.path.join(root, "usr/games/skirmish-sim")
    with tempfile.TemporaryDirectory() as empty:
        r = run(sim, "--seed", "7", "--screen", "1280x720", "--ticks", "7000", "--script",
                os.path.join(os.path.abspath(data), "victory.txt"), cwd=empty)
        check(r.returncode == 0 and "game closed at tick 6300" in r.stdout,
              f"skirmish-sim from the package: {r.returncode} {r.stdout} {r.stderr}")


def check_missing_data(root, display):
    shutil.rmtree(os.path.join(root, "usr/share/skirmish"))
    with tempfile.TemporaryDirectory() as empty:
        r = run(os.path.join(root, "usr/games/skirmish-sim"), "--ticks", "1", cwd=empty)
        check(r.returncode == 1 and "not in the working directory" in r.stderr
              and os.path.join(root, "usr/share/skirmish") in r.stderr,
              f"skirmish-sim without its data: {r.returncode} {r.stderr!r}")
        env = dict(os.environ, DISPLAY=display)
        r = run(os.path.join(root, "usr/games/skirmish"), cwd=empty, env=env, timeout=10)
        check(r.returncode == 1 and "egysegek/puffancs/puff0.bmp" in r.stderr
              and "usr/share/skirmish" in r.stderr, f"the game without its data: {r.returncode} {r.stderr!r}")
        print(f"    said: {r.stderr.strip()}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--deb", required=True)
    ap.add_argument("--data", required=True)
    a = ap.parse_args()
    debs = glob.glob(a.deb)
    if len(debs) != 1:
        print(f"expected one package, found {debs}")
        return 1
    deb = debs[0]
    print(f"package {deb}")
    fields = run("dpkg-deb", "-f", deb, "Depends").stdout.strip()
    print(f"    Depends: {fields}")
    failed = 0
    xvfb, display = start_display("1280x720", 150)
    root = tempfile.mkdtemp(prefix="skirmish-deb-")
    try:
        run("dpkg-deb", "-x", deb, root)
        for name, fn in [("contents", lambda: check_contents(deb)), ("metadata", lambda: check_metadata(root)),
                         ("lintian", lambda: check_lintian(deb)),
                         ("the unpacked game", lambda: check_game_runs(root, display)),
                         ("skirmish-sim from the package", lambda: check_sim_replays(root, a.data)),
                         ("missing data folder", lambda: check_missing_data(root, display))]:
            print(f"[ RUN  ] {name}", flush=True)
            try:
                fn()
                print(f"[  OK  ] {name}", flush=True)
            except (CheckFailed, subprocess.SubprocessError, OSError) as e:
                failed += 1
                print(f"[ FAIL ] {name}: {e}", flush=True)
    finally:
        shutil.rmtree(root, ignore_errors=True)
        xvfb.terminate()
        xvfb.wait()
    print(f"{6 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
