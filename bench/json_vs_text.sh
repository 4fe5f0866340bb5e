#!/usr/bin/env bash
# The driver's JSON log against its text log on split mode at its worst (the
# group changes at every record, two log lines a record), whole processes in
# turns, which of the two goes first alternating from pair to pair; stdout
# to /dev/null, targets removed before each run. Prints per count of groups
# the median seconds and the median of the pair-by-pair ratios JSON / text.
#
#   bench/json_vs_text.sh [BUILD_DIR] [PAIRS] [RECORDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
pairs=${2:-15}
records=${3:-1000000}
run="$build/cli/kalvoran-run"
generate="$build/bench/generate_price_file"
for tool in "$run" "$generate"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoran-json.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"
. "$root/bench/stats.sh"

measure() {
  rm -f "$work"/out/*
  seconds_of "$run" --split --target "$work/out" "$@"
}

for groups in 50 100; do
  input="$work/PD2012_$groups.DAT"
  "$generate" pd2012 "$records" 1 "$groups" >"$input"
  measure --json "$input" >/dev/null  # warm cache
  for name in text json ratio cpu_ratio; do : >"$work/$name"; done
  for pair in $(seq "$pairs"); do
    if ((pair % 2)); then
      read -r t_wall t_cpu < <(measure "$input")
      read -r j_wall j_cpu < <(measure --json "$input")
    else
      read -r j_wall j_cpu < <(measure --json "$input")
      read -r t_wall t_cpu < <(measure "$input")
    fi
    echo "$t_wall" >>"$work/text"
    echo "$j_wall" >>"$work/json"
    awk -v a="$j_wall" -v b="$t_wall" 'BEGIN { print a / b }' >>"$work/ratio"
    awk -v a="$j_cpu" -v b="$t_cpu" 'BEGIN { print (b > 0 ? a / b : 0) }' >>"$work/cpu_ratio"
  done
  printf '%d records, %d groups cycling: median seconds text %s, JSON %s; ratio JSON / text %s (CPU %s)\n' \
    "$records" "$groups" "$(median <"$work/text")" "$(median <"$work/json")" \
    "$(median <"$work/ratio")" "$(median <"$work/cpu_ratio")"
  rm -f "$input"
done
