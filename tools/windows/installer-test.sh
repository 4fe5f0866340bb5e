#!/usr/bin/env bash
# The installer under Wine, run silently as a user without administrator
# rights would: it must put the program into the user's programs folder with
# a Start-menu entry and an entry under the system's apps, and its
# uninstaller must take exactly that away again. Installed into a folder that
# holds another program's files, the uninstaller leaves those; a version
# installed over another one removes what the older one installed; neither
# installer nor uninstaller goes on while the program runs.
# The versions A and B are made from the zip beside SETUP-EXE, with one
# file and folder only in A and one file only in B.
# Usage: installer-test.sh SETUP-EXE
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
setup=$(realpath "$1")
zip=${setup%-setup.exe}.zip
wine_run=$root/tools/windows/wine.sh
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine-prefix}
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kalvoran'
user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
installed=$user_dir/AppData/Local/Programs/Kalvoran
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kalvoran.lnk"
shared=$WINEPREFIX/drive_c/Geteilt
out=$root/build-windows/installer-test
. "$root/tools/windows/checks.sh"
# shellcheck source=wine-desktop.sh
. "$root/tools/windows/wine-desktop.sh"
trap 'stop_desktop; rm -rf "$shared"' EXIT

windows_path() { sed 's|/|\\|g; s|^.*drive_c|C:|' <<<"$1"; }
registered() { "$wine_run" reg query "$key" >/dev/null 2>&1; }
registered_value() {  # name; empty when there is none
  { "$wine_run" reg query "$key" /v "$1" 2>/dev/null || true; } \
    | tr -d '\r' | awk -v n="$1" '$1 == n { print $3 }'
}
# Every file and folder below a folder, one a line, sorted.
contents() { (cd "$1" && find . -mindepth 1 | LC_ALL=C sort); }

install() {  # setup, [folder]
  local target=()
  [ -z "${2:-}" ] || target=("/D=$(windows_path "$2")")
  echo "== $(basename "$1") /S ${target[*]}"
  "$wine_run" "$1" /S "${target[@]}"
}

# The uninstaller runs on from a copy of itself; the entry under the apps is
# the last thing it removes.
uninstall() {  # folder
  echo "== uninstall.exe /S in $(windows_path "$1")"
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
    [ -f "$folder/$file" ] || fail "not installed: $file"
  done
}

rm -rf "$out"
mkdir -p "$out"

install "$setup"
expect_installed "$installed" kalvoran.exe Qt6Core.dll platforms/qwindows.dll \
  styles/qwindowsvistastyle.dll translations/qtbase_de.qm LICENSE.txt LIESMICH.txt uninstall.exe
[ -f "$shortcut" ] || fail "no Start-menu entry"
registered || fail "no entry under the system's apps"
size=$(registered_value EstimatedSize)
if [ -z "$size" ] || [ $((size)) -lt 1000 ]; then fail "no installed size under the apps: '$size'"; fi

echo "== while the program runs"
start_display
start_program "$installed/kalvoran.exe"
cp "$installed/kalvoran.exe" "$out/kalvoran.exe.before"
if "$wine_run" "$setup" /S; then fail "the installer went on while the program ran"; fi
cmp -s "$installed/kalvoran.exe" "$out/kalvoran.exe.before" || fail "the running program was replaced"
"$wine_run" "$(windows_path "$installed")\\uninstall.exe" /S
sleep 5
expect_installed "$installed" kalvoran.exe Qt6Core.dll uninstall.exe
registered || fail "the uninstaller went on while the program ran"
stop_desktop
program_pid=''
xvfb_pid=''
"$wine_run" taskkill /f /im kalvoran.exe >/dev/null 2>&1 || true

uninstall "$installed"
[ ! -e "$installed" ] || fail "left behind: $(contents "$installed")"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
! registered || fail "the entry under the system's apps is left"

echo "== into a folder with another program's files"
rm -rf "$shared"
mkdir -p "$shared/platforms"
echo "fremd" >"$shared/fremd.dll"
echo "fremd" >"$shared/platforms/qfremd.dll"
foreign=$(contents "$shared")
install "$setup" "$shared"
expect_installed "$shared" kalvoran.exe platforms/qwindows.dll uninstall.exe
uninstall "$shared"
[ "$(contents "$shared")" == "$foreign" ] \
  || fail "the other program's folder changed:"$'\n'"$(diff <(echo "$foreign") <(contents "$shared"))"
[ "$(cat "$shared/fremd.dll" "$shared/platforms/qfremd.dll")" == $'fremd\nfremd' ] \
  || fail "the other program's files changed"

echo "== version A, then B over it"
mkdir -p "$out/zip"
(cd "$out/zip" && cmake -E tar xf "$zip")
program=$(find "$out/zip" -mindepth 1 -maxdepth 1 -type d | head -n 1)
cp -r "$program" "$out/a"
mkdir -p "$out/a/nur-in-a"
echo a >"$out/a/nur-in-a/alt.dll"
cp -r "$program" "$out/b"
rm -r "$out/b/translations"
echo b >"$out/b/nur-in-b.txt"
"$root/tools/windows/make-installer.sh" "$out/a" 0.0.1 "$out/setup-a.exe"
"$root/tools/windows/make-installer.sh" "$out/b" 0.0.2 "$out/setup-b.exe"

install "$out/setup-a.exe"
expect_installed "$installed" kalvoran.exe nur-in-a/alt.dll translations/qtbase_de.qm
echo "eigene Notiz" >"$installed/notiz.txt"
install "$out/setup-b.exe"
expect_installed "$installed" kalvoran.exe nur-in-b.txt notiz.txt
[ ! -e "$installed/nur-in-a" ] || fail "what only A installed is left after B"
[ ! -e "$installed/translations" ] || fail "what B no longer ships is left after B"
[ "$(registered_value DisplayVersion)" == 0.0.2 ] || fail "the apps do not list B"
uninstall "$installed"
[ "$(contents "$installed")" == ./notiz.txt ] \
  || fail "after uninstalling B, the folder holds: $(contents "$installed")"
[ "$(cat "$installed/notiz.txt")" == "eigene Notiz" ] || fail "the user's own file changed"
! registered || fail "the entry under the system's apps is left after B"
rm -rf "$installed"

end_checks "installer"
