#!/usr/bin/env bash
# Not a test: drags files from another program (drag_source.py) onto the
# window program under Xvfb with Openbox, as a person would with the mouse
# (xdotool), and takes a screenshot after each drop, to be looked at.
#   tools/qt/real_drop.sh BUILD_DIR OUT_FOLDER
# Needs xvfb, openbox, xdotool, imagemagick, python3-gi, gir1.2-gtk-3.0 and
# python3-pil. Drops, in turn: one bitmap, two files, a text file (its
# message then closed), and a bitmap while the About box is open, which the
# window, blocked by it, must refuse.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# A picture of Babyz colours, and a file that is none.
/usr/bin/python3 - "$work/cot.bmp" <<'PY'
import sys
from PIL import Image
colours = [(0, 0, 0), (0x7B, 0, 0), (0, 0x7B, 0), (0, 0, 0x7B), (0xFF, 0xFF, 0xFF)]
image = Image.new("RGB", (60, 40))
image.putdata([colours[(x // 12 + y // 8) % 5] for y in range(40) for x in range(60)])
image.save(sys.argv[1])
PY
cp "$work/cot.bmp" "$work/other.bmp"
printf 'hi\n' >"$work/notes.txt"

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 800x600x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1
"$build/qt/ui/tintwell" >/dev/null 2>&1 &
pids+=($!)
target=$(xdotool search --sync --onlyvisible --name '^Tintwell$' | head -1)

# Drags from the middle of the source window's button into the top of the
# picture's box, which a dialog in the middle of the screen leaves uncovered.
drag() {
  local title=$1
  shift
  /usr/bin/python3 "$here/drag_source.py" "$title" "$@" >/dev/null 2>&1 &
  local source_pid=$!
  local source
  source=$(xdotool search --sync --onlyvisible --name "^$title\$" | head -1)
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$source")"
  local from_x=$((X + WIDTH / 2)) from_y=$((Y + HEIGHT / 2))
  eval "$(xdotool getwindowgeometry --shell "$target")"
  local to_x=$((X + WIDTH / 2)) to_y=$((Y + 60))
  xdotool mousemove "$from_x" "$from_y" mousedown 1
  for step in $(seq 1 20); do
    xdotool mousemove --sync $((from_x + (to_x - from_x) * step / 20)) $((from_y + (to_y - from_y) * step / 20))
    sleep 0.03
  done
  xdotool mouseup 1
  sleep 1
  import -window root "$out/$title.png"
  kill "$source_pid"
  wait "$source_pid" 2>/dev/null || true
}

drag drop-one-bitmap "$work/cot.bmp"
drag drop-two-files "$work/other.bmp" "$work/notes.txt"
drag drop-text-file "$work/notes.txt"
# The message box has the keyboard: Enter closes it.
xdotool search --sync --onlyvisible --name '^Error$' >/dev/null
xdotool key Return
sleep 0.5
xdotool key alt+h
sleep 0.5
xdotool key a
xdotool search --sync --onlyvisible --name '^Tintwell About$' >/dev/null
drag drop-during-about "$work/cot.bmp"
# Closed again: the picture is still hidden, as the text file left it.
xdotool key Return
sleep 0.5
import -window root "$out/after-about.png"
echo "screenshots in $out"
