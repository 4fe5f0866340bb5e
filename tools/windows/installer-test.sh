#!/usr/bin/env bash
# The installer under Wine, run silently as a user without administrator
# rights would: it must put the program into a folder of its own with a
# Start-menu entry, a "Senden an" entry and an entry under the system's apps,
# and its uninstaller must take exactly that away again.
#   - Folders that hold other programs' files, with names that overlap ours
#     and names that do not: the installer either goes into a folder of its
#     own or refuses (exit 4); every foreign file stays byte for byte.
#   - While kalvoran.exe or kalvoran-run.exe runs, or another program holds a
#     file of the installation: installer, upgrade and uninstaller refuse
#     (exit 3) and change nothing; once it has ended, the upgrade is whole.
#   - A file the uninstaller cannot delete: it says so (exit 5) and keeps its
#     list, itself and the apps entry, and a second run finishes.
#   - Version A, then B over it: what only A installed goes, the user's own
#     file stays.
# The versions A and B are made from the zip beside SETUP-EXE, with one
# file and folder only in A and one file only in B. HOLD-EXE is the test
# program that holds a file (tests/cli/kalvoran-hold-file.exe of the Windows
# build); without it that case is left out.
# Usage: installer-test.sh SETUP-EXE [HOLD-EXE]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
setup=$(realpath "$1")
hold_exe=${2:+$(realpath "$2")}
zip=${setup%-setup.exe}.zip
wine_run=$root/tools/windows/wine.sh
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine-prefix}
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kalvoran'
user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
installed=$user_dir/AppData/Local/Programs/Kalvoran
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kalvoran.lnk"
send_to="$user_dir/AppData/Roaming/Microsoft/Windows/SendTo/Kalvoran.lnk"
drive_c=$WINEPREFIX/drive_c
out=$root/build-windows/installer-test
. "$root/tools/windows/checks.sh"
# shellcheck source=wine-desktop.sh
. "$root/tools/windows/wine-desktop.sh"
holder_pid=''
run_pid=''
cleanup() {
  stop_desktop
  [ -z "$holder_pid" ] || kill "$holder_pid" 2>/dev/null || true
  [ -z "$run_pid" ] || kill "$run_pid" 2>/dev/null || true
  rm -rf "$drive_c/Werkzeuge" "$drive_c/Geteilt" "$drive_c/Datei"
}
trap cleanup EXIT

windows_path() { sed 's|/|\\|g; s|^.*drive_c|C:|' <<<"$1"; }
unix_path() { sed 's|\\|/|g; s|^C:|'"$drive_c"'|' <<<"$1"; }
registered() { "$wine_run" reg query "$key" >/dev/null 2>&1; }
registered_value() {  # name; empty when there is none
  { "$wine_run" reg query "$key" /v "$1" 2>/dev/null || true; } \
    | tr -d '\r' | awk -v n="$1" '$1 == n { print $3 }'
}
# Every file and folder below a folder with the checksum of every file: two
# snapshots are equal only when nothing was added, removed or changed.
snapshot() {
  (cd "$1" && find . -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort \
    && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum)
}
expect_unchanged() {  # what, snapshot before, folder
  local now
  now=$(snapshot "$3")
  [ "$now" == "$2" ] || fail "$1 changed:"$'\n'"$(diff <(echo "$2") <(echo "$now"))"
}
expect_code() {  # what, expected, actual
  [ "$2" == "$3" ] || fail "$1: exit code $3, expected $2"
}

install() {  # setup, [Windows folder]; prints the exit code
  local target=() rc=0
  [ -z "${2:-}" ] || target=("/D=$2")
  "$wine_run" "$1" /S "${target[@]}" >&2 || rc=$?
  echo "$rc"
}

# The uninstaller as an administrator's script runs it: in place, waiting,
# with its exit code. It cannot delete itself then.
uninstall_waiting() {  # folder; prints the exit code
  local rc=0
  "$wine_run" "$(windows_path "$1")\\uninstall.exe" /S "_?=$(windows_path "$1")" >&2 || rc=$?
  echo "$rc"
}

# The uninstaller as the apps list runs it: it goes on from a copy of
# itself, which removes the entry under the apps last.
uninstall() {  # folder
  "$wine_run" "$(windows_path "$1")\\uninstall.exe" /S
  for _ in $(seq 100); do
    registered || break
    sleep 0.2
  done
  sleep 1
}

expect_installed() {  # folder, file...
  local folder=$1 file
  shift
  for file in "$@"; do
    [ -f "$folder/$file" ] || fail "not installed: $folder/$file"
  done
}

expect_removed() {  # [folder that must be gone]
  [ -z "${1:-}" ] || [ ! -e "$1" ] || fail "left behind in $1: $(cd "$1" && find . -mindepth 1)"
  [ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
  [ ! -e "$send_to" ] || fail "the Senden-an entry is left"
  ! registered || fail "the entry under the system's apps is left"
}

# Another program's file: its name in it, and bytes that a text conversion
# would change.
foreign_file() {  # path
  mkdir -p "$(dirname "$1")"
  printf 'fremd: %s\r\n\0\xff\n' "$(basename "$1")" >"$1"
}

rm -rf "$out"
mkdir -p "$out"
# What an interrupted earlier run may have left in the prefix.
"$wine_run" reg delete "$key" /f >/dev/null 2>&1 || true
rm -rf "$installed"

mkdir -p "$out/zip"
(cd "$out/zip" && cmake -E tar xf "$zip")
program=$(find "$out/zip" -mindepth 1 -maxdepth 1 -type d | head -n 1)

echo "== plain install and uninstall"
expect_code "install" 0 "$(install "$setup")"
# Both packages carry the same files, byte for byte.
(cd "$program" && find . -type f -print0 | xargs -0 sha256sum) >"$out/zip.sums"
(cd "$installed" && sha256sum --quiet -c "$out/zip.sums") \
  || fail "the installed files differ from the zip's"
expect_installed "$installed" kalvoran.exe kalvoran-run.exe Qt6Core.dll platforms/qwindows.dll \
  styles/qwindowsvistastyle.dll translations/qtbase_de.qm LICENSE.txt LIESMICH.txt uninstall.exe
[ -f "$shortcut" ] || fail "no Start-menu entry"
[ -f "$send_to" ] || fail "no Senden-an entry"
registered || fail "no entry under the system's apps"
size=$(registered_value EstimatedSize)
if [ -z "$size" ] || [ $((size)) -lt 1000 ]; then fail "no installed size under the apps: '$size'"; fi
uninstall "$installed"
expect_removed "$installed"

echo "== folders with other programs' files"
# case | folder given to /D= | foreign files in it | exit | installed into
folder_cases=(
  "overlapping names|C:\\Werkzeuge|LICENSE.txt Qt6Core.dll platforms/qwindows.dll kalvoran.exe|0|C:\\Werkzeuge\\Kalvoran"
  "named like ours, overlapping|C:\\Werkzeuge\\Kalvoran|LICENSE.txt platforms/qwindows.dll notiz.txt|4|"
  "named like ours, apart|C:\\Geteilt\\Kalvoran|fremd.dll platforms/qfremd.dll|0|C:\\Geteilt\\Kalvoran"
  "a file where our folder goes|C:\\Datei\\Kalvoran|platforms|4|"
  "an uninstaller that is not ours|C:\\Datei\\Kalvoran|uninstall.exe|4|"
)
for row in "${folder_cases[@]}"; do
  IFS='|' read -r name given files code into <<<"$row"
  echo "-- $name: /D=$given"
  rm -rf "$drive_c/Werkzeuge" "$drive_c/Geteilt" "$drive_c/Datei"
  top=$(unix_path "$given")
  top=$drive_c/$(cut -d/ -f1 <<<"${top#"$drive_c/"}")
  mkdir -p "$(unix_path "$given")"
  for file in $files; do foreign_file "$(unix_path "$given")/$file"; done
  before=$(snapshot "$top")
  expect_code "$name: install" "$code" "$(install "$setup" "$given")"
  if [ "$code" == 0 ]; then
    expect_installed "$(unix_path "$into")" kalvoran.exe kalvoran-run.exe platforms/qwindows.dll \
      uninstall.exe
    [ "$(registered_value InstallLocation)" == "$into" ] \
      || fail "$name: the apps list $(registered_value InstallLocation), not $into"
    uninstall "$(unix_path "$into")"
    expect_removed
  else
    ! registered || fail "$name: registered although refused"
    [ ! -e "$shortcut" ] || fail "$name: a Start-menu entry although refused"
  fi
  expect_unchanged "$name: the other program's folder" "$before" "$top"
  echo "   left: $(cd "$top" && find . -type f | LC_ALL=C sort | tr '\n' ' ')"
done

echo "== version A and B, made from the zip"
cp -r "$program" "$out/a"
mkdir -p "$out/a/nur-in-a"
echo a >"$out/a/nur-in-a/alt.dll"
cp -r "$program" "$out/b"
rm -r "$out/b/translations"
echo b >"$out/b/nur-in-b.txt"
"$root/tools/windows/make-installer.sh" "$out/a" 0.0.1 "$out/setup-a.exe"
"$root/tools/windows/make-installer.sh" "$out/b" 0.0.2 "$out/setup-b.exe"

expect_code "install A" 0 "$(install "$out/setup-a.exe")"
expect_installed "$installed" kalvoran.exe nur-in-a/alt.dll translations/qtbase_de.qm
echo "eigene Notiz" >"$installed/notiz.txt"

# The installation while something holds it: B over A and the uninstaller
# must refuse and leave everything as it was.
expect_refused() {  # what holds it
  local before
  before=$(snapshot "$installed")
  expect_code "upgrade while $1" 3 "$(install "$out/setup-b.exe")"
  expect_code "uninstall while $1" 3 "$(uninstall_waiting "$installed")"
  expect_unchanged "the installation while $1" "$before" "$installed"
  [ "$(registered_value DisplayVersion)" == 0.0.1 ] || fail "the apps do not list A while $1"
}

echo "-- while kalvoran-run.exe runs"
# A run whose log nobody reads waits at its first full pipe: a long job.
mkfifo "$out/log"
exec 8<>"$out/log"
mkdir -p "$drive_c/Datei"
jobs=()
for _ in $(seq 3000); do jobs+=('C:\Datei'); done
"$wine_run" "$(windows_path "$installed")\\kalvoran-run.exe" "${jobs[@]}" >"$out/log" 2>&1 &
run_pid=$!
sleep 5
kill -0 "$run_pid" 2>/dev/null || fail "kalvoran-run.exe did not keep running"
expect_refused "kalvoran-run.exe runs"
# Read until the run has ended; Wine's server keeps the pipe open after it.
cat "$out/log" >/dev/null 2>&1 &
drain_pid=$!
exec 8>&-
wait "$run_pid" || true
run_pid=''
kill "$drain_pid" 2>/dev/null || true

if [ -n "$hold_exe" ]; then
  echo "-- while another program holds a file"
  rm -f "$out/hold.in"
  mkfifo "$out/hold.in"
  "$wine_run" "$hold_exe" "$(windows_path "$installed")\\Qt6Core.dll" <"$out/hold.in" \
    >"$out/hold.out" 2>&1 &
  holder_pid=$!
  exec 7>"$out/hold.in"
  for _ in $(seq 300); do
    grep -q held "$out/hold.out" 2>/dev/null && break
    sleep 0.1
  done
  grep -q held "$out/hold.out" || fail "could not hold Qt6Core.dll: $(cat "$out/hold.out")"
  expect_refused "another program holds Qt6Core.dll"
  exec 7>&-
  wait "$holder_pid" || true
  holder_pid=''
else
  echo "-- (no HOLD-EXE: a file held by another program is not tried)"
fi

echo "-- while the window runs"
start_display
start_program "$installed/kalvoran.exe"
expect_refused "the window runs"
stop_desktop
program_pid=''
xvfb_pid=''
"$wine_run" taskkill /f /im kalvoran.exe >/dev/null 2>&1 || true
sleep 1

echo "-- B over A, nothing running"
expect_code "install B" 0 "$(install "$out/setup-b.exe")"
expect_installed "$installed" nur-in-b.txt notiz.txt
[ ! -e "$installed/nur-in-a" ] || fail "what only A installed is left after B"
[ ! -e "$installed/translations" ] || fail "what B no longer ships is left after B"
[ "$(registered_value DisplayVersion)" == 0.0.2 ] || fail "the apps do not list B"
# Whole: every file of B as B has it.
(cd "$out/b" && find . -type f -print0 | xargs -0 sha256sum) >"$out/b.sums"
(cd "$installed" && sha256sum --quiet -c "$out/b.sums") || fail "the installation is not B's"

echo "== a file the uninstaller cannot delete"
# A folder of the user's where the list names a file of ours.
rm "$installed/LIESMICH.txt"
mkdir "$installed/LIESMICH.txt"
echo "eigen" >"$installed/LIESMICH.txt/eigen.txt"
expect_code "uninstall with a file it cannot delete" 5 "$(uninstall_waiting "$installed")"
[ "$(tr -d '\r' <"$installed/installierte-dateien.txt" | grep -v '\\$')" == LIESMICH.txt ] \
  || fail "the list does not name just what is left: $(cat "$installed/installierte-dateien.txt")"
[ -f "$installed/uninstall.exe" ] || fail "the uninstaller is gone although files are left"
registered || fail "the apps entry is gone although files are left"
[ ! -e "$installed/kalvoran.exe" ] || fail "kalvoran.exe was not removed"
rm -r "$installed/LIESMICH.txt"
uninstall "$installed"
[ "$(cd "$installed" && find . -mindepth 1)" == ./notiz.txt ] \
  || fail "after uninstalling B, the folder holds: $(cd "$installed" && find . -mindepth 1)"
[ "$(cat "$installed/notiz.txt")" == "eigene Notiz" ] || fail "the user's own file changed"
! registered || fail "the entry under the system's apps is left after B"
rm -rf "$installed"

end_checks "installer"
