#!/usr/bin/env bash
# Runs one Windows program under Wine in the Windows build's own prefix,
# without a display and as a German system, as most users run the program.
# CTest uses this as the emulator of the cross build.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine-prefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: console programs need neither, and their installers
# would wait for a click.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Wine takes the system's language and its file name encoding from the
# locale, so it needs a German UTF-8 one; build-and-test.sh compiles it into
# the build folder. Without it the system speaks English.
locales=$root/build-windows/locale
locale=(LC_ALL=C.UTF-8)
[ -d "$locales/de_DE.UTF-8" ] && locale=(LOCPATH="$locales" LC_ALL=de_DE.UTF-8)
# Wine leaves out the Unix side's QT_ variables, which are meant for the
# Linux Qt; under a WINE prefix they come across, as the tests' platform
# choice must.
for name in $(compgen -e); do
  [[ $name == QT_* ]] && export "WINE$name=${!name}"
done
# Programs run without a display unless KALVORAN_WINE_DISPLAY names one, as
# for the window's tests on Xvfb.
display=()
[ -z "${KALVORAN_WINE_DISPLAY:-}" ] || display=(DISPLAY="$KALVORAN_WINE_DISPLAY")
exec env -u LANG -u LANGUAGE -u DISPLAY -u WAYLAND_DISPLAY "${locale[@]}" "${display[@]}" wine "$@"
