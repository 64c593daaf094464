#!/usr/bin/env bash
# Installs Tintwell for one user, as the README says (cmake --install --prefix
# ~/.local), and tries it through a desktop's own machinery, in a desktop of
# the test's own: a stand-in file manager, no default recorded anywhere.
# Opening a folder or a picture must never run Tintwell's actions; the actions
# sit where each file manager keeps them, and run the installed program.
# Exits 77, which ctest counts as skipped, when a tool it needs is missing.
# Usage: file_managers_test.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1 app_id=$2

missing=()
for need in xdg-mime:xdg-utils gio:libglib2.0-bin update-desktop-database:desktop-file-utils \
            desktop-file-validate:desktop-file-utils cmake:cmake; do
  command -v "${need%%:*}" >/dev/null || missing+=("${need#*:}")
done
[[ -f /usr/share/mime/mime.cache ]] || missing+=(shared-mime-info)
if ((${#missing[@]})); then
  echo "Skipped: ${missing[*]} missing (scripts/setup installs them)"
  exit 77
fi
gio=$(command -v gio) xdg_mime=$(command -v xdg-mime)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-file-managers-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

home=$scratch/home
prefix=$home/.local
share=$prefix/share
cli=$prefix/bin/tintwell-cli
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"
# The window is offered in "Open with" at once, without a command by hand.
grep -qs "^image/bmp=.*$app_id.desktop" "$share/applications/mimeinfo.cache" ||
  fail "installing into a prefix of one's own left no desktop database naming the window"

# The desktop: the system's data holds the types of files and a file manager
# that notes what it was asked to open; nothing says which program is the
# default for what. The user's session has no PATH to the prefix's bin/.
system=$scratch/system
bin=$scratch/bin
mkdir -p "$system/applications" "$bin" "$home/.config" "$scratch/etc-xdg"
ln -s /usr/share/mime "$system/mime"
# Written whole, then named: the test may look while it runs.
recorder() {
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" >"%s.new" && mv "%s.new" "%s"\n' "$1" "$1" "$1"
}
recorder "$scratch/file-manager-opened" >"$bin/files"
recorder "$scratch/browser-opened" >"$bin/xdg-open"
cat >"$system/applications/files.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Files
Exec=$bin/files %U
MimeType=inode/directory;
EOF
# A terminal, as GLib looks for one to run an entry that asks for it: it runs
# the command, notes its status, and takes no key from anyone.
cat >"$bin/xterm" <<EOF
#!/bin/sh
case \$1 in -e|-x|--) shift ;; esac
"\$@" </dev/null >"$scratch/terminal.out" 2>"$scratch/terminal.err"
echo \$? >"$scratch/terminal.status.new" && mv "$scratch/terminal.status.new" "$scratch/terminal.status"
EOF
chmod +x "$bin/files" "$bin/xdg-open" "$bin/xterm"
# Newer GLib tries xdg-terminal-exec, kgx and ptyxis first.
for terminal in xdg-terminal-exec kgx ptyxis gnome-terminal mate-terminal xfce4-terminal tilix konsole nxterm \
                color-xterm rxvt dtterm; do
  ln -s xterm "$bin/$terminal"
done
update-desktop-database "$system/applications"
# None of the user's session reaches it: no display (gio needs none), a
# session bus that is not there, a runtime folder of its own.
mkdir -m 700 "$scratch/runtime"
desktop() {
  env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
    -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-session-bus" \
    XDG_RUNTIME_DIR="$scratch/runtime" \
    HOME="$home" XDG_DATA_HOME="$share" XDG_DATA_DIRS="$system" XDG_CONFIG_HOME="$home/.config" \
    XDG_CONFIG_DIRS="$scratch/etc-xdg" XDG_STATE_HOME="$scratch/state" PATH="$bin:/usr/bin:/bin" "$@"
}
# Up to 20 s, for a loaded machine.
wait_for() {
  for _ in $(seq 200); do [[ -e $1 ]] && return 0; sleep 0.1; done
  return 1
}

python3 - "$scratch" <<'PY'
import os, struct, sys
def bitmap(path, pixels):
    row = b"".join(bytes((b, g, r)) for r, g, b in pixels)
    row += b"\0" * (-len(row) % 4)
    open(path, "wb").write(struct.pack("<2sIHHI", b"BM", 54 + len(row), 0, 0, 54)
        + struct.pack("<IiiHHIIiiII", 40, len(pixels), 1, 1, 24, 0, len(row), 0, 0, 0, 0) + row)
out = sys.argv[1]
for folder in ("opened", "chosen/folder"):
    os.makedirs(f"{out}/{folder}")
    bitmap(f"{out}/{folder}/black.bmp", [(0, 0, 0)])
    bitmap(f"{out}/{folder}/wrong.bmp", [(0xA5, 0, 0xA5)])  # one step from a Babyz colour
bitmap(f"{out}/chosen/chosen one.bmp", [(255, 255, 255)])
open(f"{out}/opened/picture.png", "wb").write(b"\x89PNG\r\n\x1a\n")
PY
# A .baf from before the picture went wrong: converting would delete it.
printf 'x' >"$scratch/opened/wrong.bmp.baf"

# The defaults, as xdg-utils and GLib find them: the folder goes to the file
# manager, a PNG to nothing, a bitmap to the window at most.
while IFS='|' read -r type want; do
  got=$(desktop "$xdg_mime" query default "$type" || true)
  [[ $got == "$want" ]] || fail "xdg-mime's default for $type is '$got', not '$want'"
  line=$(desktop "$gio" mime "$type" | sed -n 1p)
  if [[ -n $want ]]; then
    [[ $line == *"“$type”: $want" ]] || fail "gio's default for $type: $line"
  else
    [[ $line == "No default"* ]] || fail "gio has a default for $type: $line"
  fi
done <<TABLE
inode/directory|files.desktop
image/png|
image/bmp|$app_id.desktop
TABLE
# Opening a folder or a PNG, as a double click does, converts nothing.
desktop "$gio" open "$scratch/opened" || fail "gio open of a folder failed"
wait_for "$scratch/file-manager-opened" || fail "gio open of a folder did not start the file manager"
desktop "$gio" open "$scratch/opened/picture.png" 2>/dev/null || true
sleep 0.5
[[ ! -e $scratch/opened/black.bmp.baf && -f $scratch/opened/wrong.bmp.baf && ! -e $scratch/terminal.status ]] ||
  fail "opening a folder or a picture ran Tintwell"

# Each file manager's action files: the installed program by its path, the
# chosen items as its arguments; converting offered for pictures and folders,
# repairing for pictures.
pictures="image/bmp;image/png;"
while IFS='|' read -r file key exec types; do
  path=$share/$file
  [[ -f $path ]] || { fail "not installed: $file"; continue; }
  grep -qxF "Exec=$exec" "$path" || fail "$file does not run '$exec': $(grep '^Exec=' "$path")"
  grep -qxF "$key=$types" "$path" || fail "$file is not offered for $types"
  [[ $path != */Thunar/* ]] || desktop-file-validate "$path" || fail "desktop-file-validate refuses $file"
done <<TABLE
Thunar/sendto/$app_id.Convert.desktop|MimeType|$cli %F|${pictures}inode/directory;
Thunar/sendto/$app_id.Repair.desktop|MimeType|$cli --repair %F|$pictures
kio/servicemenus/$app_id.Convert.desktop|MimeType|$cli %F|${pictures}inode/directory;
kio/servicemenus/$app_id.Repair.desktop|MimeType|$cli --repair %F|$pictures
nemo/actions/$app_id.Convert.nemo_action|Mimetypes|$cli %F|${pictures}inode/directory;
nemo/actions/$app_id.Repair.nemo_action|Mimetypes|$cli --repair %F|$pictures
file-manager/actions/$app_id.Convert.desktop|MimeTypes|$cli %F|${pictures}inode/directory;
file-manager/actions/$app_id.Repair.desktop|MimeTypes|$cli --repair %F|$pictures
TABLE
# Every one of them runs in a terminal, which shows what happened.
for file in "$share"/kio/servicemenus/"$app_id".*.desktop "$share"/nemo/actions/"$app_id".*.nemo_action \
            "$share"/Thunar/sendto/"$app_id".*.desktop; do
  grep -qx "Terminal=true" "$file" || fail "${file#$share/} does not run in a terminal"
done
grep -qx "ExecutionMode=Terminal" "$share"/file-manager/actions/"$app_id".Convert.desktop ||
  fail "the file-manager action does not run in a terminal"
# Nothing but the window is an application entry that could become a default.
claims=$(grep -l "^MimeType=" "$share"/applications/*.desktop | sed 's:.*/::' | paste -sd " ")
[[ $claims == "$app_id.desktop" ]] || fail "application entries claiming kinds of file: $claims"

# The converting action chosen on a folder and a picture, launched as GLib
# launches an entry: in a terminal, the program by its path, no PATH to it.
rm -f "$scratch/terminal.status"
(cd "$scratch/chosen" && desktop "$gio" launch "$share/Thunar/sendto/$app_id.Convert.desktop" \
   "$scratch/chosen/folder" "$scratch/chosen/chosen one.bmp") ||
  fail "gio launch of the converting action failed"
wait_for "$scratch/terminal.status" || fail "the converting action did not finish"
[[ $(cat "$scratch/terminal.status" 2>/dev/null) == 1 ]] ||
  fail "the converting action ended with $(cat "$scratch/terminal.status" 2>/dev/null), not 1: $(cat "$scratch/terminal.err")"
for made in "folder/black.bmp.baf" "chosen one.bmp.baf"; do
  [[ -f $scratch/chosen/$made ]] || fail "the converting action did not write $made"
done
[[ ! -e $scratch/chosen/folder/wrong.bmp.baf ]] || fail "the converting action wrote a .baf of a wrong picture"
grep -q "wrong.bmp: Invalid Babyz colour" "$scratch/terminal.err" || fail "the converting action did not tell the wrong colour"
page=$scratch/state/tintwell/report.html
[[ -f $page ]] || fail "the converting action wrote no report page"
# The browser is started, not waited for.
wait_for "$scratch/browser-opened" || true
[[ $(cat "$scratch/browser-opened" 2>/dev/null) == "$page" ]] || fail "the browser was not asked to open $page"

# The repairing action, where this build's tintwell-cli repairs.
if [[ $("$cli" --help) == *--repair* ]]; then
  rm -f "$scratch/terminal.status"
  desktop "$gio" launch "$share/Thunar/sendto/$app_id.Repair.desktop" "$scratch/chosen/folder/wrong.bmp" ||
    fail "gio launch of the repairing action failed"
  wait_for "$scratch/terminal.status" || fail "the repairing action did not finish"
  [[ -f $scratch/chosen/folder/wrong.bmp.fixed.bmp ]] ||
    fail "the repairing action wrote no wrong.bmp.fixed.bmp: $(cat "$scratch/terminal.err")"
  [[ ! -e $scratch/chosen/folder/wrong.bmp.baf ]] || fail "the repairing action wrote a .baf"
else
  echo "Not run: this build's tintwell-cli has no --repair, so the repairing action was checked but not started"
fi

((failures == 0))
