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
export LANG=de_DE.UTF-8
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
