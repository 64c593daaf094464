"""The same exact conversion with Pillow and numpy, for comparison:
pillow_convert.py PICTURE OUT.baf palette.h. Exits 1 at a colour outside the
palette, writing nothing."""
import os
import sys

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
from babyz_palette import palette_keys  # noqa: E402

picture, out, header = sys.argv[1:4]
keys = np.array(palette_keys(header), dtype=np.int64)

# colour -> slot for every one of the 2^24 colours; filled from the top slot
# down so that a repeated colour keeps its lowest slot.
table = np.full(1 << 24, -1, dtype=np.int16)
table[keys[::-1]] = np.arange(255, -1, -1, dtype=np.int16)

image = Image.open(picture)
rgb = np.asarray(image if image.mode == "RGB" else image.convert("RGB"))
red, green, blue = (rgb[:, :, i].astype(np.uint32) for i in range(3))
slots = table[(red << 16) | (green << 8) | blue]
bad = np.argwhere(slots < 0)
if len(bad):
    y, x = bad[0]
    r, g, b = rgb[y, x]
    sys.exit(f"{picture}: Invalid Babyz colour found at X {x}, Y {y}: {r:02X}{g:02X}{b:02X}")
slots.astype(np.uint8).tofile(out)
