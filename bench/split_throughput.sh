#!/usr/bin/env bash
# Split mode at its worst in whole kalvoran-run processes: a price file sorted
# by article, so that the group changes at every record, converted with
# --split against the same file without, in the same run, for 50, 100 and
# 300 groups (more than the 256 group files that were once open at most).
# Stdout goes to /dev/null; targets are removed before each run. Prints the
# medians and the median ratio split / without split per count.
#
#   bench/split_throughput.sh [BUILD_DIR] [ROUNDS] [RECORDS] [GROUP_COUNTS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-5}
records=${3:-300000}
group_counts=${4:-50 100 300}
run="$build/cli/kalvoran-run"
generate="$build/bench/generate_price_file"
for tool in "$run" "$generate"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoran-split.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"

seconds() {
  local start end
  rm -f "$work"/out/*
  start=$(date +%s%N)
  "$run" --target "$work/out" "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for groups in $group_counts; do
  input="$work/PD2012_$groups.DAT"
  "$generate" pd2012 "$records" 1 "$groups" >"$input"
  seconds "$input" >/dev/null  # warm cache
  : >"$work/plain"; : >"$work/split"; : >"$work/ratio"
  for round in $(seq "$rounds"); do
    plain_s=$(seconds "$input")
    split_s=$(seconds --split "$input")
    echo "$plain_s" >>"$work/plain"
    echo "$split_s" >>"$work/split"
    awk -v a="$split_s" -v b="$plain_s" 'BEGIN { print a / b }' >>"$work/ratio"
    echo "$groups groups, round $round: without split ${plain_s}s, split ${split_s}s" >&2
  done
  printf '%d records, %d groups cycling: median seconds without split %s, split %s; median ratio %s\n' \
    "$records" "$groups" "$(median <"$work/plain")" "$(median <"$work/split")" "$(median <"$work/ratio")"
  rm -f "$input"
done
