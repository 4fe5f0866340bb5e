#!/usr/bin/env bash
# Split mode at its worst (the group changes at every record) against its
# floor: build/bench/split_floor writes the same group files, byte for byte,
# with one thread, no log and no checks, formatting each record into its
# group's 64 KiB buffer and writing full buffers as the records come. Both
# run in turns under taskset on 2, 4 and 6 processors, 50 and 100 groups;
# the driver's log goes to /dev/null, the targets are removed before each run.
# Prints per case the median seconds and the median of the pair-by-pair
# ratios driver / floor, wall and CPU.
#
#   bench/split_floor.sh [BUILD_DIR] [PAIRS] [RECORDS] [DRIVER_OPTION...]
# DRIVER_OPTIONs go to kalvoran-run (--json, say). KALVORAN_BENCH_CPUS
# names the processors to take the sets from (default: those this script
# may run on), KALVORAN_BENCH_SETS the set sizes (default "2 4 6").
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
pairs=${2:-15}
records=${3:-1000000}
shift $(($# < 3 ? $# : 3))
run="$build/cli/kalvoran-run"
floor="$build/bench/split_floor"
generate="$build/bench/generate_price_file"
for tool in "$run" "$floor" "$generate"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoran-floor.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/out" "$work/floor"
. "$root/bench/stats.sh"

read -r -a cpus <<<"$(taskset -pc $$ | sed 's/.*: //' | tr ',' '\n' |
  awk -F- '{ if (NF == 2) for (c = $1; c <= $2; c++) print c; else print $1 }' | tr '\n' ' ')"
[ -n "${KALVORAN_BENCH_CPUS:-}" ] && IFS=', ' read -r -a cpus <<<"$KALVORAN_BENCH_CPUS"

for groups in 50 100; do
  input="$work/PD2012_$groups.DAT"
  "$generate" pd2012 "$records" 1 "$groups" >"$input"
  "$floor" "$input" "$work/floor"
  "$run" --split --target "$work/out" "$@" "$input" >/dev/null
  diff -r "$work/out" "$work/floor" >/dev/null || { echo "the floor wrote other files" >&2; exit 1; }
  for size in ${KALVORAN_BENCH_SETS:-2 4 6}; do
    [ "$size" -le "${#cpus[@]}" ] || { echo "fewer than $size processors here" >&2; continue; }
    set_list=$(IFS=,; echo "${cpus[*]:0:$size}")
    for name in floor_wall floor_cpu run_wall run_cpu ratio_wall ratio_cpu; do : >"$work/$name"; done
    for pair in $(seq "$pairs"); do
      rm -f "$work"/floor/*
      read -r f_wall f_cpu < <(seconds_of taskset -c "$set_list" "$floor" "$input" "$work/floor")
      rm -f "$work"/out/*
      read -r r_wall r_cpu < <(seconds_of taskset -c "$set_list" "$run" --split --target "$work/out" "$@" "$input")
      echo "$f_wall" >>"$work/floor_wall"; echo "$f_cpu" >>"$work/floor_cpu"
      echo "$r_wall" >>"$work/run_wall"; echo "$r_cpu" >>"$work/run_cpu"
      awk -v a="$r_wall" -v b="$f_wall" 'BEGIN { print a / b }' >>"$work/ratio_wall"
      awk -v a="$r_cpu" -v b="$f_cpu" 'BEGIN { print (b > 0 ? a / b : 0) }' >>"$work/ratio_cpu"
    done
    printf '%d records, %d groups, %d processors (%s): median seconds floor %s, kalvoran-run %s; ratio kalvoran-run / floor %s (CPU %s)\n' \
      "$records" "$groups" "$size" "$set_list" "$(median <"$work/floor_wall")" "$(median <"$work/run_wall")" \
      "$(median <"$work/ratio_wall")" "$(median <"$work/ratio_cpu")"
  done
  rm -f "$input" "$work"/out/* "$work"/floor/*
done
