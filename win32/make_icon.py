#!/usr/bin/env python3
"""Packs PNG pictures of a square icon into one Windows .ico file.

make_icon.py OUT.ico IN.png...  Every picture is stored as PNG, which Windows
Vista and later read in icon files; each PNG's own header gives its size.
"""
import struct
import sys


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise SystemExit("not a PNG file")
    return struct.unpack(">II", data[16:24])


def main(out, inputs):
    pictures = []
    for path in inputs:
        with open(path, "rb") as file:
            data = file.read()
        width, height = png_size(data)
        pictures.append((width, height, data))
    pictures.sort(key=lambda picture: picture[0])
    header = struct.pack("<HHH", 0, 1, len(pictures))
    offset = len(header) + 16 * len(pictures)
    entries = b""
    for width, height, data in pictures:
        # 256 is written as 0; 32 bits per pixel, one plane.
        entries += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(out, "wb") as file:
        file.write(header + entries + b"".join(data for _, _, data in pictures))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
