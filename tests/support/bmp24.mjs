// Pictures made byte by byte for the page's browser test and the README's
// picture of the page.

// A 24-bit bottom-up bitmap of pixels given as rows of 0xRRGGBB, top first.
export function bmp24(rows) {
  const width = rows[0].length, height = rows.length;
  const stride = Math.ceil((width * 3) / 4) * 4;
  const out = Buffer.alloc(54 + stride * height);
  out.write('BM', 0);
  out.writeUInt32LE(out.length, 2);
  out.writeUInt32LE(54, 10);
  out.writeUInt32LE(40, 14);
  out.writeInt32LE(width, 18);
  out.writeInt32LE(height, 22);
  out.writeUInt16LE(1, 26);
  out.writeUInt16LE(24, 28);
  rows.forEach((row, y) => row.forEach((c, x) => {
    const at = 54 + (height - 1 - y) * stride + 3 * x;
    out[at] = c & 0xff; out[at + 1] = (c >> 8) & 0xff; out[at + 2] = c >> 16;
  }));
  return out;
}
