#!/usr/bin/env bash
# The installer under Wine, run silently as a user without administrator
# rights would: it must put the program into the user's programs folder with
# a Start-menu entry and an entry under the system's apps, and its
# uninstaller must take all of that away again.
# Usage: installer-test.sh SETUP-EXE
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
setup=$(realpath "$1")
wine_run=$root/tools/windows/wine.sh
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine-prefix}
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kalvoran'
user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
installed=$user_dir/AppData/Local/Programs/Kalvoran
shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Kalvoran.lnk"

. "$root/tools/windows/checks.sh"
registered() { "$wine_run" reg query "$key" >/dev/null 2>&1; }

echo "== $(basename "$setup") /S"
"$wine_run" "$setup" /S
for file in kalvoran.exe Qt6Core.dll platforms/qwindows.dll styles/qwindowsvistastyle.dll \
            translations/qtbase_de.qm uninstall.exe; do
  [ -f "$installed/$file" ] || fail "not installed: $file"
done
[ -f "$shortcut" ] || fail "no Start-menu entry"
registered || fail "no entry under the system's apps"

echo "== uninstall.exe /S"
"$wine_run" "$(sed 's|/|\\|g; s|^.*drive_c|C:|' <<<"$installed")\\uninstall.exe" /S
# The uninstaller runs on from a copy of itself; give it a moment.
for _ in $(seq 50); do
  [ -e "$installed" ] || break
  sleep 0.2
done
[ ! -e "$installed" ] || fail "left behind: $(ls "$installed")"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left"
! registered || fail "the entry under the system's apps is left"

end_checks "installer"
