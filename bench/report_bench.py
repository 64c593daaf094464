"""What the report page costs and what a mixed picture costs, each as a ratio
measured in one run (medians of RUNS), then how large the page is and how long
chromium takes to open it. Run through report_bench.sh."""
import os
import random
import subprocess
import sys

from PIL import Image

from batch_bench import RUNS, image_of, line, median_wall, palette_keys, slots_of

SIDE = 4096
SPRITES = 2000
SPRITE_SIDE = 64
HUGE = 16384


def swapped(keys):
    """Red and blue swapped: the Babyz colours that read the same either way
    (greys, and a few more) stay Babyz, the others go wrong, at random."""
    return [((k & 0xFF) << 16) | (k & 0xFF00) | (k >> 16) for k in keys]


def sprite(keys, seed):
    """Blocks of Babyz colours with three stray wrong pixels."""
    rng = random.Random(seed)
    image = Image.new("RGB", (SPRITE_SIDE, SPRITE_SIDE))
    pixels = image.load()
    for by in range(0, SPRITE_SIDE, 8):
        for bx in range(0, SPRITE_SIDE, 8):
            k = rng.choice(keys)
            for y in range(by, by + 8):
                for x in range(bx, bx + 8):
                    pixels[x, y] = (k >> 16, (k >> 8) & 0xFF, k & 0xFF)
    babyz = set(keys)
    for _ in range(3):
        while True:
            c = rng.randrange(1 << 24)
            if c not in babyz:
                break
        pixels[rng.randrange(SPRITE_SIDE), rng.randrange(SPRITE_SIDE)] = (c >> 16, (c >> 8) & 0xFF, c & 0xFF)
    return image


def huge_picture(path, keys):
    """16384 x 16384, an 8-bit PNG: stripes of Babyz colours, a block of 2048 x
    2048 random wrong colours at the top left, so that the part the page shows
    is noise, the worst for its size, and a few stray wrong pixels elsewhere."""
    babyz = sorted(set(keys))
    rng = random.Random(7)
    wrong = []
    while len(wrong) < 128:
        c = rng.randrange(1 << 24)
        if c not in keys:
            wrong.append(c)
    table = babyz[:128] + wrong
    image = Image.new("P", (HUGE, HUGE))
    image.putpalette([v for c in table for v in (c >> 16, (c >> 8) & 0xFF, c & 0xFF)])
    stripes = bytes(i // 128 % 128 for i in range(HUGE))
    image.frombytes(stripes * HUGE)
    noise = Image.frombytes("P", (2048, 2048), bytes(128 + b % 128 for b in rng.randbytes(2048 * 2048)))
    image.paste(noise, (0, 0))
    for _ in range(20):
        image.putpixel((rng.randrange(HUGE), rng.randrange(HUGE)), 200)
    image.save(path, compress_level=1)


def main():
    cli, work, header, opener = sys.argv[1:5]
    keys = palette_keys(header)
    print(f"medians of {RUNS} runs")
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}

    clean = os.path.join(work, "babyz.bmp")
    mixed = os.path.join(work, "swapped.bmp")
    slots = slots_of(SIDE, 1)
    image_of(slots, SIDE, keys).save(clean)
    image_of(slots, SIDE, swapped(keys)).save(mixed)
    del slots
    line(f"check, {SIDE} x {SIDE} Babyz colours with red and blue swapped, vs unswapped",
         median_wall([cli, "check", mixed], **quiet), median_wall([cli, "check", clean], **quiet), 1.5)
    os.remove(clean)
    os.remove(mixed)

    folder = os.path.join(work, "sprites")
    os.mkdir(folder)
    names = []
    for i in range(SPRITES):
        names.append(os.path.join(folder, f"sprite{i:04}.bmp"))
        sprite(keys, i).save(names[-1])
    page = os.path.join(work, "sprites.html")
    line(f"check --report, {SPRITES} sprites of {SPRITE_SIDE} x {SPRITE_SIDE} with wrong colours, vs check",
         median_wall([cli, "check", "--report", page] + names, **quiet), median_wall([cli, "check"] + names, **quiet),
         2)
    pages = [("2,000 sprites", page)]

    huge = os.path.join(work, "huge.png")
    huge_picture(huge, keys)
    huge_page = os.path.join(work, "huge.html")
    line(f"check --report, one {HUGE} x {HUGE} picture, vs check",
         median_wall([cli, "check", "--report", huge_page, huge], **quiet), median_wall([cli, "check", huge], **quiet))
    pages.append((f"one {HUGE} x {HUGE} picture", huge_page))

    for what, path in pages:
        size = os.path.getsize(path)
        if opener == "-":
            print(f"  page for {what}: {size / 1e6:.1f} MB (no chromium to open it)")
            continue
        opened = subprocess.run(["node", os.path.join(os.path.dirname(__file__), "report_open.mjs"), opener, path],
                                capture_output=True, text=True, check=True).stdout.strip()
        print(f"  page for {what}: {size / 1e6:.1f} MB, {opened}")


if __name__ == "__main__":
    main()
