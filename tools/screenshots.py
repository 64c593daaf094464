#!/usr/bin/python3
"""Regenerates the README's screenshots in docs/: the Qt window program under
Xvfb with Openbox, and tintwell.exe in a Wine desktop window (where Wine draws
the title bars as Windows does) when a Windows build is there. Each program is
started with the picture it shows, and driven with keys as a person would.

  tools/screenshots.py [BUILD] [WINDOWS_BUILD] [OUT]
                                (build/, build-windows/ and docs/ by default)

Needs xvfb, xauth, openbox, xdotool and python3-pil; wine for the Windows
pictures. Run it with Debian's /usr/bin/python3, which has Pillow."""
import math
import os
import subprocess
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageGrab

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
from virtual_display import start_display, wait_for  # noqa: E402

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build"))
WINDOWS_BUILD = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else os.path.join(ROOT, "build-windows"))
DOCS = os.path.abspath(sys.argv[3] if len(sys.argv) > 3 else os.path.join(ROOT, "docs"))


def waited(check, seconds=20.0):
    return wait_for(check, seconds) or sys.exit("timed out")


def xdotool(env, *arguments):
    return subprocess.run(["xdotool", *arguments], env=env, capture_output=True, text=True).stdout.split()


def babyz_colours(folder):
    """The palette's colours, from tintwell-cli's GIMP palette."""
    path = os.path.join(folder, "babyz.gpl")
    subprocess.run([os.path.join(BUILD, "cli", "tintwell-cli"), "palette", "gpl", path], check=True)
    colours = []
    with open(path) as gpl:
        for line in gpl:
            parts = line.split()
            if len(parts) >= 3 and all(part.isdigit() for part in parts[:3]):
                colours.append(tuple(int(part) for part in parts[:3]))
    return colours


def write_picture(path, colours, wrong_pixel):
    """120 x 80 rings of Babyz colours; with `wrong_pixel`, one pixel at (5, 2) is not in the palette."""
    picture = Image.new("RGB", (120, 80))
    picture.putdata([colours[(int(math.hypot(x - 60, y - 40)) // 4 * 37 + 11) % len(colours)]
                     for y in range(80) for x in range(120)])
    if wrong_pixel:
        picture.putpixel((5, 2), (0xA0, 0x00, 0xA0))
    picture.save(path)


def shot(display, path, box=None):
    """The screen, cut to what is not its background (the top left pixel's colour)."""
    screen = ImageGrab.grab(xdisplay=display).convert("RGB")
    if box:
        screen = screen.crop(box)
    background = Image.new("RGB", screen.size, screen.getpixel((0, 0)))
    screen.crop(ImageChops.difference(screen, background).getbbox()).save(path)
    print(path)


def qt_pictures(display, env, picture, wrong):
    program_path = os.path.join(BUILD, "qt", "ui", "tintwell")
    manager = subprocess.Popen(["openbox"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(1)
        for name, arguments in (("main-window.png", []), ("window-with-picture.png", [picture])):
            program = subprocess.Popen([program_path, *arguments], env=env)
            waited(lambda: xdotool(env, "search", "--onlyvisible", "--name", "^Tintwell$"))
            time.sleep(1)
            shot(display, os.path.join(DOCS, name))
            program.kill()
            program.wait()
        program = subprocess.Popen([program_path, wrong], env=env)
        main = waited(lambda: xdotool(env, "search", "--onlyvisible", "--name", "^Tintwell$"))[0]
        time.sleep(1)
        xdotool(env, "windowactivate", "--sync", main)
        xdotool(env, "key", "--clearmodifiers", "alt+c")
        waited(lambda: xdotool(env, "search", "--onlyvisible", "--name", "^Error$"))
        time.sleep(1)
        shot(display, os.path.join(DOCS, "colour-error.png"))
        xdotool(env, "key", "Return")
        time.sleep(1)
        xdotool(env, "key", "--clearmodifiers", "alt+h")
        time.sleep(0.5)
        xdotool(env, "key", "a")
        waited(lambda: xdotool(env, "search", "--onlyvisible", "--name", "^Tintwell About$"))
        time.sleep(1)
        shot(display, os.path.join(DOCS, "about.png"))
        program.kill()
        program.wait()
    finally:
        manager.kill()
        manager.wait()


def windows_pictures(display, env, picture, wrong):
    program_path = os.path.join(WINDOWS_BUILD, "win32", "tintwell.exe")
    env = dict(env, WINEPREFIX=os.path.join(WINDOWS_BUILD, "wine"), WINEDEBUG="-all")

    def run(arguments, name, then=None):
        desktop = subprocess.Popen(["wine", "explorer", "/desktop=shots,640x480", program_path, *arguments], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            window = waited(lambda: xdotool(env, "search", "--onlyvisible", "--name", "^shots"), 60)[0]
            time.sleep(3)
            if then:
                then(window)
            geometry = dict(line.split("=") for line in subprocess.run(
                ["xdotool", "getwindowgeometry", "--shell", window], env=env, capture_output=True,
                text=True).stdout.split())
            x, y = int(geometry["X"]), int(geometry["Y"])
            shot(display, os.path.join(DOCS, name), (x, y, x + int(geometry["WIDTH"]), y + int(geometry["HEIGHT"])))
        finally:
            subprocess.run(["wineserver", "-k"], env=env)
            desktop.wait()

    def keys(*sequence):
        def press(window):
            xdotool(env, "windowfocus", "--sync", window)
            for key in sequence:
                xdotool(env, "key", "--clearmodifiers", key)
                time.sleep(1.5)
        return press

    run([], "windows-main-window.png")
    run([picture], "windows-with-picture.png")
    run([wrong], "windows-colour-error.png", keys("alt+c"))
    run([], "windows-about.png", keys("alt+h", "a"))


def main():
    os.makedirs(DOCS, exist_ok=True)
    server, display = start_display()
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    try:
        with tempfile.TemporaryDirectory() as folder:
            colours = babyz_colours(folder)
            picture = os.path.join(folder, "cot.bmp")
            write_picture(picture, colours, False)
            wrong = os.path.join(folder, "stray.bmp")
            write_picture(wrong, colours, True)
            qt_pictures(display, env, picture, wrong)
            if os.path.exists(os.path.join(WINDOWS_BUILD, "win32", "tintwell.exe")):
                windows_pictures(display, env, picture, wrong)
    finally:
        server.kill()
        server.wait()


main()
