#!/usr/bin/env bash
# Builds everything and runs every test: the format check, the normal build
# and its .deb as Debian's package checker reads it, then the conversion
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, then
# each fuzz target for a minute, and last the Windows build under Wine.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

"$root/tools/install-deps.sh"
"$root/tools/check-format.sh"

# Qt for Windows takes longest when its cache is empty. It builds in the
# background from the start, niced, and so uses what the Linux builds leave
# of the cores: the tests, the fuzzing and the Wine runs leave much. The
# Windows job's own call of build-qt.sh waits for it and takes the result
# from the cache (or builds again where this one failed, with its output).
mkdir -p "$root/build-windows"
qt_log=$root/build-windows/qt-build.log
"$root/tools/windows/build-qt.sh" --install-deps-only
setsid nice -n 10 "$root/tools/windows/build-qt.sh" >"$qt_log" 2>&1 &
qt_pid=$!
trap 'kill -- "-$qt_pid" 2>/dev/null || true' EXIT

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
"$root/tools/check-package.sh" "$root/build"

cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug \
  -DKALVORAN_SANITIZE=ON -DKALVORAN_BUILD_UI=OFF -DKALVORAN_BUILD_BENCH=OFF
cmake --build "$root/build-sanitize" -j "$jobs"
ctest --test-dir "$root/build-sanitize" --output-on-failure -j "$jobs"

"$root/tools/fuzz/run.sh" 60

# The same conversion core built for Windows and tested under Wine, then the
# window, once Qt is there.
"$root/tools/windows/build-and-test.sh"
wait "$qt_pid" || echo "The background build of Qt failed first (log: $qt_log)."
