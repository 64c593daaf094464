"""A display of our own for starting real window programs (Xvfb), and
waiting for what they do. Used by the tests that start the Qt program and by
tools/screenshots.py."""
import os
import subprocess
import sys
import time


def start_display():
    """A new Xvfb of 800 x 600 on a free display: the server and the display's name."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x600x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as answer:
        number = answer.readline().strip()
    if not number:
        server.kill()
        sys.exit("Xvfb did not start")
    return server, f":{number}"


def wait_for(check, seconds=15.0):
    """What `check` gives once it gives something, or None after `seconds`."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = check()
        if result:
            return result
        time.sleep(0.1)
    return None
