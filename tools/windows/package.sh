#!/usr/bin/env bash
# Builds kalvoran.exe against the cross-built Qt and packages it for Windows
# users: build-windows/packages/Kalvoran-<version>-win64.zip, and the
# installer Kalvoran-<version>-win64-setup.exe made from the same files,
# byte for byte.
# Qt is built first if the cache holds none (about half an hour on 2 cores),
# unless KALVORAN_WINDOWS_QT names its folder.
# The window's tests are built too, into build-windows/window.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$root/build-windows
jobs=$(nproc)

packages=(nsis qt6-translations-l10n imagemagick)
"$root/tools/install-deps.sh" "${packages[@]}"

# KALVORAN_WINDOWS_QT names a Qt that the caller has built already.
qt=${KALVORAN_WINDOWS_QT:-$("$root/tools/windows/build-qt.sh" | tail -n 1)}
echo "Qt for Windows: $qt"
xlsxwriter=${KALVORAN_WINDOWS_XLSXWRITER:-$("$root/tools/windows/build-xlsxwriter.sh" | tail -n 1)}

# Qt's toolchain file puts its prefix on the cross build's search path and
# chains to ours.
cmake -S "$root" -B "$build/window" \
  -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DKALVORAN_MINGW_SHARED_RUNTIME=ON -DCMAKE_BUILD_TYPE=Release \
  -DKALVORAN_XLSXWRITER_PREFIX="$xlsxwriter" \
  -DKALVORAN_BUILD_BENCH=OFF -DKALVORAN_BUILD_CORE_TESTS=OFF -DKALVORAN_DEPLOY_QT=ON \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tools/windows/wine-qtest.sh"
cmake --build "$build/window" -j "$jobs"

packages_dir=$build/packages
rm -rf "$packages_dir"
mkdir -p "$packages_dir"
# One install, stripped once, for both packages: stripping writes the time
# into every executable, so two strips would make their files differ.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/window/CMakeCache.txt")
name=Kalvoran-$version-win64
stage=$packages_dir/$name
cmake --install "$build/window" --prefix "$stage" --strip >/dev/null
(cd "$packages_dir" && cmake -E tar cf "$name.zip" --format=zip "$name")
"$root/tools/windows/make-installer.sh" "$stage" "$version" "$packages_dir/$name-setup.exe"
rm -rf "$stage"

ls -l "$packages_dir"
