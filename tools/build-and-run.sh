#!/usr/bin/env bash
# Builds the program and starts its window. Without a display, run it with
# QT_QPA_PLATFORM=offscreen or under xvfb-run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

"$root/tools/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" -j "$(nproc)" --target kalvoran
exec "$root/build/app/kalvoran" "$@"
