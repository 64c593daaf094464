#!/usr/bin/env bash
# Convert in the window against `tintwell-cli convert` of the same 4096 x 4096
# 24-bit bitmap, both measured in this run (best of five each), and their
# ratio. The window runs on $DISPLAY, or under xvfb-run when there is none.
# Usage: bench/window_bench.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=${1:-$here/../build}
bench=$build/bench/window_bench
cli=$build/cli/tintwell-cli
for program in "$bench" "$cli"; do
  [[ -x $program ]] || { echo "no $program: build it first" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-window-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
picture=$work/random.bmp
"$bench" --write "$picture"

cli_best=
for _ in 1 2 3 4 5; do
  start=$(date +%s%N)
  "$cli" convert --quiet "$picture"
  took=$(( $(date +%s%N) - start ))
  if [[ -z $cli_best ]] || (( took < cli_best )); then cli_best=$took; fi
done

if [[ -n ${DISPLAY:-} ]]; then
  window=$("$bench" "$picture")
else
  window=$(xvfb-run -a -s '-screen 0 1024x768x24' "$bench" "$picture")
fi
awk -v cli="$cli_best" -v window="$window" 'BEGIN {
  cli /= 1e9
  printf "4096 x 4096 24-bit bitmap, random Babyz colours; best of 5 runs\n"
  printf "  tintwell-cli convert (start and reading included)  %6.3f s\n", cli
  printf "  Convert in the window (picture already open)       %6.3f s  = %.1f x tintwell-cli  (target: at most 3 x)\n", window, window / cli
}'
