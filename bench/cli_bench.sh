#!/usr/bin/env bash
# tintwell-cli convert against the floor (reading the picture and writing as
# many bytes as the .baf with standard tools) and against Pillow + numpy, all
# measured in this run. Usage: bench/cli_bench.sh [path/to/tintwell-cli]
# Without a path it builds build/ first, benchmarks included.
# Needs python3-pil, python3-numpy and /usr/bin/time (Debian's "time").
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if (($# == 0)); then
  "$here/../scripts/setup" -DTINTWELL_BUILD_BENCHMARKS=ON >&2
fi
cli=${1:-${TINTWELL_BUILD_DIR:-$here/../build}/cli/tintwell-cli}
[[ -x $cli ]] || { echo "no tintwell-cli at $cli: build it first" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is missing: apt-get install time" >&2; exit 1; }
# Debian's python3-pil and python3-numpy belong to the system's Python, which a
# pyenv or virtualenv python3 earlier on PATH would not see.
python=${PYTHON:-/usr/bin/python3}
[[ -x $python ]] || python=python3
work=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$python" "$here/cli_bench.py" "$cli" "$work" "$here/../conversion/palette.h"
