#!/usr/bin/env bash
# Makes the installer from a deployed program folder: the list of what it
# installs (files, then folders deepest first, Windows separators) goes into
# the folder, and makensis packs both.
# Usage: make-installer.sh STAGE VERSION SETUP-EXE
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
stage=$(realpath "$1")
version=$2
setup=$(realpath -m "$3")
list_name=installierte-dateien.txt  # FILE_LIST in installer.nsi

list=$(mktemp)
trap 'rm -f "$list"' EXIT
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
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" \
  -DICON="$root/app/resources/kalvoran.ico" -DOUTFILE="$setup" "$root/tools/windows/installer.nsi"
