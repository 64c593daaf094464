"""Times tintwell-cli convert on a 4096 x 4096 24-bit bitmap of random Babyz
colours beside the floor and beside Pillow + numpy; then peak memory, also on
an 8192 x 8192 picture. Run through cli_bench.sh."""
import os
import re
import subprocess
import sys
import time

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
from babyz_palette import palette_keys  # noqa: E402

RUNS = 5


def write_bitmap(path, side, keys, seed=1):
    """A 24-bit bitmap of random palette colours, written a band at a time."""
    bgr = np.array([[k & 0xFF, (k >> 8) & 0xFF, k >> 16] for k in keys], dtype=np.uint8)
    stride = (side * 3 + 3) & ~3
    assert stride == side * 3
    size = 54 + stride * side
    header = b"BM" + size.to_bytes(4, "little") + bytes(4) + (54).to_bytes(4, "little")
    header += (40).to_bytes(4, "little") + side.to_bytes(4, "little") + side.to_bytes(4, "little")
    header += (1).to_bytes(2, "little") + (24).to_bytes(2, "little") + bytes(4)
    header += (stride * side).to_bytes(4, "little") + bytes(16)
    rng = np.random.default_rng(seed)
    with open(path, "wb") as out:
        out.write(header)
        for _ in range(0, side, 256):
            out.write(bgr[rng.integers(0, 256, (256, side), dtype=np.uint8)].tobytes())


def timed(command, runs=RUNS, **kwargs):
    """Best wall time of `runs` runs of a command, in seconds."""
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, **kwargs)
        best = min(best, time.perf_counter() - start)
    return best


def peak_kb(command):
    result = subprocess.run(["/usr/bin/time", "-v"] + command, check=True, capture_output=True, text=True)
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))


def main():
    cli, work, header = sys.argv[1:4]
    keys = palette_keys(header)
    here = os.path.dirname(os.path.abspath(__file__))
    picture = os.path.join(work, "random.bmp")
    write_bitmap(picture, 4096, keys)
    baf_size = 4096 * 4096
    floor_out = os.path.join(work, "floor.baf")

    floor_read = timed(["cat", picture], stdout=subprocess.DEVNULL)
    floor_write = timed(["sh", "-c", f'head -c {baf_size} /dev/zero > "{floor_out}"'])
    floor = floor_read + floor_write
    cli_time = timed([cli, "convert", "--quiet", picture])
    cli_baf = open(picture + ".baf", "rb").read()
    pillow_out = os.path.join(work, "pillow.baf")
    pillow_time = timed([sys.executable, os.path.join(here, "pillow_convert.py"), picture, pillow_out, header], runs=3)
    if open(pillow_out, "rb").read() != cli_baf:
        sys.exit("tintwell-cli and Pillow + numpy disagree on the .baf")

    print(f"4096 x 4096 24-bit bitmap, random Babyz colours ({os.path.getsize(picture)} bytes); best of {RUNS} runs")
    print(f"  floor: cat to /dev/null  {floor_read:8.3f} s")
    print(f"         + write the .baf  {floor_write:8.3f} s  = {floor:.3f} s")
    print(f"  tintwell-cli convert     {cli_time:8.3f} s  {cli_time / floor:6.2f} x the floor  (target: at most 10 x)")
    print(f"  Pillow + numpy (best of 3) {pillow_time:6.3f} s  "
          f"tintwell-cli is {pillow_time / cli_time:6.1f} x faster  (target: at least 15 x)")

    print(f"  peak memory of tintwell-cli convert: {peak_kb([cli, 'convert', '--quiet', picture]) / 1024:.1f} MB"
          f"  (target: at most 32 MB)")
    os.remove(picture)
    os.remove(picture + ".baf")
    big = os.path.join(work, "big.bmp")
    write_bitmap(big, 8192, keys, seed=2)
    print(f"  peak memory on 8192 x 8192: {peak_kb([cli, 'convert', '--quiet', big]) / 1024:.1f} MB")


if __name__ == "__main__":
    main()
