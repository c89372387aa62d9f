"""A virtual X display of its own for a test or a benchmark: Xvfb on the first free number.

The server runs with -noreset: by default an X server resets itself whenever its last client
leaves, and a game started in that moment is refused ("no display to open"). A display counts as
up only once a client has actually talked to it, not when its socket file appears (the file is
there a moment before the server listens)."""
import os
import subprocess
import time


def answers(display):
    """True once the X server on `display` answers a client's request."""
    probe = subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=display),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
    return probe.returncode == 0


def start_display(size="1280x720", first=100):
    """Starts Xvfb at `size` on the first free display from `first`; returns (process, ":N")."""
    for n in range(first, first + 60):
        if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", f"{size}x24", "-nolisten", "tcp", "-noreset"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline and xvfb.poll() is None:
            if os.path.exists(f"/tmp/.X11-unix/X{n}") and answers(f":{n}"):
                return xvfb, f":{n}"
            time.sleep(0.05)
        xvfb.kill()
        xvfb.wait()
    raise RuntimeError("cannot start Xvfb")
