"""What a picture all wrong and a folder of many small pictures cost, each as a
ratio to a floor measured in the same run (medians of three), and that the
single-picture paths kept theirs. Run through batch_bench.sh."""
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import time

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources"))
from babyz_palette import palette_keys  # noqa: E402

RUNS = 3
SIDE = 4096
SPRITES = 2000
SPRITE_SIDE = 128


def slots_of(side, seed):
    """A random Babyz slot for each pixel."""
    return random.Random(seed).randbytes(side * side)


def image_of(slots, side, colours):
    """The picture whose pixel of slot s has colours[s]."""
    planes = [slots.translate(bytes((c >> shift) & 0xFF for c in colours)) for shift in (16, 8, 0)]
    return Image.merge("RGB", [Image.frombytes("L", (side, side), p) for p in planes])


def all_wrong(keys):
    """Each Babyz colour moved to a colour beside it that is not Babyz, the
    way a colour profile moves a whole picture."""
    babyz = set(keys)
    moved = []
    for k in keys:
        for step in (0x010101, 0x010000, 0x000100, 0x000001):
            candidate = k - step if k & 0xFF else k + step
            if 0 <= candidate <= 0xFFFFFF and candidate not in babyz:
                break
        assert candidate not in babyz
        moved.append(candidate)
    return moved


def median_wall(command, **kwargs):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run(command, **kwargs)
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def median_cpu(commands, before=None, runs=RUNS):
    """Median of the user + system seconds of commands run side by side."""
    times = []
    for _ in range(runs):
        if before:
            before()
        start = resource.getrusage(resource.RUSAGE_CHILDREN)
        running = [subprocess.Popen(command, stdout=subprocess.DEVNULL) for command in commands]
        if any(process.wait() != 0 for process in running):
            raise SystemExit(f"failed: {commands}")
        end = resource.getrusage(resource.RUSAGE_CHILDREN)
        times.append(end.ru_utime - start.ru_utime + end.ru_stime - start.ru_stime)
    return statistics.median(times)


def line(what, figure, floor, target=None):
    ratio = figure / floor
    if target is None:
        print(f"  {what:<58} {figure:7.3f} s vs {floor:7.3f} s = {ratio:5.2f} x")
        return
    verdict = "ok" if ratio <= target else "OVER"
    print(f"  {what:<58} {figure:7.3f} s vs {floor:7.3f} s = {ratio:5.2f} x  (target: at most {target} x, {verdict})")


def main():
    cli, work, header, reference, spng_rows = sys.argv[1:6]
    keys = palette_keys(header)
    print(f"medians of {RUNS} runs")

    clean = os.path.join(work, "clean.bmp")
    wrong = os.path.join(work, "wrong.bmp")
    slots = slots_of(SIDE, 1)
    image_of(slots, SIDE, keys).save(clean)
    image_of(slots, SIDE, all_wrong(keys)).save(wrong)
    del slots
    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    line(f"check, {SIDE} x {SIDE} every pixel wrong, vs the same clean", median_wall([cli, "check", wrong], **quiet),
         median_wall([cli, "check", clean], **quiet), 1.5)
    os.remove(wrong)

    # One picture converted, against reading it and writing as many bytes.
    baf_size = SIDE * SIDE
    floor_out = os.path.join(work, "floor.baf")
    write = median_wall(["sh", "-c", f'head -c {baf_size} /dev/zero > "{floor_out}"'])
    line(f"convert, {SIDE} x {SIDE} 24-bit bitmap, vs cat + writing 16 MiB",
         median_wall([cli, "convert", "--quiet", clean], check=True),
         median_wall(["cat", clean], stdout=subprocess.DEVNULL) + write, 1.2)
    png = os.path.join(work, "clean.png")
    Image.open(clean).save(png, compress_level=1)
    os.remove(clean)
    os.remove(clean + ".baf")
    line(f"convert, {SIDE} x {SIDE} PNG, vs libspng decoding it row by row + writing 16 MiB",
         median_wall([cli, "convert", "--quiet", png], check=True),
         median_wall([spng_rows, png], check=True, stdout=subprocess.DEVNULL) + write, 1.2)
    os.remove(png)

    folder = os.path.join(work, "sprites")
    os.mkdir(folder)
    names = []
    for i in range(SPRITES):
        names.append(os.path.join(folder, f"sprite{i:04}.bmp"))
        image_of(slots_of(SPRITE_SIDE, 100 + i), SPRITE_SIDE, keys).save(names[-1])

    def no_outputs():
        for name in names:
            if os.path.exists(name + ".baf"):
                os.remove(name + ".baf")

    # Short runs on a shared machine: more of them.
    runs = 3 * RUNS
    reference_cpu = median_cpu([[reference] + names], no_outputs, runs)
    line(f"convert --jobs 2, {SPRITES} bitmaps of {SPRITE_SIDE} x {SPRITE_SIDE}, CPU, vs the C reference",
         median_cpu([[cli, "convert", "--jobs", "2", "--quiet"] + names], no_outputs, runs), reference_cpu, 1.5)
    # What the two figures above leave out: one worker, so no two of them
    # contend for the folder, and the reference itself in two processes,
    # whose difference from one is the system's cost of two writers in one folder.
    line("  the same, --jobs 1", median_cpu([[cli, "convert", "--jobs", "1", "--quiet"] + names], no_outputs, runs),
         reference_cpu)
    half = len(names) // 2
    line("  the C reference in two processes, vs in one",
         median_cpu([[reference] + names[:half], [reference] + names[half:]], no_outputs, runs), reference_cpu)
    shutil.rmtree(folder)


if __name__ == "__main__":
    main()
