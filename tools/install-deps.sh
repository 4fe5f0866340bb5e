#!/usr/bin/env bash
# Installs the Debian packages the build needs, and only those that are
# missing; with arguments, the packages named instead. Reports on stderr.
#   tools/install-deps.sh [PACKAGE...]
set -euo pipefail
exec >&2

packages=(cmake make g++ libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev help2man
          qt6-base-dev gawk clang libclang-rt-14-dev qt6-translations-l10n clang-format
          libx11-dev xvfb xauth xdotool imagemagick x11-utils xclip libxlsxwriter-dev zlib1g-dev
          pkg-config)
[ $# -eq 0 ] || packages=("$@")

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
