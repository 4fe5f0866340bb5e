#!/usr/bin/env bash
# Builds libxlsxwriter as a static library for 64-bit Windows with MinGW-w64,
# from Debian's source package of the version installed on this machine (the
# one the Linux build links), and installs it with its license texts into a
# cache outside the checkout, beside Qt's. The cache folder is keyed by the
# version and by this script's configuration. The last line of the output is
# the install prefix. Static, with the static zlib of libz-mingw-w64-dev:
# the programs link it in and need no DLL of it. A build takes well under a
# minute, the source about 20 MB to fetch.
#   tools/windows/build-xlsxwriter.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
jobs=$(( $(nproc) < 3 ? $(nproc) : 3 ))

packages=(cmake ninja-build g++-mingw-w64-x86-64 mingw-w64 libz-mingw-w64-dev libxlsxwriter-dev
          dpkg-dev)
"$root/tools/install-deps.sh" "${packages[@]}"

# The binary package's version without a rebuild's +bN names the source.
version=$(dpkg-query -W -f='${Version}' libxlsxwriter-dev | sed 's/+b[0-9]*$//')
toolchain=$root/cmake/mingw-w64.cmake

configure_args=(
  -G Ninja
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DBUILD_TESTS=OFF
  -DBUILD_EXAMPLES=OFF
  # Its own copy of minizip, which MinGW has no package of; its own MD5 for
  # images, which the program writes none of.
  -DUSE_SYSTEM_MINIZIP=OFF
  -DUSE_OPENSSL_MD5=OFF
  # Its temporary files through tmpfileplus, which takes the folder the
  # program names: the C library's tmpfile() wants the root of the drive,
  # where a user may not write.
  -DUSE_STANDARD_TMPFILE=OFF
)
config_hash=$( (printf '%s\n' "${configure_args[@]}"; cat "$toolchain" "${BASH_SOURCE[0]}") |
  sha256sum | cut -c1-12)
cache_root=${KALVORAN_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kalvoran}
prefix=$cache_root/xlsxwriter-$version-mingw-w64-$config_hash

mkdir -p "$cache_root"
exec 9>"$cache_root/xlsxwriter-$version-$config_hash.lock"
if ! flock -n 9; then
  echo "Waiting for another build of libxlsxwriter $version for Windows" >&2
  flock 9
fi
if [ -f "$prefix/.complete" ]; then
  echo "libxlsxwriter $version for Windows is in the cache." >&2
  echo "$prefix"
  exit 0
fi

work=$cache_root/work-xlsxwriter-$version-$config_hash
rm -rf "$prefix" "$work"
mkdir -p "$work/lists/partial" "$work/apt-cache/archives/partial"
# Debian's source package, through a sources list of our own so that the
# machine's apt configuration stays untouched.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
cat >"$work/sources.list" <<SOURCES
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
deb-src http://deb.debian.org/debian-security $codename-security main
SOURCES
apt_options=(-o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o Dir::State::Lists="$work/lists" -o Dir::Cache="$work/apt-cache")
echo "Fetching the source of libxlsxwriter $version" >&2
apt-get "${apt_options[@]}" update -qq >&2
(cd "$work" && apt-get "${apt_options[@]}" source --download-only "libxlsxwriter=$version" >&2)
dpkg-source --no-check -x "$work"/libxlsxwriter_*.dsc "$work/source" >&2

echo "Building libxlsxwriter $version for Windows into $prefix" >&2
cmake -S "$work/source" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_INSTALL_PREFIX="$prefix" "${configure_args[@]}" >&2
cmake --build "$work/build" -j "$jobs" >&2
cmake --install "$work/build" >&2

# The license texts that shipping the library requires: its own, which
# covers the code it bundles (minizip, tmpfileplus, MD5, the red-black tree),
# Debian's summary of them, and zlib's.
licenses=$prefix/licenses
mkdir -p "$licenses/libxlsxwriter" "$licenses/zlib"
cp "$work/source/License.txt" "$licenses/libxlsxwriter/License.txt"
cp "$work/source/debian/copyright" "$licenses/libxlsxwriter/debian-copyright"
cp /usr/share/doc/libz-mingw-w64-dev/copyright "$licenses/zlib/copyright"

rm -rf "$work"
touch "$prefix/.complete"
echo "$prefix"
