#!/usr/bin/env bash
# tintwell-cli watch under load: how soon after a save the .baf is there over
# a burst of 1,000 saves (median, 90th percentile, worst), and the watching
# process's resident memory over 10,000 saves, which should stay flat.
# Usage: bench/watch_bench.sh [path/to/tintwell-cli]; Linux only (/proc).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cli=${1:-${TINTWELL_BUILD_DIR:-$here/../build}/cli/tintwell-cli}
[[ -x $cli ]] || { echo "no tintwell-cli at $cli: build it first (scripts/setup)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-watch-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
python3 "$here/watch_bench.py" "$cli" "$work"
