"""tintwell-cli watch under load: how soon after a save its .baf is there, over
a burst of 1,000 saves, and the watching process's memory over 10,000 saves.

Usage: watch_bench.py CLI WORKDIR. No timed assertions: it prints figures.
"""
import os
import signal
import statistics
import struct
import subprocess
import sys
import threading
import time

# Babyz colours (red, green, blue) to draw with.
COLOURS = [(0, 0, 0), (255, 255, 255), (0x7B, 0, 0), (0, 0x7B, 0), (0, 0, 0x7B), (0xBD, 0xBD, 0xBD),
           (0xAD, 0x6B, 0x10), (0xE7, 0xE7, 0x8C)]


def bitmap(seed, side=64):
    """A side x side 24-bit bitmap of Babyz colours, different for each seed."""
    row_bytes = side * 3
    pixels = bytearray()
    for y in range(side):
        for x in range(side):
            r, g, b = COLOURS[(seed + x // 8 + y // 8) % len(COLOURS)]
            pixels += bytes((b, g, r))
        pixels += b"\0" * ((4 - row_bytes % 4) % 4)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, side, side, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


class Watch:
    """A running tintwell-cli watch, its output lines timed as they arrive."""

    def __init__(self, cli, folder):
        self.process = subprocess.Popen([cli, "watch", "--jobs", "2", folder], stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True)
        self.lines = []  # (arrival in ns, line)
        self.lock = threading.Lock()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.wait_for(lambda lines: any(line.endswith(": watching") for _, line in lines))

    def _read(self):
        for line in self.process.stdout:
            with self.lock:
                self.lines.append((time.time_ns(), line.rstrip("\n")))

    def wait_for(self, done, limit=300):
        end = time.time() + limit
        while time.time() < end:
            with self.lock:
                if done(self.lines):
                    return
            time.sleep(0.005)
        raise SystemExit("tintwell-cli watch did not keep up; its errors:\n" + self.stop())

    def converted(self):
        with self.lock:
            return sum(1 for _, line in self.lines if line.endswith(": converted"))

    def memory(self, field):
        """VmRSS or VmHWM of the process, in KiB."""
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
        return 0

    def stop(self):
        self.process.send_signal(signal.SIGINT)
        _, err = self.process.communicate(timeout=30)
        return err


def latency(cli, work):
    folder = os.path.join(work, "burst")
    os.mkdir(folder)
    watch = Watch(cli, folder)
    saved = {}
    for i in range(1000):
        final = os.path.join(folder, f"burst-{i}.bmp")
        with open(final + ".tmp", "wb") as out:  # saved as paint programs do: a temporary file, renamed
            out.write(bitmap(i))
        os.rename(final + ".tmp", final)
        saved[final] = time.time_ns()
    watch.wait_for(lambda lines: sum(1 for _, line in lines if line.endswith(": converted")) >= 1000)
    after = []
    with watch.lock:
        for arrived, line in watch.lines:
            if line.endswith(": converted"):
                after.append((arrived - saved[line[:-len(": converted")]]) / 1e6)
    errors = watch.stop()
    missing = [path for path in saved if not os.path.exists(path + ".baf")]
    after.sort()
    print(f"burst of 1000 saves: .baf there {statistics.median(after):.0f} ms after the save (median), "
          f"{after[len(after) * 9 // 10]:.0f} ms (90th percentile), {after[-1]:.0f} ms at worst; "
          f"{len(missing)} missing, {len(errors.splitlines())} error lines")
    print("  (measured to the line that says so, which follows the .baf; the wait for a save to settle is 100 ms)")


def memory(cli, work):
    folder = os.path.join(work, "saves")
    os.mkdir(folder)
    pictures = [os.path.join(folder, f"sprite-{i}.bmp") for i in range(100)]
    watch = Watch(cli, folder)
    samples = [(0, watch.memory("VmRSS"))]
    saves = 0
    for round_number in range(100):
        for i, path in enumerate(pictures):
            with open(path, "wb") as out:
                out.write(bitmap(round_number * 7 + i))
            saves += 1
        target = saves
        watch.wait_for(lambda lines: sum(1 for _, line in lines if line.endswith(": converted")) >= target)
        if saves % 1000 == 0:
            samples.append((saves, watch.memory("VmRSS")))
    peak = watch.memory("VmHWM")
    converted = watch.converted()
    watch.stop()
    print(f"10000 saves of 100 pictures: {converted} conversions; resident memory of the watch:")
    for count, kib in samples:
        print(f"  after {count:5d} saves: {kib / 1024:6.1f} MiB")
    first = samples[1][1]
    print(f"  last / after the first 1000: {samples[-1][1] / first:.2f}; peak {peak / 1024:.1f} MiB")


def main():
    cli, work = sys.argv[1], sys.argv[2]
    latency(cli, work)
    memory(cli, work)


if __name__ == "__main__":
    main()
