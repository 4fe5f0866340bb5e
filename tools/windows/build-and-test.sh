#!/usr/bin/env bash
# Cross-compiles the conversion core, its tests and kalvoran-run for 64-bit
# Windows with MinGW-w64 and runs them under Wine: the test suite through
# CTest, then the end-to-end cases of kalvoran-run with Windows paths. Then
# the window: Qt is cross-built (or taken from its cache), kalvoran.exe is
# built and packaged, the window's tests run under Wine, and the packaged
# program is tried on an X display with a real drag.
# KALVORAN_WINE=0 only compiles, for machines where Wine cannot run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$root/build-windows
jobs=$(( $(nproc) < 2 ? $(nproc) : 2 ))
toolchain=$root/cmake/mingw-w64.cmake
wine_run=$root/tools/windows/wine.sh

# Only this job needs them, so they stay out of the Linux package list.
use_wine=${KALVORAN_WINE:-1}
packages=(cmake make g++-mingw-w64-x86-64 mingw-w64 googletest nlohmann-json3-dev)
[ "$use_wine" = 0 ] || packages+=(wine wine64 locales xvfb xauth xdotool xclip imagemagick)
"$root/tools/install-deps.sh" "${packages[@]}"

start_wine() {
  # The German system that Wine plays, compiled into the build folder so the
  # machine's own locales stay as they are.
  if [ ! -d "$build/locale/de_DE.UTF-8" ]; then
    mkdir -p "$build/locale"
    localedef -i de_DE -f UTF-8 "$build/locale/de_DE.UTF-8"
  fi

  # A prefix of our own, created afresh when missing. One server and one set
  # of Wine's own services serve every program of the job; started otherwise,
  # each test program would boot them anew, and they would keep the test's
  # output open. The services write to the boot log, and everything is shut
  # down on every way out so CI never waits for it.
  export WINEPREFIX=$build/wine-prefix
  mkdir -p "$WINEPREFIX"
  trap 'wineserver -k 2>/dev/null || true' EXIT
  echo "Starting Wine in $WINEPREFIX"
  wineserver -p >/dev/null 2>&1 || true  # one may run already
  if ! timeout 300 "$wine_run" wineboot --init >"$build/wineboot.log" 2>&1; then
    cat "$build/wineboot.log" >&2
    echo "Wine could not start in $WINEPREFIX (wineboot --init failed)." >&2
    exit 1
  fi
}
[ "$use_wine" = 0 ] || start_wine

# GoogleTest from the sources that Debian ships, built with the same
# compiler, so the tests link against a MinGW build of it.
gtest_prefix=$build/googletest-install
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$build/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$gtest_prefix"
  cmake --build "$build/googletest" -j "$jobs"
  cmake --install "$build/googletest"
fi

# libxlsxwriter for Windows, cross-built once (seconds) or taken from its
# cache.
xlsxwriter=$("$root/tools/windows/build-xlsxwriter.sh" | tail -n 1)
cmake -S "$root" -B "$build/kalvoran" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DKALVORAN_BUILD_UI=OFF -DKALVORAN_BUILD_BENCH=OFF \
  -DKALVORAN_XLSXWRITER_PREFIX="$xlsxwriter" \
  -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" -DCMAKE_CROSSCOMPILING_EMULATOR="$wine_run"
cmake --build "$build/kalvoran" -j "$jobs"
# The core and the driver need no Qt: they are tested while Qt may still be
# building in the background.
if [ "$use_wine" != 0 ]; then
  "$root/tools/windows/wine-ctest.sh" "$build/kalvoran" --output-on-failure -j "$jobs" --timeout 300
  "$root/tools/windows/end-to-end.sh" "$build/kalvoran"
fi
# Qt for Windows, cross-built once (or taken from its cache) for the package
# and the window's tests.
qt=$("$root/tools/windows/build-qt.sh" | tail -n 1)
KALVORAN_WINDOWS_QT=$qt KALVORAN_WINDOWS_XLSXWRITER=$xlsxwriter "$root/tools/windows/package.sh"
if [ "$use_wine" = 0 ]; then
  echo "Windows build compiled; its tests were not run (KALVORAN_WINE=0)."
  exit 0
fi

# The window's tests find Qt's DLLs, and MinGW's beside them, on Wine's path.
WINEPATH=$(winepath -w "$qt/bin" 2>/dev/null) \
  "$root/tools/windows/wine-ctest.sh" "$build/window" --output-on-failure -j 1 --timeout 300

# The Linux build has the drag source and the reference for the target files.
linux_build=$root/build
if [ ! -x "$linux_build/tests/windows/kalvoran-drag-source" ]; then
  cmake -S "$root" -B "$linux_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$linux_build" -j "$jobs" --target kalvoran-drag-source kalvoran-run
fi
"$root/tools/windows/window-end-to-end.sh" "$build"/packages/Kalvoran-*-win64.zip \
  "$build/kalvoran" "$linux_build"
"$root/tools/windows/installer-test.sh" "$build"/packages/Kalvoran-*-win64-setup.exe \
  "$build/kalvoran/tests/cli/kalvoran-hold-file.exe"
