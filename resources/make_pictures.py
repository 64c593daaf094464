#!/usr/bin/env python3
"""Draws Tintwell's pictures: the icon in several sizes (PNG), as a Windows
icon (.ico) and as SVG, and the About box's 90 x 90 picture (an 8-bit BMP whose
colour table is the Babyz palette, so that Tintwell itself can convert it).

The pictures are kept in the repository; run this only to change them:
    python3 resources/make_pictures.py
Needs nothing beyond Python 3's standard library.
"""

import colorsys
import math
import pathlib
import struct
import zlib

from babyz_palette import palette_keys

HERE = pathlib.Path(__file__).resolve().parent
SUPERSAMPLE = 4


def babyz_palette():
    """The 256 palette colours as (red, green, blue)."""
    return [((k >> 16) & 0xFF, (k >> 8) & 0xFF, k & 0xFF) for k in palette_keys()]


def drop_coverage(x, y, cx, cy, r):
    """Whether (x, y) lies in a teardrop whose round end is centred on (cx, cy)
    with radius r and whose tip points up."""
    dx, dy = x - cx, y - cy
    if dx * dx + dy * dy <= r * r:
        return True
    tip = 2.1 * r
    if dy >= 0 or dy < -tip:
        return False
    # The sides are tangents from the tip to the circle.
    alpha = math.acos(r / tip)
    tangent_y = -r * math.cos(alpha)
    if dy > tangent_y:
        return False
    half = r * math.sin(alpha) * (dy + tip) / (tangent_y + tip)
    return abs(dx) <= half


def drop_colour(x, y, cx, cy, r):
    """The drop's colour at (x, y): hues swirling round its middle, a white
    gleam on the upper left, and a darker rim."""
    dx, dy = x - cx, y - cy
    hue = (math.atan2(dy, dx) / (2 * math.pi) + 1.0) % 1.0
    dist = math.hypot(dx, dy) / r
    red, green, blue = colorsys.hsv_to_rgb(hue, min(1.0, 0.35 + 0.65 * dist), 1.0)
    gx, gy = cx - 0.38 * r, cy - 0.35 * r
    gleam = max(0.0, 1.0 - math.hypot((x - gx) / (0.28 * r), (y - gy) / (0.18 * r)))
    mix = lambda c: c + (1.0 - c) * gleam
    return tuple(int(round(255 * mix(c))) for c in (red, green, blue))


def draw_drop(size, cx, cy, r, outline):
    """RGBA pixels, row by row, of a drop on a transparent square."""
    rows = []
    n = SUPERSAMPLE
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    x, y = px + (sx + 0.5) / n, py + (sy + 0.5) / n
                    if drop_coverage(x, y, cx, cy, r):
                        inner = drop_coverage(x, y, cx, cy + outline * 0.3, r - outline)
                        rgb = drop_colour(x, y, cx, cy, r) if inner else (40, 33, 66)
                        acc[0] += rgb[0]
                        acc[1] += rgb[1]
                        acc[2] += rgb[2]
                        acc[3] += 255
            hits = acc[3] // 255
            if hits:
                row.append((acc[0] // hits, acc[1] // hits, acc[2] // hits, acc[3] // (n * n)))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def write_png(path, rows):
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    path.write_bytes(png)


def write_ico(path, pngs):
    """A Windows icon holding the given PNG files, one entry per size (PNG
    entries are read by Windows Vista and later, and by Wine)."""
    images = [(size, png.read_bytes()) for size, png in pngs]
    offset = 6 + 16 * len(images)
    head = struct.pack("<HHH", 0, 1, len(images))
    for size, data in images:
        # Width and height 0 stand for 256.
        head += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    path.write_bytes(head + b"".join(data for _, data in images))


def drop_geometry(size):
    """Centre x, centre y, radius and outline width of the icon's drop."""
    return size / 2, size * 0.64, size * 0.28, max(1.0, size / 20)


def icon(size):
    return draw_drop(size, *drop_geometry(size))


def drop_path(cx, cy, r):
    """SVG path of the drop: the tip, its two tangents and the round end."""
    tip = 2.1 * r
    alpha = math.acos(r / tip)
    sx, sy = r * math.sin(alpha), -r * math.cos(alpha)
    return (f"M {cx:.3f} {cy - tip:.3f} L {cx + sx:.3f} {cy + sy:.3f} "
            f"A {r:.3f} {r:.3f} 0 1 1 {cx - sx:.3f} {cy + sy:.3f} Z")


def icon_svg(size=256, wedges=72):
    """The icon drawn as vectors the way draw_drop draws pixels: the hue
    turns with the angle round the middle in narrow wedges, a white wash that
    fades towards the rim stands for the saturation rising outwards, and the
    gleam is a white ellipse fading to its edge."""
    cx, cy, r, outline = drop_geometry(size)
    reach = 3 * r
    slices = []
    for i in range(wedges):
        # Each wedge overlaps the next a little so that no seam shows.
        a0 = 2 * math.pi * i / wedges
        a1 = 2 * math.pi * (i + 1.5) / wedges
        hue = (i + 0.5) / wedges
        red, green, blue = (round(255 * c) for c in colorsys.hsv_to_rgb(hue, 1.0, 1.0))
        slices.append(
            f'    <path d="M {cx:.3f} {cy:.3f} L {cx + reach * math.cos(a0):.3f} {cy + reach * math.sin(a0):.3f} '
            f'L {cx + reach * math.cos(a1):.3f} {cy + reach * math.sin(a1):.3f} Z" '
            f'fill="#{red:02x}{green:02x}{blue:02x}"/>'
        )
    gx, gy = cx - 0.38 * r, cy - 0.35 * r
    lines = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">',
        "  <defs>",
        f'    <clipPath id="inside"><path d="{drop_path(cx, cy + outline * 0.3, r - outline)}"/></clipPath>',
        f'    <radialGradient id="wash" gradientUnits="userSpaceOnUse" cx="{cx:.3f}" cy="{cy:.3f}" r="{r:.3f}">',
        '      <stop offset="0" stop-color="#ffffff" stop-opacity="0.65"/>',
        '      <stop offset="1" stop-color="#ffffff" stop-opacity="0"/>',
        "    </radialGradient>",
        f'    <radialGradient id="gleam" gradientUnits="userSpaceOnUse" cx="0" cy="0" r="1" '
        f'gradientTransform="translate({gx:.3f} {gy:.3f}) scale({0.28 * r:.3f} {0.18 * r:.3f})">',
        '      <stop offset="0" stop-color="#ffffff" stop-opacity="1"/>',
        '      <stop offset="1" stop-color="#ffffff" stop-opacity="0"/>',
        "    </radialGradient>",
        "  </defs>",
        f'  <path d="{drop_path(cx, cy, r)}" fill="#282142"/>',
        '  <g clip-path="url(#inside)">',
        *slices,
        f'    <rect width="{size}" height="{size}" fill="url(#wash)"/>',
        f'    <rect width="{size}" height="{size}" fill="url(#gleam)"/>',
        "  </g>",
        "</svg>",
    ]
    return "\n".join(lines) + "\n"


def about_picture(palette):
    """Palette slots, rows from the top: every Babyz colour in a 16 x 16
    mosaic with the drop over it, each pixel the nearest palette colour."""
    size = 90
    cell, margin = 5, 5
    slots = [[0] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            cx, cy = (x - margin) // cell, (y - margin) // cell
            if 0 <= cx < 16 and 0 <= cy < 16:
                slots[y][x] = cy * 16 + cx
            else:
                slots[y][x] = palette.index((255, 255, 255))
    # A soft shadow first, then the drop.
    shadow = draw_drop(size, size / 2 + 3, size * 0.64 + 3, size * 0.27, 2.5)
    drop = draw_drop(size, size / 2, size * 0.64, size * 0.27, 2.5)
    nearest_cache = {}

    def nearest(rgb):
        if rgb not in nearest_cache:
            nearest_cache[rgb] = min(
                range(256), key=lambda s: sum((a - b) ** 2 for a, b in zip(palette[s], rgb))
            )
        return nearest_cache[rgb]

    for y in range(size):
        for x in range(size):
            under = palette[slots[y][x]]
            a = shadow[y][x][3] / 255 * 0.55
            under = tuple(int(round(c * (1 - a))) for c in under)
            red, green, blue, alpha = drop[y][x]
            a = alpha / 255
            rgb = tuple(int(round(d * a + u * (1 - a))) for d, u in zip((red, green, blue), under))
            slots[y][x] = nearest(rgb)
    return slots


def write_bmp8(path, slots, palette):
    height, width = len(slots), len(slots[0])
    stride = (width + 3) & ~3
    pixels = b"".join(bytes(row) + b"\0" * (stride - width) for row in reversed(slots))
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 3780, 3780, 256, 0)
    path.write_bytes(header + info + table + pixels)


def main():
    palette = babyz_palette()
    sizes = (16, 24, 32, 48, 64, 128, 256)
    for size in sizes:
        write_png(HERE / f"tintwell-{size}.png", icon(size))
    write_ico(HERE / "tintwell.ico", [(size, HERE / f"tintwell-{size}.png") for size in sizes])
    (HERE / "tintwell.svg").write_text(icon_svg())
    write_bmp8(HERE / "about.bmp", about_picture(palette), palette)


if __name__ == "__main__":
    main()
