#!/usr/bin/python3
"""The real window program started with a path, as "Open with" and a file
dropped on its icon start it, on a virtual display: one bitmap is shown
(its pixels on the screen) and converts at once with Alt+C; a missing file, a
folder or two paths start it empty, where Alt+C says "No Bitmap Loaded".

  started_with_path_test.py TINTWELL [SCREENSHOT_FOLDER]

Needs Xvfb, xdotool and Pillow (Debian's python3-pil)."""
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageGrab

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from virtual_display import start_display, wait_for  # noqa: E402

PROGRAM = sys.argv[1]
SHOTS = sys.argv[2] if len(sys.argv) > 2 else None
# A colour of the Babyz palette that nothing else on the screen has.
MARK = (0x7B, 0x00, 0x00)
WIDTH, HEIGHT = 40, 30


def window_named(display, name, pid):
    """The visible X window of that exact name belonging to pid, or None."""
    found = subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(pid), "--name", f"^{name}$"],
                           env=display, capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def started(env, arguments, errors):
    """The program started with `arguments`, and its window's id: None if it
    never showed one, or ended before it did."""
    program = subprocess.Popen([PROGRAM, *arguments], env=env, stdout=subprocess.DEVNULL, stderr=errors)
    # Long enough for a first start under the sanitizers on a busy machine.
    main = wait_for(lambda: window_named(env, "Tintwell", program.pid) or program.poll() is not None, seconds=60.0)
    return program, (main if isinstance(main, str) else None)


def run_case(display_name, env, what, arguments, bitmap, failures):
    errors = tempfile.TemporaryFile()
    program, main = started(env, arguments, errors)
    if not main and program.poll() is not None:
        # Said, and tried once more: on a loaded machine the program has been
        # seen to end at start-up before its window showed.
        errors.seek(0)
        print(f"{what}: the program ended at start-up ({program.returncode}), started again; it said:",
              errors.read().decode(errors="replace")[-2000:])
        program, main = started(env, arguments, errors)
    try:
        if not main:
            errors.seek(0)
            failures.append(f"{what}: no main window (exit {program.poll()}): "
                            + errors.read().decode(errors="replace")[-2000:])
            return
        # Shown, and given the time a queued Open takes to paint.
        time.sleep(1.0)
        shot = ImageGrab.grab(xdisplay=display_name).convert("RGB")
        if SHOTS:
            shot.save(os.path.join(SHOTS, what.replace(" ", "-") + ".png"))
        marked = sum(1 for pixel in shot.getdata() if pixel == MARK)
        expected = WIDTH * HEIGHT if bitmap else 0
        if marked != expected:
            failures.append(f"{what}: {marked} pixels of the picture's colour on the screen, expected {expected}")
        subprocess.run(["xdotool", "windowfocus", "--sync", main], env=env, check=False)
        subprocess.run(["xdotool", "key", "--clearmodifiers", "alt+c"], env=env, check=False)
        if bitmap:
            baf = bitmap + ".baf"
            if not wait_for(lambda: os.path.exists(baf) and os.path.getsize(baf) == WIDTH * HEIGHT):
                failures.append(f"{what}: Alt+C wrote no .baf of {WIDTH * HEIGHT} bytes")
            if window_named(env, "Error", program.pid):
                failures.append(f"{what}: an error was shown")
        elif not wait_for(lambda: window_named(env, "Error", program.pid)):
            failures.append(f"{what}: Alt+C showed no \"No Bitmap Loaded\"")
    finally:
        program.kill()
        program.wait()
        errors.close()


def main():
    if SHOTS:
        os.makedirs(SHOTS, exist_ok=True)
    server, display_name = start_display()
    env = dict(os.environ, DISPLAY=display_name, QT_QPA_PLATFORM="xcb")
    failures = []
    try:
        with tempfile.TemporaryDirectory() as folder:
            picture = os.path.join(folder, "cot.bmp")
            Image.new("RGB", (WIDTH, HEIGHT), MARK).save(picture)
            other = os.path.join(folder, "other.bmp")
            Image.new("RGB", (WIDTH, HEIGHT), MARK).save(other)
            os.mkdir(os.path.join(folder, "pictures.bmp"))
            cases = [
                ("no argument", [], None),
                ("a missing file", [os.path.join(folder, "gone.bmp")], None),
                ("a folder", [os.path.join(folder, "pictures.bmp")], None),
                ("two bitmaps", [picture, other], None),
                ("one bitmap", [picture], picture),
            ]
            for what, arguments, bitmap in cases:
                run_case(display_name, env, what, arguments, bitmap, failures)
    finally:
        server.kill()
        server.wait()
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


main()
