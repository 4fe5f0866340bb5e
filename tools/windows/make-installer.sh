#!/usr/bin/env bash
# Makes the installer from a deployed program folder: the list of what it
# installs (files, then folders deepest first, Windows separators) goes into
# the folder, and makensis packs both, with the program's picture on the
# first and last page and the publisher from LICENSE.
# Usage: make-installer.sh STAGE VERSION SETUP-EXE
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
stage=$(realpath "$1")
version=$2
setup=$(realpath -m "$3")
list_name=installierte-dateien.txt  # FILE_LIST in installer.nsi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list=$work/list
(
  cd "$stage"
  find . -type f ! -name "$list_name" | sed 's|^\./||' | LC_ALL=C sort
  find . -mindepth 1 -type d | sed 's|^\./||; s|$|/|' | LC_ALL=C sort -r
) | sed 's|/|\\|g; s|$|\r|' >"$list"
# The installer reads the list in the system's code page.
if LC_ALL=C grep -q '[^ -~'$'\r'']' "$list"; then
  echo "make-installer.sh: a file name that is not ASCII: $(LC_ALL=C grep '[^ -~'$'\r'']' "$list" | head -n 1)" >&2
  exit 1
fi
cp "$list" "$stage/$list_name"

# The size as a German reads it: "25,4 MB".
size_text=$(du -sk --apparent-size "$stage" | awk '{ printf "%.1f MB", $1 / 1024 }' | tr . ,)
# The page's picture: the icon on white, in the size the pages show (164 x 314).
picture=$work/picture.bmp
convert -size 164x314 xc:white \( "$root/app/resources/kalvoran.png" -resize 120x120 \) \
  -gravity center -composite -type TrueColor BMP3:"$picture"
copyright=$(grep -m 1 '^Copyright ' "$root/LICENSE")
publisher=$(sed 's/^Copyright (c) [0-9, -]* //' <<<"$copyright")

makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" \
  -DICON="$root/app/resources/kalvoran.ico" -DPICTURE="$picture" -DSIZE_TEXT="$size_text" \
  -DPUBLISHER="$publisher" -DCOPYRIGHT="$copyright" -DOUTFILE="$setup" \
  "$root/tools/windows/installer.nsi"
