#!/usr/bin/env bash
# Workbook speed against the library's own pace, in the same run:
# kalvoran-run --suffix xlsx on a 1,000,000-record PD 2012 file against
# bench/xlsx_floor.cpp, a minimal program that writes the same cells with
# libxlsxwriter. Prints medians over several rounds, the ratio (kalvoran-run
# / floor), and the peak memory of both at 10,000 and 1,000,000 records.
#
#   bench/workbook_throughput.sh [BUILD_DIR] [ROUNDS] [RECORDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-3}
records=${3:-1000000}
run="$build/cli/kalvoran-run"
floor="$build/bench/xlsx_floor"
generate="$build/bench/generate_price_file"
for tool in "$run" "$floor" "$generate"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoran-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
big="$work/PD2012.DAT"
small="$work/PD2012_10K.DAT"
"$generate" pd2012 "$records" >"$big"
"$generate" pd2012 10000 >"$small"
cat "$big" >/dev/null  # warm cache

. "$root/bench/stats.sh"

# Prints "<wall seconds> <peak KiB>" of one run of the command.
measure() {
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v kib="$(tail -n 1 "$work/peak")" 'BEGIN { printf "%.3f %s\n", ns / 1e9, kib }'
}

: >"$work/floor"; : >"$work/run"; : >"$work/ratio"
for round in $(seq "$rounds"); do
  read -r floor_s _ < <(measure "$floor" pd2012 "$big" "$work/floor.xlsx")
  read -r run_s _ < <(measure "$run" --suffix xlsx --target "$work" "$big")
  echo "$floor_s" >>"$work/floor"
  echo "$run_s" >>"$work/run"
  awk -v a="$run_s" -v b="$floor_s" 'BEGIN { print a / b }' >>"$work/ratio"
  echo "round $round: floor ${floor_s}s, kalvoran-run ${run_s}s" >&2
  rm -f "$work/floor.xlsx" "$big.xlsx"
done

read -r _ floor_small < <(measure "$floor" pd2012 "$small" "$work/floor.xlsx")
read -r _ floor_big < <(measure "$floor" pd2012 "$big" "$work/floor.xlsx")
read -r _ run_small < <(measure "$run" --suffix xlsx --target "$work" "$small")
read -r _ run_big < <(measure "$run" --suffix xlsx --target "$work" "$big")

printf 'records: %d PD 2012, %d bytes; rounds: %d\n' "$records" "$(stat -c %s "$big")" "$rounds"
printf 'median wall seconds: xlsx_floor %s, kalvoran-run --suffix xlsx %s\n' \
  "$(median <"$work/floor")" "$(median <"$work/run")"
printf 'median ratio kalvoran-run / floor: %s\n' "$(median <"$work/ratio")"
printf 'peak memory: xlsx_floor %s KiB at 10,000, %s KiB at %d records; ' \
  "$floor_small" "$floor_big" "$records"
printf 'kalvoran-run %s KiB at 10,000, %s KiB at %d records\n' "$run_small" "$run_big" "$records"
