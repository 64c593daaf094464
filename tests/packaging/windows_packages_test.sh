#!/usr/bin/env bash
# Tries the Windows zip and installer under Wine as a user would, in a fresh
# Wine prefix: the zip unpacked and its programs run from there; the installer
# run silently for the current user and then for all users, its Start menu
# entry, programs-list entry and "Open with" entries looked up, the installed
# tintwell-cli.exe converting a PNG and a bitmap, its "Send to" shortcut and
# context-menu entries looked up and their command lines run on a picture and
# a folder (the repairing one on a picture with a wrong colour), the
# uninstaller refusing while Tintwell runs, then run silently as registered,
# after which nothing it made may be left; an install for everyone beside one
# for the current user, an upgrade of the first without /D, and each
# uninstalled leaving the other's.
# Usage: windows_packages_test.sh BUILD_DIR SOURCE_DIR (scripts/package-windows runs it)
set -euo pipefail
build=$(cd "$1" && pwd) source=$(cd "$2" && pwd)

zip=$(compgen -G "$build/tintwell-*-windows-x86_64.zip" | head -n 1)
setup=$(compgen -G "$build/tintwell-*-setup.exe" | head -n 1)
version=${setup##*/tintwell-}
version=${version%-setup.exe}
window=false
[ -f "$build/win32/tintwell.exe" ] && window=true
main_exe=tintwell-cli.exe
$window && main_exe=tintwell.exe

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tintwell-windows-packages-XXXXXX")
export WINEPREFIX=$scratch/wine
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
# Stopped from outside (scripts/package-windows gives it a time limit), the
# prefix and its Wine go too.
trap 'echo "Stopped: the Wine prefix is removed"; exit 143' TERM INT
# Wine would turn the Start menu entry and the "Open with" entries into menu
# entries and MIME settings of this machine's desktop.
# Nor may a report page reach this machine's browser through Wine's.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winebrowser.exe=d"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
wine_run() { "$source/scripts/wine-run" "$WINEPREFIX" "$@"; }
# A registered command line run as Windows reads it, not as a shell retypes it.
run_registered() { wine_run "$build/tools/win32/run_command_line.exe" "$1"; }
# The value of a registry entry (the key's default for ""), exported to a
# file: reg query writes its text in the console's code page, which loses
# letters outside it.
registered() {
  rm -f "$scratch/export.reg"
  wine_run reg export "$1" 'C:\tintwell-export.reg' /y >/dev/null 2>&1 || return 0
  mv "$WINEPREFIX/drive_c/tintwell-export.reg" "$scratch/export.reg"
  python3 - "$scratch/export.reg" "$2" <<'PY'
import re, sys
text = open(sys.argv[1], "rb").read().decode("utf-16")
# The key's own values: those before the first of its subkeys.
own = text.split("\r\n[", 2)[1]
name = "@" if sys.argv[2] == "" else '"' + sys.argv[2].replace("\\", "\\\\") + '"'
for line in own.split("\r\n"):
    if line.startswith(name + '="'):
        print(re.sub(r"\\(.)", r"\1", line[len(name) + 2:-1]))
PY
}
# Every process of the prefix ended (the uninstaller goes on in a copy of itself),
# within 5 minutes: a program waiting on something that never comes is ended.
settle() {
  timeout 300 wineserver -w || {
    wineserver -k 2>/dev/null || true
    fail "Wine did not settle within 5 minutes"
  }
}
# The prefix's Wine ended now, whatever it was doing.
stop_wine() {
  wineserver -k 2>/dev/null || true
  timeout 60 wineserver -w 2>/dev/null || true
}

# Two black pixels, a Babyz colour: as a 24-bit bitmap and as an RGB PNG.
python3 - "$scratch" <<'PY'
import struct, sys, zlib
out = sys.argv[1]
rows = b"\0" * 8  # 2 pixels of 3 bytes, padded to 4
pixels = rows * 2
open(f"{out}/black.bmp", "wb").write(
    struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    + struct.pack("<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(pixels), 0, 0, 0, 0) + pixels)
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
# One pixel one step from a Babyz colour.
open(f"{out}/wrong.bmp", "wb").write(
    struct.pack("<2sIHHI", b"BM", 54 + 4, 0, 0, 54)
    + struct.pack("<IiiHHIIiiII", 40, 1, 1, 1, 24, 0, 4, 0, 0, 0, 0) + bytes((0xA5, 0, 0xA5, 0)))
open(f"{out}/black.png", "wb").write(
    b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 2, 8, 2, 0, 0, 0))
    + chunk(b"IDAT", zlib.compress(b"\0" + b"\0" * 6 + b"\0" + b"\0" * 6)) + chunk(b"IEND", b""))
PY

# Converts black.bmp and black.png copied into FOLDER with the given tintwell-cli.exe.
converts() {
  local cli=$1 folder=$2 what=$3
  mkdir -p "$folder"
  cp "$scratch/black.bmp" "$scratch/black.png" "$folder/"
  (cd "$folder" && wine_run "$cli" convert --quiet black.bmp black.png) >"$scratch/convert.out" 2>&1 ||
    fail "$what: convert failed: $(cat "$scratch/convert.out")"
  for picture in black.bmp black.png; do
    [ "$(stat -c %s "$folder/$picture.baf" 2>/dev/null)" = 4 ] || fail "$what: no 4-byte $picture.baf"
  done
}

echo "== the zip"
unpacked=$scratch/unpacked
mkdir "$unpacked"
unzip -q "$zip" -d "$unpacked"
expected="LICENSE.txt README.txt tintwell-cli.exe"
$window && expected="$expected tintwell.exe"
[ "$(cd "$unpacked" && ls | sort | xargs)" = "$expected" ] || fail "the zip holds $(ls "$unpacked" | xargs), not $expected"
for text in README.txt LICENSE.txt; do
  lines=$(wc -l <"$unpacked/$text")
  [ "$lines" -gt 0 ] && [ "$(grep -c $'\r$' "$unpacked/$text")" = "$lines" ] || fail "$text has lines not ending in CR LF"
done
before=$(cd "$unpacked" && find . -printf '%p %s %T@\n' | sort)
version_text=$(wine_run "$unpacked/tintwell-cli.exe" --version | tr -d '\r')
[ "$version_text" = "tintwell-cli $version" ] || fail "--version from the zip printed '$version_text'"
converts "$unpacked/tintwell-cli.exe" "$scratch/from-zip" "the zip's tintwell-cli.exe"
if $window; then
  # The main window appears (an X window named by its caption) on a display of its own.
  # The Wine that ran the command line above drew nowhere, and a window would
  # go where it draws: it is stopped first.
  stop_wine
  if xvfb-run -a bash -c '
      "$1" "$WINEPREFIX" "$2" &
      for _ in $(seq 150); do xdotool search --onlyvisible --name "^Tintwell" >/dev/null && exit 0; sleep 0.2; done
      exit 1' - "$source/scripts/wine-run" "$unpacked/tintwell.exe"; then :; else
    fail "the zip's tintwell.exe showed no main window"
  fi
  wineserver -k 2>/dev/null || true
else
  echo "(no tintwell.exe in this build: the zip holds tintwell-cli.exe alone)"
fi
[ "$(cd "$unpacked" && find . -printf '%p %s %T@\n' | sort)" = "$before" ] ||
  fail "running from the zip's folder changed that folder"
settle

# The Windows name of a path of this machine, as Explorer hands it over.
windows_name() { wine_run winepath -w "$1" 2>/dev/null | tr -d '\r'; }

# "Send to" and the context menu: their entries are there, and their command
# lines, given a picture and a folder as Explorer gives them, convert them and
# write the report page.
where_files_are() {
  local scope=$1 root=$2 location=$3 folder=$4
  local cli="$location\\tintwell-cli.exe"
  local key
  for key in 'SystemFileAssociations\.bmp' 'SystemFileAssociations\.png' 'Directory'; do
    local command repair
    command=$(registered "$root\\Software\\Classes\\$key\\shell\\Tintwell\\command" "")
    [ "$command" = "\"$cli\" \"%1\"" ] || fail "$scope: the context menu of $key runs '$command'"
    # Repairing is for pictures.
    repair=$(registered "$root\\Software\\Classes\\$key\\shell\\TintwellRepair\\command" "")
    if [ "$key" = Directory ]; then
      [ -z "$repair" ] || fail "$scope: folders have a repairing entry"
    else
      [ "$repair" = "\"$cli\" --repair \"%1\"" ] || fail "$scope: the repairing entry of $key runs '$repair'"
      [ "$(registered "$root\\Software\\Classes\\$key\\shell\\TintwellRepair" "")" = "Repair colours with Tintwell" ] ||
        fail "$scope: the repairing entry of $key is not named \"Repair colours with Tintwell\""
    fi
  done
  local sendto
  sendto=$(compgen -G "$WINEPREFIX/drive_c/users/*/AppData/Roaming/Microsoft/Windows/SendTo/Tintwell (convert to .baf).lnk" |
           head -n 1) || true
  if [ -z "$sendto" ]; then
    fail "$scope: no Send to entry"
  else
    # Explorer appends the chosen items to the shortcut's own arguments: it must have none.
    python3 - "$sendto" "$cli" <<'PY' || fail "$scope: the Send to entry does not start tintwell-cli.exe alone"
import sys
# A shell link: its header, the target's item list and link info (which
# holds the target's path), then its strings, each counted.
data = open(sys.argv[1], "rb").read()
flags = int.from_bytes(data[20:24], "little")
at = 76
if flags & 0x1:
    at += 2 + int.from_bytes(data[at:at + 2], "little")
info = b""
if flags & 0x2:
    size = int.from_bytes(data[at:at + 4], "little")
    info, at = data[at:at + size], at + size
wide = flags & 0x80
strings = {}
for bit, name in ((0x4, "name"), (0x8, "relative"), (0x10, "folder"), (0x20, "arguments"), (0x40, "icon")):
    if flags & bit:
        count = int.from_bytes(data[at:at + 2], "little")
        width = 2 if wide else 1
        raw = data[at + 2:at + 2 + count * width]
        strings[name] = raw.decode("utf-16-le" if wide else "latin-1")
        at += 2 + count * width
target = sys.argv[2]
arguments = strings.get("arguments", "").strip("\0 ")
sys.exit(0 if target.encode() + b"\0" in info and arguments == "" else 1)
PY
  fi
  # Send to's command line, then the context menu's for a picture and for a folder.
  local work=$scratch/clicked-$RANDOM
  mkdir -p "$work/folder"
  cp "$scratch/black.bmp" "$work/sent.bmp"
  cp "$scratch/black.bmp" "$scratch/black.png" "$work/folder/"
  cp "$scratch/wrong.bmp" "$work/folder/"
  cp "$scratch/black.png" "$work/right-clicked.png"
  local page
  page=$(compgen -G "$WINEPREFIX/drive_c/users/*/AppData/Local" | head -n 1)/Tintwell/report.html
  rm -f "$page"
  local status=0
  wine_run "$folder/tintwell-cli.exe" "$(windows_name "$work/sent.bmp")" "$(windows_name "$work/folder")" \
    </dev/null >"$scratch/clicked.out" 2>&1 || status=$?
  [ "$status" = 1 ] || fail "$scope: Send to's run ended with $status, not 1: $(cat "$scratch/clicked.out")"
  grep -q 'wrong.bmp: Invalid Babyz colour' "$scratch/clicked.out" || fail "$scope: Send to's run did not tell the wrong colour"
  # The context menu's entries as Explorer runs them: the item put in for %1.
  local verb
  verb=$(registered "$root\\Software\\Classes\\SystemFileAssociations\\.png\\shell\\Tintwell\\command" "")
  run_registered "${verb//%1/$(windows_name "$work/right-clicked.png")}" </dev/null >"$scratch/clicked.out" 2>&1 ||
    fail "$scope: the context menu's run on a picture failed: $(cat "$scratch/clicked.out")"
  for made in sent.bmp folder/black.bmp folder/black.png right-clicked.png; do
    [ "$(stat -c %s "$work/$made.baf" 2>/dev/null)" = 4 ] || fail "$scope: no 4-byte $made.baf from Send to or the context menu"
  done
  [ ! -e "$work/folder/wrong.bmp.baf" ] || fail "$scope: a .baf of a wrong picture"
  [ -f "$page" ] || fail "$scope: no report page at $page"
  rm -f "$page"
  cp "$scratch/wrong.bmp" "$work/to-repair.bmp"
  verb=$(registered "$root\\Software\\Classes\\SystemFileAssociations\\.bmp\\shell\\TintwellRepair\\command" "")
  run_registered "${verb//%1/$(windows_name "$work/to-repair.bmp")}" </dev/null >"$scratch/clicked.out" 2>&1 ||
    fail "$scope: the repairing entry's run failed: $(cat "$scratch/clicked.out")"
  # fix's own copy, and nothing else.
  wine_run "$folder/tintwell-cli.exe" fix -o "$(windows_name "$work/expected.bmp")" "$(windows_name "$work/to-repair.bmp")" \
    </dev/null >/dev/null 2>&1
  cmp -s "$work/to-repair.bmp.fixed.bmp" "$work/expected.bmp" ||
    fail "$scope: the repairing entry did not write fix's to-repair.bmp.fixed.bmp: $(cat "$scratch/clicked.out")"
  [ ! -e "$work/to-repair.bmp.baf" ] || fail "$scope: the repairing entry wrote a .baf"
  cmp -s "$work/to-repair.bmp" "$scratch/wrong.bmp" || fail "$scope: the repairing entry changed the picture"
  [ -f "$page" ] || fail "$scope: the repairing entry wrote no report page"
}

# The uninstaller while tintwell-cli.exe runs from the install folder: run
# silently, it stops with an error and removes nothing.
refuses_while_running() {
  local scope=$1 root=$2 location=$3 folder=$4
  mkdir -p "$scratch/watched"
  local watched
  watched=$(windows_name "$scratch/watched")
  : >"$scratch/watch.out"
  # Exec all the way down, so that the process here is the program itself.
  (exec "$source/scripts/wine-run" "$WINEPREFIX" "$folder/tintwell-cli.exe" watch "$watched" </dev/null \
    >"$scratch/watch.out" 2>&1) &
  local watcher=$!
  for _ in $(seq 150); do grep -q watching "$scratch/watch.out" && break; sleep 0.2; done
  grep -q watching "$scratch/watch.out" || fail "$scope: tintwell-cli.exe watch did not start: $(cat "$scratch/watch.out")"
  local before
  before=$(ls "$folder" | xargs)
  local status=0
  # As registered for silent use: it waits for its end and tells its status.
  run_registered "$(quiet_uninstall "$root")" || status=$?
  [ "$status" = 2 ] || fail "$scope: the quiet uninstall ended with $status while Tintwell ran, not 2"
  [ "$(ls "$folder" | xargs)" = "$before" ] || fail "$scope: the uninstaller removed files while Tintwell ran: $(ls "$folder" | xargs)"
  wine_run reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tintwell" >/dev/null 2>&1 ||
    fail "$scope: the uninstaller removed the programs list entry while Tintwell ran"
  kill "$watcher" 2>/dev/null || true
  wait "$watcher" 2>/dev/null || true
  settle
}

quiet_uninstall() { registered "$1\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tintwell" QuietUninstallString; }

# The quiet uninstall of ROOT's copy run as registered: status 0, and once
# it is done nothing of it in %TEMP% or in FOLDER.
uninstalls() {
  local scope=$1 root=$2 folder=$3
  local command
  command=$(quiet_uninstall "$root")
  [[ $command == *' /S _?='* ]] || fail "$scope: the quiet uninstall runs '$command'"
  run_registered "$command" || fail "$scope: the quiet uninstall failed"
  # Removing its own file is left to a command processor for two seconds after it ended.
  settle
  [ ! -e "$folder" ] || fail "$scope: left in the install folder: $(ls -A "$folder" | xargs)"
  local temporary
  temporary=$(find "$WINEPREFIX"/drive_c/users/*/AppData/Local/Temp "$WINEPREFIX"/drive_c/windows/temp \
                -mindepth 1 -maxdepth 1 -name '~nsu*' 2>/dev/null || true)
  [ -z "$temporary" ] || fail "$scope: the uninstaller left $temporary"
}

# Keys and files made by an install, by scope: per-user and all-users.
check_install() {
  local scope=$1 root=$2; shift 2
  echo "== the installer, $scope: setup.exe /S $*"
  settle
  cp "$WINEPREFIX/user.reg" "$scratch/user.before"
  cp "$WINEPREFIX/system.reg" "$scratch/system.before"
  wine_run "$setup" /S "$@" || fail "$scope: the installer failed"
  settle
  local uninstall="$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tintwell"
  local query
  query=$(wine_run reg query "$uninstall" 2>/dev/null | tr -d '\r') || fail "$scope: no entry in the programs list"
  local location
  location=$(sed -n 's/^ *InstallLocation *REG_SZ *//p' <<<"$query")
  for value in "DisplayName *REG_SZ *Tintwell$" "DisplayVersion *REG_SZ *$version$" \
               "Publisher *REG_SZ *The Tintwell authors$" "DisplayIcon *REG_SZ *\"${location//\\/\\\\}\\\\$main_exe\",0$" \
               "UninstallString *REG_SZ *\"${location//\\/\\\\}\\\\uninstall.exe\" _?=${location//\\/\\\\}$"; do
    grep -q "^ *$value" <<<"$query" || fail "$scope: programs list entry lacks $value"
  done
  local folder
  folder=$(wine_run winepath -u "$location" 2>/dev/null | tr -d '\r')
  [ -n "$location" ] && [ -d "$folder" ] || { fail "$scope: installed nowhere ('$location')"; return; }
  echo "installed into $location"
  local files="LICENSE.txt README.txt tintwell-cli.exe"
  $window && files="$files tintwell.exe"
  files="$files uninstall.exe"
  [ "$(ls "$folder" | sort | xargs)" = "$files" ] || fail "$scope: installed $(ls "$folder" | xargs), not $files"
  local shortcut
  shortcut=$(find "$WINEPREFIX/drive_c" -name Tintwell.lnk | head -n 1)
  [ -n "$shortcut" ] || fail "$scope: no Start menu entry"
  [[ $shortcut == *"/Start Menu/Programs/Tintwell.lnk" ]] || fail "$scope: the Start menu entry is at $shortcut"
  # "Open with" offers it for both kinds; the default program of .bmp stays.
  # "Open with" offers the window for bitmaps only; PNG has the context menu.
  wine_run reg query "$root\\Software\\Classes\\.bmp\\OpenWithList\\$main_exe" >/dev/null 2>&1 ||
    fail "$scope: not offered in Open with for .bmp"
  if wine_run reg query "$root\\Software\\Classes\\.png\\OpenWithList\\$main_exe" >/dev/null 2>&1; then
    fail "$scope: offered in Open with for .png"
  fi
  wine_run reg query "$root\\Software\\Classes\\Applications\\$main_exe\\shell\\open\\command" 2>/dev/null |
    tr -d '\r' | grep -qF "\"$location\\$main_exe\"" || fail "$scope: Open with does not start $main_exe"
  wine_run reg query "HKCU\\Software\\Classes\\.bmp" /ve 2>/dev/null | tr -d '\r' | grep -q 'Painter.Picture$' ||
    fail "$scope: the default program of .bmp was changed"
  converts "$folder/tintwell-cli.exe" "$scratch/$scope" "$scope: the installed tintwell-cli.exe"
  where_files_are "$scope" "$root" "$location" "$folder"
  refuses_while_running "$scope" "$root" "$location" "$folder"

  echo "-- its quiet uninstall"
  uninstalls "$scope" "$root" "$folder"
  # The clicked runs' report page is this user's, for one user's copy.
  if [ "$root" = HKCU ] && [ -n "$(compgen -G "$WINEPREFIX/drive_c/users/*/AppData/Local/Tintwell")" ]; then
    fail "$scope: the report page's folder is left: $(ls -A "$WINEPREFIX"/drive_c/users/*/AppData/Local/Tintwell)"
  fi
  [ -z "$(find "$WINEPREFIX/drive_c" -name Tintwell.lnk)" ] || fail "$scope: the Start menu entry is left"
  # Every registry key as before the install (Wine's own bookkeeping aside).
  for hive in user system; do
    local keys_before keys_after
    keys_before=$(grep '^\[' "$scratch/$hive.before" | sed 's/ [0-9]*$//' | sort)
    keys_after=$(grep '^\[' "$WINEPREFIX/$hive.reg" | sed 's/ [0-9]*$//' | sort)
    local left
    left=$(comm -13 <(echo "$keys_before") <(echo "$keys_after"))
    [ -z "$left" ] || fail "$scope: keys left in $hive.reg: $left"
  done
  grep -qi tintwell "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg" &&
    fail "$scope: the registry still names Tintwell: $(grep -i tintwell "$WINEPREFIX/user.reg" "$WINEPREFIX/system.reg")"
  wine_run reg query "HKCU\\Software\\Classes\\.bmp" /ve 2>/dev/null | tr -d '\r' | grep -q 'Painter.Picture$' ||
    fail "$scope: the uninstaller removed the default program of .bmp"
  return 0
}

# Another program is the default for .bmp, as on most machines.
wine_run reg add 'HKCU\Software\Classes\.bmp' /ve /d Painter.Picture /f >/dev/null 2>&1
check_install "for the current user" HKCU /CurrentUser
# Wine's user is an administrator, as an elevated one is on Windows.
check_install "for all users" HKLM

# For everyone into a folder of one's choosing, upgraded by a setup given no
# folder (it goes where it is), then for the current user. Each
# uninstalled leaves what the other made (Send to is one shortcut per user).
echo "== for everyone and for the current user, an upgrade, each uninstalled"
settle
chosen='C:\Program Files\Tîntwell Ärt'
# /D is read only unquoted (the shell would quote it for its spaces).
run_registered "\"$(windows_name "$setup")\" /S /D=$chosen" || fail "for everyone into $chosen: the installer failed"
wine_run "$setup" /S || fail "the upgrade for everyone failed"
wine_run "$setup" /S /CurrentUser || fail "beside it for the current user: the installer failed"
settle
everyone_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tintwell'
[ "$(registered "$everyone_key" InstallLocation)" = "$chosen" ] ||
  fail "the upgrade moved the copy for everyone to '$(registered "$everyone_key" InstallLocation)'"
[ ! -e "$WINEPREFIX/drive_c/Program Files/Tintwell" ] || fail "the upgrade made a second copy in C:\Program Files\Tintwell"
sendto=$(compgen -G "$WINEPREFIX/drive_c/users/*/AppData/Roaming/Microsoft/Windows/SendTo/Tintwell (convert to .baf).lnk" |
         head -n 1) || true
user_folder=$(wine_run winepath -u "$(registered 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tintwell' InstallLocation)" 2>/dev/null | tr -d '\r')
uninstalls "the copy for everyone" HKLM "$WINEPREFIX/drive_c/Program Files/Tîntwell Ärt"
[ -n "$sendto" ] && [ -f "$sendto" ] || fail "uninstalling the copy for everyone took the current user's Send to entry"
[ -f "$user_folder/tintwell-cli.exe" ] || fail "uninstalling the copy for everyone took the current user's copy"
uninstalls "the current user's copy" HKCU "$user_folder"
[ ! -e "$sendto" ] || fail "the current user's uninstall left its Send to entry"

# Started in a console window of its own (as Explorer starts it from Send to),
# tintwell-cli.exe given a picture converts it, then keeps that window open
# until a key is pressed in it.
echo "== a console window of its own, held until a key"
mkdir -p "$scratch/held"
cp "$scratch/black.bmp" "$scratch/held/"
# Named before Wine is stopped: winepath would start it again.
held_picture=$(windows_name "$scratch/held/black.bmp")
settle
stop_wine
# shellcheck disable=SC2016
if ! held=$(xvfb-run -a bash -c '
    "$1" "$WINEPREFIX" wineconsole "$2" "$3" </dev/null >/dev/null 2>&1 &
    console=$!
    for _ in $(seq 150); do [ -f "$4" ] && break; sleep 0.2; done
    [ -f "$4" ] || { echo "no .baf"; exit 1; }
    sleep 1
    kill -0 "$console" 2>/dev/null || { echo "the window closed at once"; exit 1; }
    window=$(xdotool search --onlyvisible --name "tintwell-cli" | head -n 1)
    [ -n "$window" ] || { echo "no window named tintwell-cli"; exit 1; }
    timeout 10 xdotool windowfocus --sync "$window" key x || { echo "its window took no key within 10 s"; exit 1; }
    for _ in $(seq 50); do kill -0 "$console" 2>/dev/null || exit 0; sleep 0.2; done
    echo "a key did not close it"
    exit 1' - "$source/scripts/wine-run" "$unpacked/tintwell-cli.exe" "$held_picture" "$scratch/held/black.bmp.baf"); then
  fail "a console window of its own: $held"
fi
wineserver -k 2>/dev/null || true

# An administrator runs the installer and, on its page of users, chooses
# "Install just for me" (Alt+M): it installs into that user's own folder, with
# keys under HKCU only. Keys as a person presses them, on a display of its own.
echo "== the installer's page of users, as an administrator"
settle
stop_wine
# shellcheck disable=SC2016
if xvfb-run -a bash -c '
    "$1" "$WINEPREFIX" "$2" &
    press() {  # keys to the setup window, once it is there
      local window=""
      for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name "^Tintwell .* Setup" | head -n 1) && [ -n "$window" ] && break
        sleep 0.2
      done
      [ -n "$window" ] || { echo "no setup window for the keys $*"; return 1; }
      sleep 1  # the page drawn and its default button set
      timeout 10 xdotool windowfocus --sync "$window" key --delay 100 "$@" ||
        { echo "the setup window took no keys $* within 10 s"; return 1; }
    }
    press Return &&             # Welcome: Next
    press Return &&             # Licence: I Agree
    press alt+m Return &&       # Users: just for me, Next
    press Return || exit 1      # Folder: Install
    for _ in $(seq 150); do
      "$1" "$WINEPREFIX" reg query "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tintwell" \
        >/dev/null 2>&1 && exit 0
      sleep 0.2
    done
    exit 1' - "$source/scripts/wine-run" "$setup"; then
  location=$(wine_run reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tintwell' /v InstallLocation 2>/dev/null |
             tr -d '\r' | sed -n 's/^ *InstallLocation *REG_SZ *//p')
  [[ $location == *'\AppData\Local\Programs\Tintwell' ]] || fail "chosen just for me, it installed into '$location'"
  if wine_run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tintwell' >/dev/null 2>&1; then
    fail "chosen just for me, it made the programs list entry of every user"
  fi
else
  fail "the installer's page of users could not be gone through with the keys"
fi
wineserver -k 2>/dev/null || true

if ((failures)); then
  echo "$failures failures"
  exit 1
fi
echo "The zip and the installer work under Wine"
