#!/usr/bin/env bash
# One drop of a 1,000,000-record PD 2012 file (CR LF, 297 MB) through the
# window, offscreen, against kalvoran-run on the same file, in the same run.
# Prints the medians over several rounds and the median ratio window / driver;
# every round checks that both wrote the same bytes.
#
#   bench/window_vs_driver.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
rounds=${2:-5}
run="$build/tools/kalvoran-run"
window="$build/bench/window_drop_bench"
generate="$build/bench/generate_price_file"
for tool in "$run" "$window" "$generate"; do
  [ -x "$tool" ] || { echo "missing $tool: build the project first" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kalvoran-window-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
big="$work/PD2012_1M.DAT"
"$generate" pd2012 1000000 >"$big"
cat "$big" >/dev/null  # warm cache

seconds_of() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/run"; : >"$work/window"; : >"$work/ratio"
for round in $(seq "$rounds"); do
  run_s=$(seconds_of "$run" "$big")
  mv "$big.csv" "$work/driver.csv"
  # The drop alone, timed inside the program; Qt's start is not counted.
  window_s=$(QT_QPA_PLATFORM=offscreen "$window" "$big" 2>"$work/window.log") \
    || { cat "$work/window.log" >&2; exit 1; }
  # Both must have done the same work.
  cmp -s "$big.csv" "$work/driver.csv" || { echo "window and driver outputs differ" >&2; exit 1; }
  rm -f "$big.csv" "$work/driver.csv"
  echo "$run_s" >>"$work/run"
  echo "$window_s" >>"$work/window"
  awk -v a="$window_s" -v b="$run_s" 'BEGIN { print a / b }' >>"$work/ratio"
  echo "round $round: kalvoran-run ${run_s}s, window drop ${window_s}s" >&2
done

printf 'records: 1000000 PD 2012, %d bytes; rounds: %d\n' "$(stat -c %s "$big")" "$rounds"
printf 'median wall seconds: kalvoran-run %s, drop on the window %s\n' \
  "$(median <"$work/run")" "$(median <"$work/window")"
printf 'median ratio window / kalvoran-run: %s\n' "$(median <"$work/ratio")"
