#!/usr/bin/env bash
# Builds Qt's base module as shared libraries for 64-bit Windows with
# MinGW-w64, from Debian's source package of the Qt version installed on this
# machine, and installs it into a cache outside the checkout. The cache folder
# is keyed by the Qt version and by this script's configuration, so a changed
# configuration builds anew and an unchanged one is reused. The last line of
# the output is the install prefix.
#
# The cross build runs the host's moc, rcc and uic, which is why the source
# must be exactly the installed version.
#   tools/windows/build-qt.sh [--install-deps-only]
# --install-deps-only installs the packages the build needs and stops, so
# that a caller can run the build itself in the background without two
# apt-get at once.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
jobs=$(nproc)

packages=(cmake ninja-build g++-mingw-w64-x86-64 mingw-w64 qt6-base-dev qt6-base-dev-tools
          qt6-translations-l10n dpkg-dev xz-utils)
"$root/tools/install-deps.sh" "${packages[@]}"
[ "${1:-}" != --install-deps-only ] || exit 0

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
host_cmake_dir=/usr/lib/x86_64-linux-gnu/cmake
toolchain=$root/cmake/mingw-w64.cmake

# Everything that shapes the result; its hash names the cache folder.
configure_args=(
  -G Ninja
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=ON
  -DKALVORAN_MINGW_SHARED_RUNTIME=ON
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=$host_cmake_dir
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_network=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_openssl=OFF
  -DFEATURE_icu=OFF
  # No image-format plugins: the program's images are PNG, which Qt reads
  # without a plugin. (Direct2D stays: Qt's DirectWrite font engines are
  # built only with it, and the Windows platform plugin needs them.)
  -DFEATURE_gif=OFF
  -DFEATURE_ico=OFF
  -DFEATURE_jpeg=OFF
  # Debian's source has no src/3rdparty/wintab, which tablet events need.
  -DFEATURE_tabletevent=OFF
  # The libraries Qt brings along, not those that happen to lie in the
  # MinGW sysroot: a Windows machine has no zlib1.dll.
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_system_libb2=OFF
)
config_hash=$( (printf '%s\n' "${configure_args[@]}"; cat "$toolchain") | sha256sum | cut -c1-12)
cache_root=${KALVORAN_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kalvoran}
prefix=$cache_root/qt-$qt_version-mingw-w64-$config_hash

# One build per configuration at a time: a second caller waits for the
# first and then takes its result from the cache.
mkdir -p "$cache_root"
exec 9>"$cache_root/qt-$qt_version-$config_hash.lock"
if ! flock -n 9; then
  echo "Waiting for another build of Qt $qt_version for Windows" >&2
  flock 9
fi

if [ -f "$prefix/.complete" ]; then
  echo "Qt $qt_version for Windows is in the cache." >&2
  echo "$prefix"
  exit 0
fi

work=$cache_root/work-$qt_version-$config_hash
rm -rf "$prefix"
# Debian's source package of the installed version, through a sources list of
# our own so that the machine's apt configuration stays untouched.
fetch_source() {
  rm -rf "$work"
  mkdir -p "$work/source"

  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  sources=$work/sources.list
  cat >"$sources" <<EOF
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
deb-src http://deb.debian.org/debian-security $codename-security main
EOF
  apt_options=(-o Dir::Etc::SourceList="$sources" -o Dir::Etc::SourceParts=/dev/null
               -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/apt-cache")
  mkdir -p "$work/lists/partial" "$work/apt-cache/archives/partial"
  echo "Fetching the source of qt6-base $qt_version" >&2
  apt-get "${apt_options[@]}" update -qq >&2
  (cd "$work" && apt-get "${apt_options[@]}" source --download-only "qt6-base=$qt_version" >&2)
  dpkg-source --no-check -x "$work"/qt6-base_*.dsc "$work/source/qtbase" >&2
  touch "$work/.source-ready"
}
# A build that was stopped resumes where it was: the source stays, and ninja
# builds only what is missing.
[ -f "$work/.source-ready" ] || fetch_source

echo "Building Qt $qt_version for Windows into $prefix" >&2
cmake -S "$work/source/qtbase" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${configure_args[@]}" >&2
cmake --build "$work/build" -j "$jobs" >&2
cmake --install "$work/build" --strip >&2

# The MinGW runtime beside Qt's DLLs, so that the libraries and the programs
# linked against them find it on a machine without MinGW.
mingw_gcc_dir=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
cp "$mingw_gcc_dir/libgcc_s_seh-1.dll" "$mingw_gcc_dir/libstdc++-6.dll" \
   /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$prefix/bin/"
find "$prefix" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-unneeded {} +

# Qt's German texts, from Debian's translations of the same version; the
# translations are not part of qtbase's source.
mkdir -p "$prefix/translations"
cp /usr/share/qt6/translations/qtbase_de.qm "$prefix/translations/"

# The license texts that shipping these libraries requires: Qt's, those of
# the third-party code built into it, and MinGW's runtime.
licenses=$prefix/licenses
mkdir -p "$licenses/qt" "$licenses/mingw-w64"
cp -r "$work/source/qtbase/LICENSES" "$licenses/qt/"
cp "$work/source/qtbase/debian/copyright" "$licenses/qt/debian-copyright"
(cd "$work/source/qtbase" && find src/3rdparty -maxdepth 2 \
   \( -iname '*licen[cs]e*' -o -iname 'copying*' \) -exec cp --parents {} "$licenses/qt/" \;)
cp /usr/share/doc/gcc-mingw-w64-base/copyright "$licenses/mingw-w64/gcc-runtime-copyright"
cp /usr/share/doc/mingw-w64-common/copyright "$licenses/mingw-w64/mingw-w64-copyright"
cp /usr/share/common-licenses/GPL-3 "$licenses/mingw-w64/GPL-3"

rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
