#!/usr/bin/env python3
"""The command line's messages, pinned beside their inputs.

Each folder here is one case: `cmd`, a bash script run in a copy of the
folder with the real tintwell-cli first on PATH (helpers.sh's `bmp` writes
small pictures), and what its last command must give: `out` and `err` (the
standard output and error; absent means empty), `status` (absent means 0)
and, when present, `files` (every file in the folder afterwards, one a line).
The copy's own path shows as $DIR, so that outputs read the same anywhere.

    run_golden.py TINTWELL-CLI [CASE...]
With TINTWELL_GOLDEN_UPDATE=1 the expected files are rewritten from what the
program gives, for a change of wording to be read in the diff.
"""
import difflib
import os
import shutil
import signal
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECTED = ("cmd", "out", "err", "status", "files")


def read(path, default=""):
    try:
        with open(path, encoding="utf-8", errors="surrogateescape") as f:
            return f.read()
    except FileNotFoundError:
        return default


def listing(folder):
    names = []
    for top, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files + [d for d in dirs if os.path.islink(os.path.join(top, d))]):
            relative = os.path.relpath(os.path.join(top, name), folder)
            if relative not in EXPECTED:
                names.append(relative)
    return "".join(name + "\n" for name in sorted(names))


def run_case(cli, case, update):
    source = os.path.join(HERE, case)
    with tempfile.TemporaryDirectory(prefix="golden-") as scratch:
        work = os.path.join(scratch, case)
        shutil.copytree(source, work, symlinks=True)
        tools = os.path.join(scratch, "bin")
        os.mkdir(tools)
        os.symlink(os.path.abspath(cli), os.path.join(tools, "tintwell-cli"))
        # A browser that opens nothing.
        with open(os.path.join(tools, "xdg-open"), "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(tools, "xdg-open"), 0o755)
        env = {
            "PATH": tools + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": os.path.join(scratch, "home"),
            "XDG_STATE_HOME": os.path.join(work, "state"),
            "LC_ALL": "C.UTF-8",
        }
        script = f'. "{os.path.join(HERE, "helpers.sh")}"\n. ./cmd\n'
        # A session of its own, so a timeout ends tintwell-cli too and not just the shell around it.
        shell = subprocess.Popen(["bash", "-c", script], cwd=work, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, start_new_session=True)
        try:
            stdout, stderr = shell.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            os.killpg(shell.pid, signal.SIGKILL)
            shell.communicate()
            return None
        shown = lambda data: data.decode("utf-8", "surrogateescape").replace(work, "$DIR")
        got = {"out": shown(stdout), "err": shown(stderr), "status": f"{shell.returncode}\n"}
        if os.path.exists(os.path.join(source, "files")):
            got["files"] = listing(work)
    failures = []
    for name, text in got.items():
        default = "0\n" if name == "status" else ""
        want = read(os.path.join(source, name), default)
        if text == want:
            continue
        if update:
            path = os.path.join(source, name)
            if text == default and name != "files":
                if os.path.exists(path):
                    os.remove(path)
            else:
                with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
                    f.write(text)
            continue
        diff = difflib.unified_diff(want.splitlines(True), text.splitlines(True), f"{case}/{name}", "tintwell-cli")
        failures.append("".join(diff))
    return failures


def main():
    cli = sys.argv[1]
    cases = sys.argv[2:] or sorted(d for d in os.listdir(HERE) if os.path.isfile(os.path.join(HERE, d, "cmd")))
    update = os.environ.get("TINTWELL_GOLDEN_UPDATE") == "1"
    differing = []
    for case in cases:
        failures = run_case(cli, case, update)
        if failures is None:
            differing.append(case)
            print(f"FAIL {case}: timed out")
        elif failures:
            differing.append(case)
            print(f"FAIL {case}\n" + "".join(failures))
    if differing:
        print("Differ: " + " ".join(differing) + " (TINTWELL_GOLDEN_UPDATE=1 rewrites them from the program)")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
