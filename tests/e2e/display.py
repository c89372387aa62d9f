"""A virtual X display of its own for a test or a benchmark: Xvfb on the first free number."""
import os
import subprocess
import time


def start_display(size="1280x720", first=100):
    """Starts Xvfb at `size` on the first free display from `first`; returns (process, ":N")."""
    for n in range(first, first + 60):
        if os.path.exists(f"/tmp/.X11-unix/X{n}") or os.path.exists(f"/tmp/.X{n}-lock"):
            continue
        xvfb = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", f"{size}x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 10
        while time.time() < deadline and xvfb.poll() is None:
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                return xvfb, f":{n}"
            time.sleep(0.05)
        xvfb.kill()
        xvfb.wait()
    raise RuntimeError("cannot start Xvfb")
