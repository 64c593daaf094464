"""The same exact conversion with Pillow and numpy, for comparison:
pillow_convert.py PICTURE OUT.baf palette.h. Exits 1 at a colour outside the
palette, writing nothing."""
import re
import sys

import numpy as np
from PIL import Image

picture, out, header = sys.argv[1:4]
text = open(header).read()
body = text[text.index("BabyzPalette = {"):]
keys = np.array([int(k, 16) for k in re.findall(r"0x([0-9A-Fa-f]{8})", body[:body.index("};")])], dtype=np.int64)

# colour -> slot for every one of the 2^24 colours; filled from the top slot
# down so that a repeated colour keeps its lowest slot.
table = np.full(1 << 24, -1, dtype=np.int16)
table[keys[::-1]] = np.arange(255, -1, -1, dtype=np.int16)

rgb = np.asarray(Image.open(picture).convert("RGB"), dtype=np.uint32)
slots = table[(rgb[:, :, 0] << 16) | (rgb[:, :, 1] << 8) | rgb[:, :, 2]]
bad = np.argwhere(slots < 0)
if len(bad):
    y, x = bad[0]
    r, g, b = rgb[y, x]
    sys.exit(f"{picture}: Invalid Babyz colour found at X {x}, Y {y}: {r:02X}{g:02X}{b:02X}")
slots.astype(np.uint8).tofile(out)
