#!/usr/bin/env bash
# What storing a target on the disk before it replaces a file costs: the same
# conversion to new names (nothing to replace, nothing waited for) against
# one over the targets of the round before (each stored with fdatasync
# before its rename), in the same run. For one target of 321 MB (1,000,000
# PD 2012 records) and for 100 group files (--split, the group changing at
# every record). The folder is that of TMPDIR, so its file system decides:
# tmpfs stores nothing, ext4 writes the data out. Prints medians and the
# median ratio replacing / new names.
#
#   bench/replace_sync.sh [BUILD_DIR] [ROUNDS] [RECORDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-5}
records=${3:-1000000}
run="$build/cli/kalvoran-run"
generate="$build/bench/generate_price_file"
for tool in "$run" "$generate"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 1; }
done
# shellcheck source=stats.sh
. "$root/bench/stats.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoran-replace.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"
input="$work/PD2012.DAT"

for shape in "one target" "100 group files"; do
  if [ "$shape" = "one target" ]; then
    "$generate" pd2012 "$records" >"$input"
    options=()
  else
    "$generate" pd2012 "$records" 1 100 >"$input"
    options=(--split)
  fi
  cat "$input" >/dev/null  # warm cache
  : >"$work/new"; : >"$work/replacing"; : >"$work/ratio"
  for round in $(seq "$rounds"); do
    rm -f "$work"/out/*
    sync
    new_s=$(seconds_of "$run" "${options[@]}" --target "$work/out" "$input" | cut -d' ' -f1)
    sync
    replacing_s=$(seconds_of "$run" "${options[@]}" --target "$work/out" "$input" | cut -d' ' -f1)
    echo "$new_s" >>"$work/new"
    echo "$replacing_s" >>"$work/replacing"
    awk -v a="$replacing_s" -v b="$new_s" 'BEGIN { print a / b }' >>"$work/ratio"
    echo "$shape, round $round: new names ${new_s}s, replacing ${replacing_s}s" >&2
  done
  printf '%s, %d records: median seconds to new names %s, replacing %s; median ratio %s\n' \
    "$shape" "$records" "$(median <"$work/new")" "$(median <"$work/replacing")" \
    "$(median <"$work/ratio")"
done
